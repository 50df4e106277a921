#pragma once
// `ChestInstance`: one chest the player holds, the server's record plus a local countdown. States:
// CLOSED, OPENING (unlocking; `TimeLeftToOpenSec` counts down on real time), OPENING_FINISHED (ready
// to collect). The state is derived from the server record; the only local change is the countdown
// and OPENING -> OPENING_FINISHED when it reaches 0. Owned by the chests controller's list; screens
// hold references. Main thread only.
#include <memory>
#include <string>

#include "engine/core/enum_table.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
struct ChestTypeMeta;

class ChestInstance {
 public:
  enum class ChestState : std::int32_t { CLOSED = 0, OPENING = 1, OPENING_FINISHED = 2 };
  KV_ENUM_IN_CLASS(ChestState, CLOSED, OPENING, OPENING_FINISHED)

  /// Looks the chest type up once (none when the dictionary lacks it).
  ChestInstance(std::shared_ptr<Protocol::ChestProxy> chest, const DB* db);

  /// The state from the record: opening with at least 1 ms left -> OPENING with that countdown;
  /// opening with less -> OPENING_FINISHED, countdown 0; not opening -> CLOSED (countdown kept).
  void UpdateChestState();
  /// The start-opening answer: the record is replaced and the state derived again.
  void StartOpening(std::shared_ptr<Protocol::ChestProxy> chest);
  /// Only while OPENING with time left: the countdown goes down by `delta` s (it may pass below 0).
  void DecreaseLeftTime(float delta);
  bool IsReadyToFinishOpening() const { return state == ChestState::OPENING && TimeLeftToOpenSec <= 0.0f; }
  void SetOpeningFinished() { state = ChestState::OPENING_FINISHED; }

  /// Hard price of opening at once: the type's full price unless OPENING; while OPENING the share of
  /// the price for the time left (rounded up, at least 1). A type whose unlock time is 0 or less
  /// costs its full price; 0 for a type the dictionary lacks.
  int GetInstantUnlockHardCost() const;
  /// The countdown while OPENING, else the type's unlock time (membership-shortened), as "hh:mm:ss".
  std::string GetUnlockTimerString() const;
  std::string GetChestLeagueName() const;
  std::string ToString() const;

  std::shared_ptr<Protocol::ChestProxy> chestProxy;
  /// Local countdown while unlocking, s.
  float TimeLeftToOpenSec = 0.0f;
  ChestState state = ChestState::CLOSED;
  const ChestTypeMeta* chestTypeMeta = nullptr;
};

}  // namespace game
