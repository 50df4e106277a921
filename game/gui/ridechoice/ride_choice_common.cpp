/*
 * Hides a raw image by zeroing its colour while its picture loads, then lets the shared callback
 * turn it opaque white.
 */
#include "game/gui/ridechoice/ride_choice_common.h"

#include "engine/math/color.h"
#include "engine/ui/raw_image.h"
#include "game/content/loader_helper.h"

namespace game::ridechoice {
namespace {

// A target that is not a raw image is left alone by the cast.
void OnLoaded(const std::string&, eng::IImageTarget* target) {
  if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
}

}  // namespace

void LoadBuiltInPicture(const std::string& path, eng::RawImage* image) {
  if (!image) return;
  image->SetColor(eng::Color(0, 0, 0, 0));
  LoaderHelper::LoadTextureToImageAsync(path, image, &OnLoaded);
}

void LoadWebPicture(const std::string& url, eng::RawImage* image) {
  if (!image) return;
  image->SetColor(eng::Color(0, 0, 0, 0));
  LoaderHelper::LoadTextureToImageAsyncFromWeb(url, image, &OnLoaded);
}

}  // namespace game::ridechoice
