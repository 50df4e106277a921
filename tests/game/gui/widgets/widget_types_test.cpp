// Every component type of the widget program is registered and clones without pointing into its
// source (the engine's clone-safety check over the registry).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game::test {
namespace {

TEST(WidgetTypesTest, EveryRegisteredTypeClonesSafely) {
  eng::World world;
  std::vector<std::string> names;
  for (const eng::ComponentType* t : eng::TypeRegistry::all()) {
    names.push_back(t->name);
    // The rect transform is a kind of transform chosen at an object's creation, never added.
    if (t->name == "RectTransform") continue;
    EXPECT_EQ(eng::CheckCloneSafety(world, *t), "") << t->name;
  }
  for (const char* widget :
       {"AnimationHolder", "AnimationPlayer", "RandomMoveGUIControl", "ScaleAnimation", "TextAnimation",
        "ImageBlinkHelper", "TransformScaleHelper", "BackgroundAdjuster", "MoneyIconPositionHelper",
        "SizeToContentAdjuster", "ButtonClickSound", "DownloadIndicator", "ImageColorSetterFromList",
        "ImageSetterFromList", "ExternalImageLoader", "LoadingScreenImageLoader"})
    EXPECT_NE(std::find(names.begin(), names.end(), widget), names.end()) << widget << " is not registered";
}

}  // namespace
}  // namespace game::test
