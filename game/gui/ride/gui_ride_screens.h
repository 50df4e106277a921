#pragma once
// The ride's screens for the game (IRideScreens) through the panel registry.
//
// A panel type answers by its bare class name once it is added (`Add<T>`, done for each ride panel
// when its template is registered: RegisterRidePanel in ride_panel_templates.h): `Show("RideTopPanel")`
// is `GUIManager::Show<RideTopPanel>()`, made under the ride scene's main canvas on first use, and
// `Hide` / `IsActive` are the registry's. A name that was not added is an error: Show and Hide log
// "No ride panel <Panel>" and do nothing, IsActive is false. The message popup is `BasePopupPanel`
// (`ShowMessage`: one green "common_ok" button, the back key acting as it) and the reward popup is
// `EarnedRewardPanel`, both shown through the registry on top of the ride's screens.
//
// Without a registry (no GUIManager) every call logs "No GUIManager for <Panel>" and does nothing
// (a popup's callback then never runs). The added names join the services reset. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/type_name.h"
#include "game/gui/framework/gui_manager.h"
#include "game/ride/ride_neighbours.h"

namespace game {

class GuiRideScreens final : public IRideScreens {
 public:
  static GuiRideScreens& instance();

  /// Panel T answers for its bare class name from now on (a second add replaces the first).
  template <class T>
  void Add() {
    Add(Entry{TypeSimpleName<T>(), [](GUIManager& g) { g.Show<T>(); }, [](GUIManager& g) { g.Hide<T>(); },
              [](const GUIManager& g) { return g.IsActive<T>(); }});
  }
  /// The name was added.
  bool Has(std::string_view panel) const;
  /// Forgets every added name.
  void Clear() { entries_.clear(); }

  void Show(std::string_view panel) override;
  void Hide(std::string_view panel) override;
  bool IsActive(std::string_view panel) const override;
  void ShowMessage(const std::string& header, const std::string& message, std::function<void()> onClose) override;
  void ShowRewardPanel(const EarnedRewardArgs& reward, std::function<void()> onClose) override;

 private:
  struct Entry {
    std::string name;
    std::function<void(GUIManager&)> show, hide;
    std::function<bool(const GUIManager&)> isActive;
  };
  void Add(Entry entry);
  const Entry* Find(std::string_view panel) const;

  std::vector<Entry> entries_;
};

}  // namespace game
