#include "game/app/app_neighbours.h"

#include <memory>

#include "engine/core/services.h"
#include "game/progress/gd_manager.h"
#include "engine/core/world.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"

namespace game {
namespace {

GDManager* FindGDManager() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<GDManager>() : nullptr;
}

// The director's selection as the app states read it.
class DirectorOverGDManager final : public IGameDirector {
 public:
  int lastSelectedTrackId() const override {
    GDManager* gd = FindGDManager();
    return gd ? gd->lastSelectedTrackId() : -1;
  }
};

struct Neighbours {
  ScriptedConnection connection;
  RecordingStartScreens screens;
  StoredGameDirector director;
  DirectorOverGDManager gdDirector;
  IConnectAndLogin* connectionOverride = nullptr;
  IStartScreens* screensOverride = nullptr;
  IGameDirector* directorOverride = nullptr;
};

std::unique_ptr<Neighbours>& Holder() {
  static std::unique_ptr<Neighbours> n;
  return n;
}

Neighbours& Get() {
  if (!Holder()) Holder() = std::make_unique<Neighbours>();
  return *Holder();
}

KV_JOIN_RESET("app neighbours", eng::ResetOrder::Game, [] { AppNeighbours::Reset(); });

}  // namespace

void ScriptedConnection::ConnectAndLogin(bool clearLastSavedError) {
  calls.push_back(clearLastSavedError);
  if (clearLastSavedError) savedReason.clear();
  connected = false;
  int attempt = static_cast<int>(calls.size());
  if (script) {
    script(attempt);
    return;
  }
  TimeHelper::AddCallback(0.0f, [this] { Succeed(); });
}

void ScriptedConnection::Succeed() {
  connected = true;
  success_.SafeInvoke();
}

void ScriptedConnection::Fail(const std::string& reason, bool allHostsFailed) {
  connected = false;
  savedReason = reason;
  fail_.SafeInvoke(reason, allHostsFailed);
}

void RecordingStartScreens::ShowStartLoginFailedPanel(const std::string& errorKey) {
  calls.push_back("GUIManager.Show StartLoginFailedPanel");
  calls.push_back("StartLoginFailedPanel.SetErrorMessage " + errorKey);
}

int StoredGameDirector::lastSelectedTrackId() const {
  if (!read_) {
    trackId_ = TryCatchPrefs::GetInt(PrefKeys::kLastSelectedTrackId, -1);
    read_ = true;
  }
  return trackId_;
}

void StoredGameDirector::SetLastSelectedTrackId(int trackId) {
  trackId_ = trackId;
  read_ = true;
  TryCatchPrefs::SetInt(PrefKeys::kLastSelectedTrackId, trackId);
}

IConnectAndLogin& AppNeighbours::connection() {
  Neighbours& n = Get();
  return n.connectionOverride ? *n.connectionOverride : n.connection;
}
IStartScreens& AppNeighbours::startScreens() {
  Neighbours& n = Get();
  return n.screensOverride ? *n.screensOverride : n.screens;
}
IGameDirector& AppNeighbours::gameDirector() {
  Neighbours& n = Get();
  if (n.directorOverride) return *n.directorOverride;
  return FindGDManager() ? static_cast<IGameDirector&>(n.gdDirector) : n.director;
}
void AppNeighbours::SetConnection(IConnectAndLogin* c) { Get().connectionOverride = c; }
void AppNeighbours::SetStartScreens(IStartScreens* s) { Get().screensOverride = s; }
void AppNeighbours::SetGameDirector(IGameDirector* d) { Get().directorOverride = d; }
ScriptedConnection& AppNeighbours::scriptedConnection() { return Get().connection; }
RecordingStartScreens& AppNeighbours::recordingStartScreens() { return Get().screens; }
StoredGameDirector& AppNeighbours::storedGameDirector() { return Get().director; }
void AppNeighbours::Reset() { Holder().reset(); }

}  // namespace game
