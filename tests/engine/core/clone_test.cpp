// Cloning a tree rewrites references that point inside it and keeps those that point outside.
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace eng {
namespace {

// Holds one reference of each shape that cloning has to handle: to another type of component, to
// an object, in a list, and through the base class.
class Cell : public Component {
 public:
  Ref<Transform> label;            // points at the cell's own child
  Ref<GameObject> outside;         // points at an object outside the cell
  std::vector<Ref<Cell>> siblings;  // points at the cell itself and at the outside
  // Typed as the base class, so the rewrite has to go by the object pointed at and not by the
  // declared type.
  Ref<Component> self;
  int value = 0;
};

// The deleted copy constructor leaves cloning no way to duplicate it. It also suppresses the
// implicit default constructor, so that one has to be declared for AddComponent.
class NotCopyable : public Component {
 public:
  NotCopyable() = default;
  NotCopyable(const NotCopyable&) = delete;
};

// Every reference is compared by address with its counterpart in the clone or with the original
// target, since equal names or values would not tell the two trees apart.
TEST(CloneTest, InsideReferencesFollowTheCloneOutsideOnesStay) {
  World world;
  GameObject* outside = GameObject::Create("outside");
  auto* outsideCell = outside->AddComponent<Cell>();
  GameObject* cellGo = GameObject::Create("cell");
  GameObject* label = GameObject::Create("label", cellGo->transform());
  GameObject::Create("icon", label->transform())->SetTag("icon");
  auto* cell = cellGo->AddComponent<Cell>();
  cell->label = label->transform();
  cell->outside = outside;
  // One entry inside the tree and one outside it, so each element has to be decided on its own and
  // the order kept.
  cell->siblings = {cell, outsideCell};
  cell->self = cell;
  cell->value = 42;

  GameObject* clone = world.Instantiate(cellGo);
  ASSERT_NE(clone, cellGo);
  auto* cloned = clone->GetComponent<Cell>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->value, 42);
  EXPECT_EQ(cloned->label.get(), clone->transform()->Find("label"));
  EXPECT_NE(cloned->label.get(), label->transform());
  EXPECT_EQ(cloned->outside.get(), outside);
  ASSERT_EQ(cloned->siblings.size(), 2u);
  EXPECT_EQ(cloned->siblings[0].get(), cloned);
  EXPECT_EQ(cloned->siblings[1].get(), outsideCell);
  EXPECT_EQ(cloned->self.get(), cloned);
  EXPECT_EQ(clone->transform()->Find("label/icon")->gameObject()->tag(), "icon");
  // The original is untouched.
  EXPECT_EQ(cell->label.get(), label->transform());
  // Rewriting must work on the clone's own list; if the list were shared, this entry would now
  // point at the clone.
  EXPECT_EQ(cell->siblings[0].get(), cell);
}

// Counts Awake calls through a pointer that is copied along with the component, so each live clone
// adds to the same counter and a woken template would show up in it too.
TEST(CloneTest, TemplatesAreNeverWokenAndCloneIntoLiveObjects) {
  World world;
  int awakes = 0;
  class Counter : public Component {
   public:
    // Awake dereferences this without a check, so it has to be set before the object is woken.
    int* n = nullptr;
    void Awake() override { ++*n; }
  };
  world.RegisterTemplate("GUI/Panels/StorePanel", [&] {
    GameObject* root = GameObject::Create("StorePanel");
    // The pointer is set only after AddComponent returns. That works because a component in a
    // template isn't woken on being added; otherwise Awake would meet the null default.
    root->AddComponent<Counter>()->n = &awakes;
    GameObject::Create("Content", root->transform());
    return root;
  });
  GameObject* tpl = world.GetTemplate("GUI/Panels/StorePanel");
  ASSERT_NE(tpl, nullptr);
  EXPECT_TRUE(tpl->isTemplate());
  EXPECT_EQ(world.GetTemplate("GUI/Panels/StorePanel"), tpl) << "built once";
  EXPECT_EQ(awakes, 0);
  // Templates are also left out of searches over the world, so code that looks for live components
  // doesn't come across them.
  EXPECT_TRUE(world.FindObjectsOfType<Counter>(true).empty());

  GameObject* a = world.Instantiate(tpl);
  GameObject* b = world.Instantiate(tpl);
  // One for each clone and none for the template.
  EXPECT_EQ(awakes, 2);
  EXPECT_FALSE(a->isTemplate());
  // Each clone gets children of its own and doesn't share those of the template.
  EXPECT_NE(a->transform()->Find("Content"), b->transform()->Find("Content"));
  EXPECT_EQ(world.FindObjectsOfType<Counter>().size(), 2u);
  EXPECT_EQ(world.GetTemplate("GUI/Panels/Missing"), nullptr);
}

// The clone itself is still made; only the component is missing from it, and the log has exactly
// one error about it.
TEST(CloneTest, ComponentsThatCannotBeCopiedAreLeftOutWithAnError) {
  World world;
  LogCapture log;
  GameObject* go = GameObject::Create("x");
  go->AddComponent<NotCopyable>();
  GameObject* clone = world.Instantiate(go);
  EXPECT_EQ(clone->GetComponent<NotCopyable>(), nullptr);
  EXPECT_EQ(log.Count("can't be copied", LogType::Error), 1);
}

TEST(CloneTest, WorldPoseOfInstantiateWithPositionAndParent) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetPosition({10, 0, 0});
  GameObject* src = GameObject::Create("src");
  src->transform()->SetLocalPosition({1, 2, 3});
  // Only a parent is given, so the local (1, 2, 3) is kept and world x becomes 10 + 1 = 11.
  GameObject* underParent = world.Instantiate(src, parent->transform());
  EXPECT_FLOAT_EQ(underParent->transform()->position().x, 11.0f) << "local pose kept under the parent";
  // The position is meant in world space even with a parent, so the local x must be 5 - 10 = -5.
  GameObject* placed = world.Instantiate(src, Vector3{5, 5, 5}, Quaternion::identity, parent->transform());
  EXPECT_FLOAT_EQ(placed->transform()->position().y, 5.0f);
  EXPECT_FLOAT_EQ(placed->transform()->localPosition().x, -5.0f);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Awake stores the position it finds, which shows whether placement and parenting came before or
// after it.
TEST(CloneTest, AwakeOfAPlacedCloneSeesItsFinalPose) {
  World world;
  struct PoseAtAwake : Component {
    Vector3 seen;
    void Awake() override { seen = transform()->position(); }
  };
  GameObject* src = GameObject::Create("src");
  src->AddComponent<PoseAtAwake>();
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetPosition({0, 1, 0});
  GameObject* placed = world.Instantiate(src, Vector3{4, 5, 6}, Quaternion::identity, parent->transform());
  // If the clone were woken first and placed later, this would hold the pose of the source object.
  EXPECT_TRUE(placed->GetComponent<PoseAtAwake>()->seen.ExactlyEquals(Vector3(4, 5, 6)));
  // Under an inactive parent the clone isn't active in the hierarchy, so its Awake waits until the
  // parent is activated.
  parent->SetActive(false);
  GameObject* hidden = world.Instantiate(src, parent->transform());
  EXPECT_FALSE(hidden->GetComponent<PoseAtAwake>()->awoken()) << "woken when its parent activates";
  parent->SetActive(true);
  EXPECT_TRUE(hidden->GetComponent<PoseAtAwake>()->awoken());
}

}  // namespace
}  // namespace eng
