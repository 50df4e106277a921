#include "game/gui/framework/gui_neighbours.h"

#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/online/connection/server_manager.h"

namespace game {
namespace {

/// Reads the current world's ServerManager at every call.
class ServerManagerReconnectSource final : public IReconnectSource {
 public:
  std::optional<ReconnectProgress> reconnectSequence() const override {
    ServerManager* server = Find();
    if (!server || !server->reconnectSequence()) return std::nullopt;
    const ReconnectAndLoginSequence& seq = *server->reconnectSequence();
    return ReconnectProgress{seq.currentState(), seq.lastErrorString()};
  }
  eng::Event<bool>& onReconnectAndLoginSuccess() override {
    ServerManager* server = Find();
    return server ? server->onReconnectAndLoginSuccess() : none_;
  }
  bool NeedToUpdateClient() const override {
    ServerManager* server = Find();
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
  FakeWallet wallet;
  FakeRewardedAds ads;
  RecordingQuit quit;
  RecordingChestOpenings chests;
  IWallet* walletSet = nullptr;
  IRewardedAds* adsSet = nullptr;
  IApplicationQuit* quitSet = nullptr;
  IChestOpenings* chestsSet = nullptr;
  IConnectionEvents* connectionSet = nullptr;
  ServerManagerReconnectSource serverReconnect;
  IReconnectSource* reconnectSet = nullptr;
  eng::AddressOpener* openerSet = nullptr;
};

Slots& slots() {
  static Slots s;
  return s;
}

}  // namespace

KV_JOIN_RESET("gui neighbours", eng::ResetOrder::Game, [] { GuiNeighbours::Reset(); });

IWallet& GuiNeighbours::wallet() { return slots().walletSet ? *slots().walletSet : slots().wallet; }
IRewardedAds& GuiNeighbours::ads() { return slots().adsSet ? *slots().adsSet : slots().ads; }
IApplicationQuit& GuiNeighbours::quit() { return slots().quitSet ? *slots().quitSet : slots().quit; }
IChestOpenings& GuiNeighbours::chestOpenings() { return slots().chestsSet ? *slots().chestsSet : slots().chests; }
IConnectionEvents* GuiNeighbours::connectionEvents() { return slots().connectionSet; }
IReconnectSource& GuiNeighbours::reconnectSource() {
  return slots().reconnectSet ? *slots().reconnectSet : slots().serverReconnect;
}
eng::AddressOpener& GuiNeighbours::addressOpener() {
  return slots().openerSet ? *slots().openerSet : eng::Platform::addresses();
}

void GuiNeighbours::SetWallet(IWallet* wallet) { slots().walletSet = wallet; }
void GuiNeighbours::SetAds(IRewardedAds* ads) { slots().adsSet = ads; }
void GuiNeighbours::SetQuit(IApplicationQuit* quit) { slots().quitSet = quit; }
void GuiNeighbours::SetChestOpenings(IChestOpenings* chests) { slots().chestsSet = chests; }
void GuiNeighbours::SetConnectionEvents(IConnectionEvents* events) { slots().connectionSet = events; }
void GuiNeighbours::SetReconnectSource(IReconnectSource* source) { slots().reconnectSet = source; }
void GuiNeighbours::SetAddressOpener(eng::AddressOpener* opener) { slots().openerSet = opener; }

FakeWallet& GuiNeighbours::fakeWallet() { return slots().wallet; }
FakeRewardedAds& GuiNeighbours::fakeAds() { return slots().ads; }
RecordingQuit& GuiNeighbours::recordingQuit() { return slots().quit; }
RecordingChestOpenings& GuiNeighbours::recordingChestOpenings() { return slots().chests; }

void GuiNeighbours::Reset() { slots() = Slots{}; }

}  // namespace game
