#include "game/gui/framework/identity_dialogs.h"

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "engine/core/world.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"

namespace game {
namespace {

// Looked up in the world each time (the injector would keep a miss from before the screens).
BasePopupPanel* Popup() {
  GUIManager* gui = eng::World::current().FindObjectOfType<GUIManager>();
  return gui ? gui->GetPanel<BasePopupPanel>() : nullptr;
}

}  // namespace

PopupIdentityDialogs& PopupIdentityDialogs::instance() {
  // Built on the first call and kept until the program ends, so its address can be stored at
  // start-up.
  static PopupIdentityDialogs dialogs;
  return dialogs;
}

void PopupIdentityDialogs::ShowSaveOnCloudConfirmation(std::function<void()> onCancel, std::function<void()> onAccept) {
  if (BasePopupPanel* popup = Popup()) {
    popup->ShowSaveOnCloudConfirmation(std::move(onCancel), std::move(onAccept));
    return;
  }
  eng::Log::Warning("No popup dialog for the save-on-cloud question; it waits on the stand-in");
  IdentityNeighbours::recordingDialogs().ShowSaveOnCloudConfirmation(std::move(onCancel), std::move(onAccept));
}

void PopupIdentityDialogs::SelectLocalOrCloudProfile(std::function<void()> onLocal, std::function<void()> onCloud) {
  if (BasePopupPanel* popup = Popup()) {
    popup->SelectLocalOrCloudProfile(std::move(onLocal), std::move(onCloud));
    return;
  }
  eng::Log::Warning("No popup dialog for the profile choice; it waits on the stand-in");
  IdentityNeighbours::recordingDialogs().SelectLocalOrCloudProfile(std::move(onLocal), std::move(onCloud));
}

}  // namespace game
