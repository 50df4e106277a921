#include "engine/web/text_assets.h"

#include "engine/data/text_decoding.h"

namespace eng {

std::string_view BundleTextAsset::text() const {
  std::lock_guard lock(textMutex_);
  if (!textReady_) {
    text_ = OutsideTextView({reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}, decoded_,
                            "a bundle text");
    textReady_ = true;
  }
  return text_;
}

void BundleTextAsset::ReleaseData() {
  std::lock_guard lock(textMutex_);
  std::vector<std::uint8_t>().swap(bytes_);
  std::string().swap(decoded_);
  text_ = {};
  textReady_ = false;
}

}  // namespace eng
