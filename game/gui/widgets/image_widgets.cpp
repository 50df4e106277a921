/*
 * The list pickers write straight to their image, while the two loaders hand theirs to
 * LoaderHelper with a callback that turns it white once called. ProgressBar is a plain class that
 * its owner must initialize with two rects before a value becomes visible.
 */
#include "game/gui/widgets/image_widgets.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/content/loader_helper.h"

namespace game {
namespace {

template <class L>
int ClampIndex(const L& list, int index) {
  // The list must not be empty, since std::clamp is undefined for an upper bound of -1 below 0;
  // both callers check this first. With 3 entries, index 7 gives 2 and index -1 gives 0.
  return std::clamp(index, 0, static_cast<int>(list.size()) - 1);
}

}  // namespace

void ImageColorSetterFromList::SetColorByIndex(int index) {
  if (!image || colors.empty()) return;
  image->SetColor(colors[ClampIndex(colors, index)]);
}

void ImageSetterFromList::SetImageByIndex(int index) {
  if (!image || sprites.empty()) return;
  image->sprite = sprites[ClampIndex(sprites, index)];
}

void ExternalImageLoader::Start() {
  if (!rawImage) return;
  rawImage->SetColor(eng::Color(0, 0, 0, 0));
  // The callback captures this reference instead of the component, so it does not depend on the
  // component still existing when the load ends.
  eng::Ref<eng::RawImage> target = rawImage;
  LoaderHelper::LoadTextureToImageAsyncFromWeb(LoaderHelper::GetBaseUrlForWebImages() + urlEnding, rawImage.get(),
                                               [target](const std::string&, eng::IImageTarget*) {
                                                 if (target) target->SetColor(eng::Color::white);
                                               });
}

void LoadingScreenImageLoader::OnEnable() {
  if (initialized) return;
  // Set before the image check, so an image assigned after the first enable is not loaded.
  initialized = true;
  if (!loadingScreenImage) return;
  eng::Ref<eng::RawImage> target = loadingScreenImage;
  LoaderHelper::LoadTextureToImage(kLoadingScreenPath, loadingScreenImage.get(),
                                   [target](const std::string&, eng::IImageTarget*) {
                                     if (target) target->SetColor(eng::Color::white);
                                   });
}

void ProgressBar::Initialize(eng::RectTransform* back, eng::RectTransform* active) {
  backTransform = back;
  activeTransform = active;
}

void ProgressBar::SetValue(float value) {
  value_ = std::clamp(value, 0.0f, 1.0f);
  UpdateBar();
}

void ProgressBar::UpdateBar() {
  if (!backTransform || !activeTransform) return;
  const float full = backTransform->sizeDelta().x;
  // A negative back width would put the upper bound below the lower one, so std::max raises it to
  // 0 and the bar gets width 0. A back width of 200 at value 0.35 gives 70.
  const float width = std::clamp(full * value_, 0.0f, std::max(full, 0.0f));
  activeTransform->SetSizeDelta({width, activeTransform->sizeDelta().y});
}

}  // namespace game

KV_COMPONENT(game::ImageColorSetterFromList, "ImageColorSetterFromList");
KV_COMPONENT(game::ImageSetterFromList, "ImageSetterFromList");
KV_COMPONENT(game::ExternalImageLoader, "ExternalImageLoader");
KV_COMPONENT(game::LoadingScreenImageLoader, "LoadingScreenImageLoader");
