#include "game/gui/framework/gui_neighbours.h"

#include "engine/core/services.h"

namespace game {
namespace {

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

void GuiNeighbours::SetWallet(IWallet* wallet) { slots().walletSet = wallet; }
void GuiNeighbours::SetAds(IRewardedAds* ads) { slots().adsSet = ads; }
void GuiNeighbours::SetQuit(IApplicationQuit* quit) { slots().quitSet = quit; }
void GuiNeighbours::SetChestOpenings(IChestOpenings* chests) { slots().chestsSet = chests; }
void GuiNeighbours::SetConnectionEvents(IConnectionEvents* events) { slots().connectionSet = events; }

FakeWallet& GuiNeighbours::fakeWallet() { return slots().wallet; }
FakeRewardedAds& GuiNeighbours::fakeAds() { return slots().ads; }
RecordingQuit& GuiNeighbours::recordingQuit() { return slots().quit; }
RecordingChestOpenings& GuiNeighbours::recordingChestOpenings() { return slots().chests; }

void GuiNeighbours::Reset() { slots() = Slots{}; }

}  // namespace game
