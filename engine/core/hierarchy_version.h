#pragma once
// A count of changes to the shape of the scene, for caches of what a tree holds (the interface
// pass keeps each canvas's graphics, masks, groups and layout members between frames). It grows
// whenever a component is added to an object or removed from it, a component is enabled or
// disabled, an object's own active flag changes, a transform gets another parent or another place
// among its siblings, or objects are cloned or destroyed; values inside components (colours,
// texts, alphas, poses, boxes) do not count. A cache that stored the count it was built at is
// current while the count is still that value.
//
// One count for the whole process (every world), never reset: a reset could give a later scene
// the count a cache was built at. Main thread only, like the scene it counts.
#include <cstdint>

namespace eng {

class HierarchyVersion {
 public:
  static std::uint64_t current();
  /// Called by the scene code at each change listed above.
  static void Bump();
};

}  // namespace eng
