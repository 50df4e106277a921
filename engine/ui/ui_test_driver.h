#pragma once
// Headless use of an interface: find widgets by path or name, click, tap, drag, scroll and type
// through the input queue and the event system (never by calling handlers), step frames, read the
// resolved texts and rects, and capture the screen to PNG. Every gesture steps the frames it needs
// (a click is a press frame and a release frame) at 1/60 s. Main thread only.
#include <string>
#include <string_view>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace eng {

class GameObject;
class World;

class UiTestDriver {
 public:
  explicit UiTestDriver(World& world) : world_(world) {}

  /// An object by path of names from a root ("Canvas/Panel/Ok"), or null.
  GameObject* Find(std::string_view path) const;
  /// The first object named `name` under `root` (depth first, inactive ones too), or null.
  static GameObject* FindByName(GameObject* root, std::string_view name);

  /// The centre of an object's box in screen pixels.
  Vector2 ScreenCenter(GameObject* go) const;
  /// The box in screen pixels.
  Rect ScreenRect(GameObject* go) const;
  /// The text shown by the object's Text (tags removed); empty without one.
  std::string TextOf(GameObject* go) const;

  void Step(int frames = 1);
  /// Mouse press and release at the object's centre (or a point).
  void Click(GameObject* go);
  void ClickAt(Vector2 pixels);
  /// A touch of finger `fingerId` down and up at the object's centre.
  void Tap(GameObject* go, int fingerId = 0);
  /// A touch pressed at `from`, moved to `to` in `steps` frames, released there.
  void Drag(Vector2 from, Vector2 to, int steps = 5, int fingerId = 0);
  /// Mouse wheel steps (y up) over a point.
  void Scroll(Vector2 at, float steps);
  /// Typed text, delivered to the selected control in one frame.
  void Type(std::string_view utf8);
  /// A key pressed and released (key names as the device layer gives them: "tab", "return").
  void PressKey(std::string_view key);

  /// The last composed frame to a PNG file (needs a render system with a device; a frame is
  /// stepped first). False when it cannot be captured or written.
  bool CapturePng(const std::string& path);

 private:
  World& world_;
};

}  // namespace eng
