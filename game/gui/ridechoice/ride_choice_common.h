#pragma once
// Small helpers the ride-choice screens share: a picture load that makes its raw image opaque
// white once loaded (transparent until then), and the upper-cased localised text of a key.
// Main thread only.
#include <string>
#include <string_view>

namespace eng {
class RawImage;
}

namespace game::ridechoice {

/// Makes `image` transparent and loads the built-in picture at `path` into it.
void LoadBuiltInPicture(const std::string& path, eng::RawImage* image);
/// Makes `image` transparent and loads the web picture at `url` into it.
void LoadWebPicture(const std::string& url, eng::RawImage* image);

}  // namespace game::ridechoice
