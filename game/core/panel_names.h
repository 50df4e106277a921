#pragma once
// Panel type names passed as strings (the garage's centre panels, the tutorial's watched panels,
// the ride's `IRideScreens::Show("...")`), declared next to their use so that the screen registry
// can check them when the game starts (game/gui/framework/panel_checks.h):
//
//   KV_PANEL_NAMES(kPauseNames, "RideManager", "RidePauseMenuPanel", "TrackLoadingInfoPanel");
//   constexpr std::string_view kCenterPanels[] = {"MainChestPanel", "StorePanel"};
//   [[maybe_unused]] const int kCenterDeclared = PanelNames::Declare("GUIManager.HideCenterPanels", kCenterPanels);
//
// Declarations run at static initialisation and the list is constant afterwards (it needs no
// reset). Main thread only.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct PanelNameUse {
  /// Who passes the name ("RideManager").
  std::string user;
  /// The panel type's bare class name ("RidePauseMenuPanel").
  std::string name;
};

class PanelNames {
 public:
  /// Declares names a user passes as strings; returns how many (for the static registration).
  static int Declare(std::string_view user, std::initializer_list<std::string_view> names) {
    return Declare(user, std::span<const std::string_view>(names.begin(), names.size()));
  }
  static int Declare(std::string_view user, std::span<const std::string_view> names);
  /// Every declared use, in declaration order.
  static const std::vector<PanelNameUse>& declared();
};

}  // namespace game

#define KV_PANEL_NAMES_CAT2(a, b) a##b
#define KV_PANEL_NAMES_CAT(a, b) KV_PANEL_NAMES_CAT2(a, b)
/// Declares panel type names passed as strings by `user`, at static initialisation.
#define KV_PANEL_NAMES(id, user, ...) \
  [[maybe_unused]] static const int KV_PANEL_NAMES_CAT(id, _declared) = ::game::PanelNames::Declare(user, {__VA_ARGS__})
