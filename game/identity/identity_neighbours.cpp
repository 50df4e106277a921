#include "game/identity/identity_neighbours.h"


#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/services.h"
#include "game/core/neighbour_slot.h"

namespace game {
namespace {

struct State {
  NeighbourSlot<IIdentityDialogs, RecordingIdentityDialogs> dialogs;
  NeighbourSlot<IIdentityDirector, StandInIdentityDirector> director;
  NeighbourSlot<IKeychain, MemoryKeychain> keychain;
  std::function<void()> dropper;
  int dropped = 0;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

KV_JOIN_RESET("identity neighbours", eng::ResetOrder::Game, [] { IdentityNeighbours::Reset(); });

void RecordingIdentityDialogs::ShowSaveOnCloudConfirmation(std::function<void()> onCancel,
                                                           std::function<void()> onAccept) {
  calls.push_back("ShowSaveOnCloudConfirmation");
  ShownIdentityDialog d;
  d.headerKey = "dialogs_progress_sync_header";
  d.messageKey = "dialogs_wanna_save_id_to_cloud_android";
  d.buttons = {{"common_save", onAccept}, {"common_cancel", onCancel}};
  // The back key shares the cancel action, so leaving the question this way counts as an answer.
  d.onBack = onCancel;
  shown_ = std::move(d);
}

void RecordingIdentityDialogs::SelectLocalOrCloudProfile(std::function<void()> onLocal,
                                                         std::function<void()> onCloud) {
  calls.push_back("SelectLocalOrCloudProfile");
  ShownIdentityDialog d;
  d.headerKey = "dialogs_account_alert";
  d.messageKey = "dialogs_wanns_load_progress_from_cloud";
  d.buttons = {{"dialogs_cloud_profile", onCloud}, {"dialogs_local_profile", onLocal}};
  // onBack stays empty here, which is what makes PressBack refuse and keep the dialog up.
  // Assigning to shown_ also discards a dialog still waiting, along with its callbacks.
  shown_ = std::move(d);
}

bool RecordingIdentityDialogs::Press(const std::string& buttonKey) {
  if (!shown_) return false;
  for (const auto& [key, action] : shown_->buttons)
    if (key == buttonKey) {
      calls.push_back("press " + key);
      // The action is copied because reset destroys the button list that `key` and `action` refer
      // to. The reset comes before the call because the action may show the next dialog, which a
      // later reset would wipe out.
      std::function<void()> run = action;
      shown_.reset();
      eng::SafeCall(run);
      return true;
    }
  return false;
}

bool RecordingIdentityDialogs::PressBack() {
  if (!shown_) return false;
  if (!shown_->onBack) {
    calls.push_back("back refused");
    return false;
  }
  calls.push_back("back");
  // Copy, hide, then run, in the same order as Press and for the same reasons.
  std::function<void()> run = shown_->onBack;
  shown_.reset();
  eng::SafeCall(run);
  return true;
}

std::string MemoryKeychain::GetString(const std::string& key) const {
  // find leaves the map unchanged for an unknown key, where operator[] would insert an empty entry
  // and could not be used in a const method.
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

IIdentityDialogs& IdentityNeighbours::dialogs() { return S().dialogs.get(); }
IIdentityDirector& IdentityNeighbours::director() { return S().director.get(); }
IKeychain& IdentityNeighbours::keychain() { return S().keychain.get(); }

void IdentityNeighbours::DropServerConnection() {
  // Counted before the dropper is looked at, so requests made while none is set are included in
  // droppedConnections.
  ++S().dropped;
  if (!S().dropper) {
    eng::Log::Warning("No game-server connection to drop");
    return;
  }
  // Calling a copy keeps the function alive if it replaces the dropper or triggers Reset while it
  // is running.
  std::function<void()> drop = S().dropper;
  eng::SafeCall(drop);
}

void IdentityNeighbours::SetDialogs(IIdentityDialogs* dialogs) { S().dialogs.Set(dialogs); }
void IdentityNeighbours::SetDirector(IIdentityDirector* director) { S().director.Set(director); }
void IdentityNeighbours::SetKeychain(IKeychain* keychain) { S().keychain.Set(keychain); }
void IdentityNeighbours::SetConnectionDropper(std::function<void()> dropper) { S().dropper = std::move(dropper); }
RecordingIdentityDialogs& IdentityNeighbours::recordingDialogs() { return S().dialogs.fallback(); }
StandInIdentityDirector& IdentityNeighbours::standInDirector() { return S().director.fallback(); }
MemoryKeychain& IdentityNeighbours::memoryKeychain() { return S().keychain.fallback(); }
int IdentityNeighbours::droppedConnections() { return S().dropped; }
// Assigning a fresh State also covers fields added to it later, with no list of members to
// maintain here.
void IdentityNeighbours::Reset() { S() = State{}; }

}  // namespace game
