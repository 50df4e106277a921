#pragma once
// `SpecialOfferInstance`: one time-limited offer the server granted, with its local countdown in
// float seconds (the server's time left at arrival). Active while its dictionary record exists and
// is enabled to use and time is left. Main thread only.
#include <memory>
#include <string>

#include "game/online/protocol/protocol.h"

namespace game {

class DB;
struct SpecialOfferMeta;

class SpecialOfferInstance {
 public:
  /// `db` finds the record by the offer's dictId (none: no record).
  SpecialOfferInstance(std::shared_ptr<Protocol::SpecialOfferProxy> proxy, const DB* db);

  bool isActive() const;
  /// Counts down by `delta` real seconds; true exactly once, on the step that ends the offer. An
  /// offer already ended does not change and answers false.
  bool TickTimeLeft(float delta);
  /// The whole seconds left as "{0}h. {1}m." under a day, "{0}d. {1}h. {2}m." from a day on.
  std::string GetEndsInString() const;

  const SpecialOfferMeta* specialOfferMeta = nullptr;
  std::shared_ptr<Protocol::SpecialOfferProxy> specialOfferProxy;
  /// Seconds left.
  float timeLeftSec = 0.0f;
};

}  // namespace game
