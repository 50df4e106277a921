#pragma once
// The ride's screens for the game (IRideScreens) through the panel registry.
//
// A panel type answers by its bare class name once it is added (`Add<T>`, done for each ride panel
// when its template is registered: RegisterRidePanel in ride_panel_templates.h): `Show("RideTopPanel")`
// is `GUIManager::Show<RideTopPanel>()`, made under the ride scene's main canvas on first use, and
// `Hide` / `IsActive` are the registry's. A name that was not added keeps the recording stand-in's
// rules (RecordingRideScreens: its track-loading, pause-menu and mission-brief behaviour), and so do
// the message and reward popups. Every Show and Hide is also written to the stand-in's call log
// ("GUIManager.Show <Panel>"), so what the ride asked for reads the same whichever answered it.
//
// Without a registry (no GUIManager) an added name logs "No GUIManager for <Panel>" and does nothing.
// The added names join the services reset. Main thread only.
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
