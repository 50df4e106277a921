#include "engine/web/text_assets.h"

namespace eng {

std::string_view BundleTextAsset::text() const {
  std::string_view s(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

}  // namespace eng
