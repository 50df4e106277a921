/*
 * Keeps the state behind AnalyticsNeighbours in one function-local object, built at first use: a
 * slot that yields the game interface and three events whose references go to subscribers and
 * raisers alike.
 */
#include "game/analytics/analytics_neighbours.h"


#include "engine/core/services.h"
#include "game/core/neighbour_slot.h"

namespace game {
namespace {

struct State {
  NeighbourSlot<IAnalyticsGame, StandInAnalyticsGame> game;
  eng::Event<AnalyticsRideState> rideStateChanged;
  eng::Event<std::string> adsShowed;
  eng::Event<> interstitialOpened;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

KV_JOIN_RESET("analytics neighbours", eng::ResetOrder::Game, [] { AnalyticsNeighbours::Reset(); });

IAnalyticsGame& AnalyticsNeighbours::game() { return S().game.get(); }
void AnalyticsNeighbours::SetGame(IAnalyticsGame* game) { S().game.Set(game); }
StandInAnalyticsGame& AnalyticsNeighbours::standInGame() { return S().game.fallback(); }
eng::Event<AnalyticsRideState>& AnalyticsNeighbours::onRideStateChanged() { return S().rideStateChanged; }
eng::Event<std::string>& AnalyticsNeighbours::onAdsShowed() { return S().adsShowed; }
eng::Event<>& AnalyticsNeighbours::onInterstitialOpened() { return S().interstitialOpened; }
// Assigns over the same static object, so event references handed out earlier still name its
// members.
void AnalyticsNeighbours::Reset() { S() = State{}; }

}  // namespace game
