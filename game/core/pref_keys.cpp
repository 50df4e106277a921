/*
 * Builds the preference keys that carry an id by plain concatenation, so control "gas" gives
 * "control_item_gasposX"; changing a piece would leave values stored under the old key unread.
 */
#include "game/core/pref_keys.h"

namespace game::PrefKeys {

std::string BestLocalDriftPointKey(int trackId) {
  return std::string(kBestLocalDriftPointPrefix) + std::to_string(trackId);
}
std::string ControlItemPosXKey(std::string_view itemId) {
  return std::string(kControlItemPrefix) + std::string(itemId) + "posX";
}
std::string ControlItemPosYKey(std::string_view itemId) {
  return std::string(kControlItemPrefix) + std::string(itemId) + "posY";
}
std::string ControlItemScaleKey(std::string_view itemId) {
  return std::string(kControlItemPrefix) + std::string(itemId) + "scale";
}

}  // namespace game::PrefKeys
