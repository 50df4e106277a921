#include "game/gui/ride/gui_ride_screens.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/core/dependency_injector.h"
#include "game/ride/stand_ins/ride_screens_stand_in.h"

namespace game {
namespace {

GUIManager* Gui(std::string_view panel) {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) eng::Log::Error("No GUIManager for " + std::string(panel));
  return gui;
}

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
  if (!e) return RideNeighbours::recordingScreens().Show(panel);
  // Written before the registry is resolved, so the request is on record even when there is none
  // to carry it out.
  RideNeighbours::recordingScreens().calls.push_back("GUIManager.Show " + std::string(panel));
  if (GUIManager* gui = Gui(panel)) e->show(*gui);
}

void GuiRideScreens::Hide(std::string_view panel) {
  const Entry* e = Find(panel);
  if (!e) return RideNeighbours::recordingScreens().Hide(panel);
  RideNeighbours::recordingScreens().calls.push_back("GUIManager.Hide " + std::string(panel));
  if (GUIManager* gui = Gui(panel)) e->hide(*gui);
}

bool GuiRideScreens::IsActive(std::string_view panel) const {
  const Entry* e = Find(panel);
  if (!e) return RideNeighbours::recordingScreens().IsActive(panel);
  // Resolved directly and not through Gui, so a query without a registry answers false and logs no
  // error.
  const GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  return gui && e->isActive(*gui);
}

void GuiRideScreens::ShowMessage(const std::string& header, const std::string& message,
                                 std::function<void()> onClose) {
  RideNeighbours::recordingScreens().ShowMessage(header, message, std::move(onClose));
}

void GuiRideScreens::ShowRewardPanel(const EarnedRewardArgs& reward, std::function<void()> onClose) {
  RideNeighbours::recordingScreens().ShowRewardPanel(reward, std::move(onClose));
}

}  // namespace game
