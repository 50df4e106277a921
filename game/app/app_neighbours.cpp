#include "game/app/app_neighbours.h"

#include <memory>

#include "engine/core/services.h"
#include "game/app/start_screens.h"
#include "game/progress/gd_manager.h"
#include "engine/core/world.h"
#include "game/core/neighbour_slot.h"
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
  // The manager is searched for again here, so an adapter reference that outlives it answers -1.
  int lastSelectedTrackId() const override {
    GDManager* gd = FindGDManager();
    return gd ? gd->lastSelectedTrackId() : -1;
  }
};

struct Neighbours {
  NeighbourSlot<IConnectAndLogin, ScriptedConnection> connection;
  NeighbourSlot<IStartScreens, GuiStartScreens> screens;
  NeighbourSlot<IGameDirector, StoredGameDirector> director;
  DirectorOverGDManager gdDirector;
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
  // The call was recorded above, so the first attempt is number 1. A script takes over the whole
  // attempt: unless it leads to Succeed or Fail, neither event is raised.
  int attempt = static_cast<int>(calls.size());
  if (script) {
    script(attempt);
    return;
  }
  // Deferred so that the caller returns from ConnectAndLogin before the success event arrives.
  TimeHelper::AddCallback(0.0f, [this] { Succeed(); });
}

// The flag is set before the event, so subscribers already see isConnected() as true.
void ScriptedConnection::Succeed() {
  connected = true;
  success_.SafeInvoke();
}

void ScriptedConnection::Fail(const std::string& reason, bool allHostsFailed) {
  connected = false;
  savedReason = reason;
  fail_.SafeInvoke(reason, allHostsFailed);
}

int StoredGameDirector::lastSelectedTrackId() const {
  if (!read_) {
    trackId_ = TryCatchPrefs::GetInt(PrefKeys::kLastSelectedTrackId, -1);
    read_ = true;
  }
  return trackId_;
}

// Marking the value as read keeps a later first get from loading the preference over it.
void StoredGameDirector::SetLastSelectedTrackId(int trackId) {
  trackId_ = trackId;
  read_ = true;
  TryCatchPrefs::SetInt(PrefKeys::kLastSelectedTrackId, trackId);
}

IConnectAndLogin& AppNeighbours::connection() { return Get().connection.get(); }
IStartScreens& AppNeighbours::startScreens() { return Get().screens.get(); }
IGameDirector& AppNeighbours::gameDirector() {
  Neighbours& n = Get();
  if (IGameDirector* set = n.director.set()) return *set;
  return FindGDManager() ? static_cast<IGameDirector&>(n.gdDirector) : n.director.fallback();
}
void AppNeighbours::SetConnection(IConnectAndLogin* c) { Get().connection.Set(c); }
void AppNeighbours::SetStartScreens(IStartScreens* s) { Get().screens.Set(s); }
void AppNeighbours::SetGameDirector(IGameDirector* d) { Get().director.Set(d); }
ScriptedConnection& AppNeighbours::scriptedConnection() { return Get().connection.fallback(); }
StoredGameDirector& AppNeighbours::storedGameDirector() { return Get().director.fallback(); }
void AppNeighbours::Reset() { Holder().reset(); }

}  // namespace game
