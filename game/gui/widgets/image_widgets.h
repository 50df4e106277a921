#pragma once
// Image fillers and pickers:
//   ImageColorSetterFromList / ImageSetterFromList  the colour or sprite of an index (clamped to the
//                                                   list; an empty list changes nothing)
//   ExternalImageLoader       a web picture under the dictionary's image base address + urlEnding,
//                             transparent until it loads, then opaque white
//   LoadingScreenImageLoader  the built-in loading picture, once, the first time it is enabled
//   ProgressBar               the active bar's width = the back bar's width × value (0..1)
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace game {

class ImageColorSetterFromList : public eng::Component {
 public:
  eng::Ref<eng::Image> image;
  std::vector<eng::Color> colors;
  void SetColorByIndex(int index);

  template <class V>
  static void Fields(V& v) {
    v("image", &ImageColorSetterFromList::image);
  }
};

class ImageSetterFromList : public eng::Component {
 public:
  eng::Ref<eng::Image> image;
  std::vector<std::shared_ptr<eng::Sprite>> sprites;
  void SetImageByIndex(int index);

  template <class V>
  static void Fields(V& v) {
    v("image", &ImageSetterFromList::image);
  }
};

class ExternalImageLoader : public eng::Component {
 public:
  eng::Ref<eng::RawImage> rawImage;
  /// Appended to the image base address as it is (no separator added).
  std::string urlEnding;

  void Start() override;

  template <class V>
  static void Fields(V& v) {
    v("rawImage", &ExternalImageLoader::rawImage);
    v("urlEnding", &ExternalImageLoader::urlEnding);
  }
};

class LoadingScreenImageLoader : public eng::Component {
 public:
  static constexpr const char* kLoadingScreenPath = "GUI/LoadingScreens/KVLoadingScreen01";

  eng::Ref<eng::RawImage> loadingScreenImage;
  bool initialized = false;

  void OnEnable() override;

  template <class V>
  static void Fields(V& v) {
    v("loadingScreenImage", &LoadingScreenImageLoader::loadingScreenImage);
  }
};

/// A bar of two rects: the back gives the full width, the active one is sized to the value.
class ProgressBar {
 public:
  eng::Ref<eng::RectTransform> backTransform;
  eng::Ref<eng::RectTransform> activeTransform;

  /// Stores the rects; the value stays until it is set.
  void Initialize(eng::RectTransform* back, eng::RectTransform* active);
  float Value() const { return value_; }
  /// Clamps to 0..1, stores and redraws.
  void SetValue(float value);
  void UpdateBar();

 private:
  float value_ = 0;
};

}  // namespace game
