#pragma once
// The version texts of this build.
#include <string_view>

namespace game {

struct CurrentBundleVersion {
  static constexpr std::string_view version = "1.88";
  static constexpr std::string_view iOSBuildNumber = "40";
  static constexpr std::string_view androidBundleVersionCode = "130";
  /// The settings screen's debug line: "version:{0}, iOSBuildNumber:{1},androidBundleVersionCode:{2}".
  static constexpr std::string_view kDebugLineFormat = "version:{0}, iOSBuildNumber:{1},androidBundleVersionCode:{2}";
};

}  // namespace game
