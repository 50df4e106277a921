// Every registered component type of the vehicle simulation and the physics it links clones
// without sharing state with its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {
namespace {

TEST(CloneSafety, EveryRegisteredTypeClonesWithoutPointersIntoTheSource) {
  eng::World world;
  std::vector<std::string> names;
  for (const eng::ComponentType* t : eng::TypeRegistry::all()) {
    names.push_back(t->name);
    EXPECT_EQ(eng::CheckCloneSafety(world, *t), "") << t->name;
  }
  for (const char* expected : {"Transform", "Rigidbody", "BoxCollider", "Car", "Wheel", "Engine", "Transmission"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " is not registered";
}

}  // namespace
}  // namespace game
