#include "game/gui/ride/gui_ride_screens.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/shared_panels.h"

namespace game {
namespace {

GUIManager* Gui(std::string_view panel) {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) eng::Log::Error("No GUIManager for " + std::string(panel));
  return gui;
}

void NoPanel(std::string_view panel) { eng::Log::Error("No ride panel " + std::string(panel)); }

}  // namespace

KV_JOIN_RESET("ride screens", eng::ResetOrder::Game, [] { GuiRideScreens::instance().Clear(); });

GuiRideScreens& GuiRideScreens::instance() {
  static GuiRideScreens screens;
  return screens;
}

void GuiRideScreens::Add(Entry entry) {
  // Replacing in place keeps each name at most once, so the first match in Find is the only one.
  for (Entry& e : entries_)
    if (e.name == entry.name) {
      e = std::move(entry);
      return;
    }
  entries_.push_back(std::move(entry));
}

const GuiRideScreens::Entry* GuiRideScreens::Find(std::string_view panel) const {
  for (const Entry& e : entries_)
    if (e.name == panel) return &e;
  return nullptr;
}

bool GuiRideScreens::Has(std::string_view panel) const { return Find(panel) != nullptr; }

void GuiRideScreens::Show(std::string_view panel) {
  const Entry* e = Find(panel);
  if (!e) return NoPanel(panel);
  if (GUIManager* gui = Gui(panel)) e->show(*gui);
}

void GuiRideScreens::Hide(std::string_view panel) {
  const Entry* e = Find(panel);
  if (!e) return NoPanel(panel);
  if (GUIManager* gui = Gui(panel)) e->hide(*gui);
}

bool GuiRideScreens::IsActive(std::string_view panel) const {
  const Entry* e = Find(panel);
  if (!e) return false;
  const GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  return gui && e->isActive(*gui);
}

void GuiRideScreens::ShowMessage(const std::string& header, const std::string& message,
                                 std::function<void()> onClose) {
  if (GUIManager* gui = Gui("BasePopupPanel"))
    if (BasePopupPanel* popup = gui->GetPanel<BasePopupPanel>()) popup->ShowMessage(header, message, std::move(onClose));
}

void GuiRideScreens::ShowRewardPanel(const EarnedRewardArgs& r, std::function<void()> onClose) {
  if (GUIManager* gui = Gui("EarnedRewardPanel"))
    if (EarnedRewardPanel* panel = gui->Show<EarnedRewardPanel>())
      panel->ShowRewardPanel(r.softCurrency, r.hardCurrency, r.carId, r.bpExp, r.isBlueprint, r.showMembership,
                             r.leagueUnlocked, r.seasonReward, r.showBPPremium, std::move(onClose));
}

}  // namespace game
