#include "game/gui/framework/gui_neighbours.h"

#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/core/neighbour_slot.h"
#include "game/online/connection/server_manager.h"

namespace game {
namespace {

/// Reads the current world's ServerManager at every call.
class ServerManagerReconnectSource final : public IReconnectSource {
 public:
  // Copies the state and the error text, so the caller keeps no reference into a sequence that may
  // end.
  std::optional<ReconnectProgress> reconnectSequence() const override {
    ServerManager* server = Find();
    if (!server || !server->reconnectSequence()) return std::nullopt;
    const ReconnectAndLoginSequence& seq = *server->reconnectSequence();
    return ReconnectProgress{seq.currentState(), seq.lastErrorString()};
  }
  eng::Event<bool>& onReconnectAndLoginSuccess() override {
    ServerManager* server = Find();
    // Without a server the caller still gets an event to subscribe to, one that is not raised
    // here. A listener added to it does not move to a `ServerManager` that appears later.
    return server ? server->onReconnectAndLoginSuccess() : none_;
  }
  bool NeedToUpdateClient() const override {
    ServerManager* server = Find();
    // The director is optional: without one no update is reported.
    return server && server->neighbours().director && server->neighbours().director->NeedToUpdateClient();
  }

 private:
  static ServerManager* Find() {
    eng::World* world = eng::World::currentOrNull();
    return world ? world->FindObjectOfType<ServerManager>() : nullptr;
  }
  eng::Event<bool> none_;
};

struct Slots {
  NeighbourSlot<IWallet, FakeWallet> wallet;
  NeighbourSlot<IRewardedAds, FakeRewardedAds> ads;
  NeighbourSlot<IApplicationQuit, RecordingQuit> quit;
  NeighbourSlot<IChestOpenings, RecordingChestOpenings> chests;
  NeighbourSlot<IStoreScreens> store;
  NeighbourSlot<IConnectionEvents> connection;
  NeighbourSlot<IReconnectSource, ServerManagerReconnectSource> reconnect;
  NeighbourSlot<eng::AddressOpener> opener;
};

Slots& slots() {
  // Built on first use, so it is ready whatever the order of static initialization.
  static Slots s;
  return s;
}

}  // namespace

KV_JOIN_RESET("gui neighbours", eng::ResetOrder::Game, [] { GuiNeighbours::Reset(); });

IWallet& GuiNeighbours::wallet() { return slots().wallet.get(); }
IRewardedAds& GuiNeighbours::ads() { return slots().ads.get(); }
IApplicationQuit& GuiNeighbours::quit() { return slots().quit.get(); }
IChestOpenings& GuiNeighbours::chestOpenings() { return slots().chests.get(); }
IStoreScreens* GuiNeighbours::store() { return slots().store.get(); }
IConnectionEvents* GuiNeighbours::connectionEvents() { return slots().connection.get(); }
IReconnectSource& GuiNeighbours::reconnectSource() { return slots().reconnect.get(); }
eng::AddressOpener& GuiNeighbours::addressOpener() {
  eng::AddressOpener* set = slots().opener.get();
  return set ? *set : eng::Platform::addresses();
}

void GuiNeighbours::SetWallet(IWallet* wallet) { slots().wallet.Set(wallet); }
void GuiNeighbours::SetAds(IRewardedAds* ads) { slots().ads.Set(ads); }
void GuiNeighbours::SetQuit(IApplicationQuit* quit) { slots().quit.Set(quit); }
void GuiNeighbours::SetChestOpenings(IChestOpenings* chests) { slots().chests.Set(chests); }
void GuiNeighbours::SetStore(IStoreScreens* store) { slots().store.Set(store); }
void GuiNeighbours::SetConnectionEvents(IConnectionEvents* events) { slots().connection.Set(events); }
void GuiNeighbours::SetReconnectSource(IReconnectSource* source) { slots().reconnect.Set(source); }
void GuiNeighbours::SetAddressOpener(eng::AddressOpener* opener) { slots().opener.Set(opener); }

FakeWallet& GuiNeighbours::fakeWallet() { return slots().wallet.fallback(); }
FakeRewardedAds& GuiNeighbours::fakeAds() { return slots().ads.fallback(); }
RecordingQuit& GuiNeighbours::recordingQuit() { return slots().quit.fallback(); }
RecordingChestOpenings& GuiNeighbours::recordingChestOpenings() { return slots().chests.fallback(); }

void GuiNeighbours::Reset() { slots() = Slots{}; }

}  // namespace game
