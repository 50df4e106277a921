#pragma once
// The one reset of process-wide service state.
//
// Every process-wide singleton of the engine and the game (the injector's cache, the scheduler,
// the screen, settings links, stores, clocks and sources set for tests, ...) joins this reset from
// the source file that owns the state:
//
//   KV_JOIN_RESET("scheduler", ResetOrder::Game, [] { TimeHelper::ResetStaticState(); });
//
// `Services::ResetAll()` then puts all of them back to their start-up state; every test fixture calls
// it (and the test runner calls it before each test), so no list of resets is kept by hand. A state
// whose owning source file is not linked into the program has nothing to reset and does not join.
//
// Resets run by order (lower first), then in the order they joined. Main thread only; not while a
// frame is being stepped. The log is not reset: its listeners belong to the objects that subscribed.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// When a reset runs relative to the others.
enum class ResetOrder : int {
  GameObjects = 10,  ///< the game's shared objects (they may still unsubscribe from services)
  Game = 50,         ///< the game's service state
  Engine = 90,       ///< engine state (resources, screen, layers, paths)
};

class Services {
 public:
  using ResetFn = void (*)();
  /// Joins `reset` to the one reset; returns true so that it can initialise a static.
  static bool Join(std::string_view name, ResetOrder order, ResetFn reset);
  /// Runs every joined reset.
  static void ResetAll();
  /// The names of the joined resets in the order they run.
  static std::vector<std::string> names();
};

}  // namespace eng

#define KV_RESET_CAT2(a, b) a##b
#define KV_RESET_CAT(a, b) KV_RESET_CAT2(a, b)
/// Joins a reset from the source file that owns the state (at namespace scope).
#define KV_JOIN_RESET(name, order, fn) \
  [[maybe_unused]] static const bool KV_RESET_CAT(kvJoinedReset_, __LINE__) = ::eng::Services::Join(name, order, fn)
