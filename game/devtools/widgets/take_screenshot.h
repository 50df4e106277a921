#pragma once
// Developer keys of a run with the developer switch (nothing answers with it off), checked every
// frame:
// - K: the next free "screenshot<N>.png" (N counting up from the last one taken in this run, past
//   files already there) gets the last composed frame at four times the screen's resolution (each
//   pixel a 4 x 4 block).
// - J: the camera of the scene object named "UI Camera" is switched on or off; the error
//   "Camera is null" without the object or its camera.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"

namespace game {

class TakeScreenshot : public eng::Component {
 public:
  /// Magnification of the written picture.
  static constexpr int kSuperSize = 4;

  /// The folder the files go to; empty: the working folder.
  std::string folder;
  /// Gives the frame to write; none: the render system's last composed frame.
  std::function<std::shared_ptr<eng::Texture2D>()> captureScreen;

  int screenshotCount() const { return m_screenshotCount; }

  /// The K key's work: the path written, empty when nothing could be captured or written (logged).
  std::string Capture();
  /// The J key's work.
  void ToggleUICamera();

  void Update() override;

  static TakeScreenshot* Install(eng::World& world);

 private:
  int m_screenshotCount = 0;
};

}  // namespace game
