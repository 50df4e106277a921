// Transforms of a derived kind, the dirty state, and the hierarchy notices.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {
namespace {

/// A derived kind with a setting of its own and a cache of a derived value.
class PanelTransform : public Transform {
 public:
  // Set to 320 in the test, so a clone that was newly constructed and not copied would show 100.
  float width = 100;
  // Counts how often a change of pose reached this transform, which shows how many walks over the
  // subtree a call made.
  int invalidations = 0;

 protected:
  void OnPoseInvalidated() override { ++invalidations; }
};

// Cloning has to copy the transform by its real type. A plain Transform in its place would lose
// the width and the override.
TEST(HierarchyTest, ADerivedTransformKindSurvivesInstantiate) {
  World world;
  GameObject* panel = world.CreateGameObject<PanelTransform>("panel");
  GameObject::CreateWith<PanelTransform>("cell", panel->transform());
  // A plain transform inside the panel, so that a clone which made every node a PanelTransform
  // would fail too.
  GameObject::Create("plain", panel->transform());
  static_cast<PanelTransform*>(panel->transform())->width = 320;
  world.RegisterTemplate("GUI/Panels/TestPanel", [&] {
    GameObject* root = world.CreateGameObject<PanelTransform>("TestPanel");
    world.CreateGameObject<PanelTransform>("row", root->transform());
    return root;
  });

  struct Case {
    const char* name;
    const GameObject* original;
    std::vector<std::pair<const char*, bool>> kinds;  // path ("" for the root) -> is a PanelTransform
  };
  const Case cases[] = {
      {"live tree", panel, {{"", true}, {"cell", true}, {"plain", false}}},
      {"template", world.GetTemplate("GUI/Panels/TestPanel"), {{"", true}, {"row", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clones go under the panel itself, so its tree grows with each case. The paths are looked
    // up from the clone, so the checks aren't affected.
    GameObject* clone = world.Instantiate(c.original, panel->transform());
    for (auto& [path, isPanel] : c.kinds) {
      Transform* t = *path ? clone->transform()->Find(path) : clone->transform();
      ASSERT_NE(t, nullptr) << path;
      EXPECT_EQ(dynamic_cast<PanelTransform*>(t) != nullptr, isPanel) << path;
      // The derived transform must stand in for the base one and be found as it, not sit beside a
      // second transform.
      EXPECT_EQ(t->gameObject()->GetComponent<Transform>(), t);
    }
  }
  auto* copy = dynamic_cast<PanelTransform*>(world.Instantiate(panel)->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 320);
}

// A change marks the transform it was made on and everything below it, but not its parent or
// unrelated trees.
TEST(HierarchyTest, PoseChangesMarkTheSubtreeDirty) {
  World world;
  GameObject* root = world.CreateGameObject<PanelTransform>("root");
  GameObject* child = world.CreateGameObject<PanelTransform>("child", root->transform());
  GameObject* other = world.CreateGameObject<PanelTransform>("other");
  auto* r = static_cast<PanelTransform*>(root->transform());
  auto* c = static_cast<PanelTransform*>(child->transform());
  auto* o = static_cast<PanelTransform*>(other->transform());

  struct Case {
    const char* name;
    std::function<void()> change;
    bool root, child, other;
  };
  // The cases build on one another: once the child has moved under other, a change to other
  // reaches the child as well, which is why the last case expects both.
  const Case cases[] = {
      {"root local position", [&] { r->SetLocalPosition({1, 2, 3}); }, true, true, false},
      {"root world rotation", [&] { r->SetRotation(Quaternion::Euler(0, 90, 0)); }, true, true, false},
      {"root scale", [&] { r->SetLocalScale({2, 2, 2}); }, true, true, false},
      {"child rotate", [&] { c->Rotate({0, 10, 0}); }, false, true, false},
      {"child world position", [&] { c->SetPosition({5, 0, 0}); }, false, true, false},
      {"child moves under other", [&] { c->SetParent(o); }, false, true, false},
      {"other translate", [&] { o->Translate({0, 1, 0}); }, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (Transform* t : {static_cast<Transform*>(r), static_cast<Transform*>(c), static_cast<Transform*>(o)}) {
      // Both marks are cleared on all three before each case, so what is set afterwards comes from
      // that case alone. They are separate states, and each is checked.
      t->SetHasChanged(false);
      t->MarkWorldPoseClean();
    }
    k.change();
    EXPECT_EQ(r->hasChanged(), k.root);
    EXPECT_EQ(c->hasChanged(), k.child);
    EXPECT_EQ(o->hasChanged(), k.other);
    EXPECT_EQ(r->worldPoseDirty(), k.root);
    EXPECT_EQ(c->worldPoseDirty(), k.child);
    EXPECT_EQ(o->worldPoseDirty(), k.other);
  }
  const int before = c->invalidations;
  // The child is still dirty from the last case and must be told all the same: the notice doesn't
  // depend on the pose having been read in between.
  o->SetLocalPosition({0, 0, 0});
  EXPECT_EQ(c->invalidations, before + 1) << "one call per walk";
}

TEST(HierarchyTest, APoseSetTogetherIsTheTwoSetsInOneWalk) {
  // Under a moved, turned and scaled parent: SetPositionAndRotation and RotateAround leave the
  // local values SetPosition then SetRotation give, to the bit, and walk the subtree once.
  World world;
  GameObject* parent = world.CreateGameObject("parent");
  parent->transform()->SetLocalPosition({3, -1, 7});
  parent->transform()->SetLocalRotation(Quaternion::Euler(10, 35, -20));
  parent->transform()->SetLocalScale({1.5f, 0.5f, 2});
  GameObject* a = world.CreateGameObject<PanelTransform>("a", parent->transform());
  GameObject* b = world.CreateGameObject<PanelTransform>("b", parent->transform());
  // Hangs under a, so its counter shows how many walks each call on a makes over the subtree.
  auto* below =
      static_cast<PanelTransform*>(world.CreateGameObject<PanelTransform>("below", a->transform())->transform());
  auto same = [](const Transform& x, const Transform& y) {
    const float v[] = {x.localPosition().x, x.localPosition().y, x.localPosition().z, x.localRotation().x,
                       x.localRotation().y, x.localRotation().z, x.localRotation().w};
    const float w[] = {y.localPosition().x, y.localPosition().y, y.localPosition().z, y.localRotation().x,
                       y.localRotation().y, y.localRotation().z, y.localRotation().w};
    // Compares bits and not values, because == would take 0.0 and -0.0 for equal.
    for (int i = 0; i < 7; ++i)
      if (std::bit_cast<std::uint32_t>(v[i]) != std::bit_cast<std::uint32_t>(w[i])) return false;
    return true;
  };
  const Vector3 p(-4.25f, 2.5f, 11);
  const Quaternion q = Quaternion::Euler(-33, 71, 12);
  int before = below->invalidations;
  // a gets the combined call and b the two single ones. Both start from the same local pose under
  // the same parent, so their results can be compared directly.
  a->transform()->SetPositionAndRotation(p, q);
  EXPECT_EQ(below->invalidations, before + 1);
  b->transform()->SetPosition(p);
  b->transform()->SetRotation(q);
  EXPECT_TRUE(same(*a->transform(), *b->transform()));

  const Vector3 point(1, 0, -2), axis(0.3f, 1, 0.1f);
  before = below->invalidations;
  a->transform()->RotateAround(point, axis, 27);
  EXPECT_EQ(below->invalidations, before + 1);
  // RotateAround written out: the offset from the point is turned and added back, then the same
  // turn goes in front of the world rotation. The position is set first, as in the combined call,
  // since the results must agree to the bit.
  const Quaternion turn = Quaternion::AngleAxis(27, axis);
  b->transform()->SetPosition(point + turn * (b->transform()->position() - point));
  b->transform()->SetRotation(turn * b->transform()->rotation());
  EXPECT_TRUE(same(*a->transform(), *b->transform()));
}

// The recorders reach the list through this global. While it is null they record nothing.
std::vector<std::string>* g_notes = nullptr;

class NoticeRecorder : public Component {
 public:
  void OnTransformParentChanged() override { Note("parent"); }
  void OnTransformChildrenChanged() override { Note("children"); }
  void OnSiblingOrderChanged() override { Note("order"); }

 private:
  void Note(const char* what) {
    // Written as "name:what", so a single list shows both who was told and in which order.
    if (g_notes) g_notes->push_back(gameObject()->name() + ":" + what);
  }
};

// The lists are compared whole, so a notice too many, one missing or a different order all fail.
TEST(HierarchyTest, ANoticeArrivesOncePerChangeAndNotForUnchangedSets) {
  World world;
  std::vector<std::string> notes;
  g_notes = &notes;
  // The recorder goes on before any children are added, so building the tree already writes
  // notices; each case clears the list first.
  auto make = [&](const char* name, Transform* parent) {
    GameObject* g = world.CreateGameObject(name, parent);
    g->AddComponent<NoticeRecorder>();
    return g->transform();
  };
  Transform* list = make("list", nullptr);
  Transform* a = make("a", list);
  Transform* b = make("b", list);
  Transform* c = make("c", list);
  make("leaf", a);  // a grandchild: told when an ancestor changes parent
  Transform* other = make("other", nullptr);

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> notes;
  };
  // The order of cases matters. It starts with a, b, c under list; "reorder" gives c, a, b and the
  // next case a, b, c again. When a subtree moves, it is told from the top down, then the old
  // parent, then the new one. Moving to or from the root leaves out the side that has no parent.
  const Case cases[] = {
      {"same parent again", [&] { a->SetParent(list); }, {}},
      {"same sibling index", [&] { b->SetSiblingIndex(1); }, {}},
      {"already last", [&] { c->SetAsLastSibling(); }, {}},
      {"reorder", [&] { c->SetAsFirstSibling(); }, {"list:order"}},
      {"index past the end is last", [&] { c->SetSiblingIndex(99); }, {"list:order"}},
      {"re-parent a subtree", [&] { a->SetParent(other); },
       {"a:parent", "leaf:parent", "list:children", "other:children"}},
      {"to the root", [&] { a->SetParent(nullptr); }, {"a:parent", "leaf:parent", "other:children"}},
      {"from the root", [&] { b->SetParent(a); }, {"b:parent", "list:children", "a:children"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    notes.clear();
    k.change();
    EXPECT_EQ(notes, k.notes);
  }
  // A destroyed child leaves its parent at the end of the frame, with one notice.
  notes.clear();
  world.Destroy(b->gameObject());
  // Destroy only marks the object, so until the frame ends it is still a child and nobody is told.
  EXPECT_TRUE(notes.empty());
  world.StepFrame(0, 0);
  // Only the parent hears of it; the destroyed child gets no notice about losing its parent.
  EXPECT_EQ(notes, std::vector<std::string>{"a:children"});
  // The list is declared after the world and so is destroyed before it. Cleared here, the pointer
  // can't lead a recorder to the dead list while the world is torn down.
  g_notes = nullptr;
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

/// The world pose from the local poses alone, without any cache.
void ExpectFreshPose(const Transform* t, const char* after) {
  Vector3 p = t->localPosition();
  Quaternion q = t->localRotation();
  for (const Transform* a = t->parent(); a; a = a->parent()) {
    p = a->localRotation() * Vector3::Scale(p, a->localScale()) + a->localPosition();
    q = a->localRotation() * q;
  }
  EXPECT_LT((t->position() - p).magnitude(), 1e-4f) << after;
  EXPECT_GT(std::fabs(Quaternion::Dot(t->rotation(), q)), 1 - 1e-5f) << after;
  // The kept matrix is the product down the chain from the root, to the bit.
  std::vector<const Transform*> chain;
  for (const Transform* a = t; a; a = a->parent()) chain.push_back(a);
  Matrix4x4 m = Matrix4x4::identity;
  for (auto a = chain.rbegin(); a != chain.rend(); ++a) {
    const Matrix4x4 local = Matrix4x4::TRS((*a)->localPosition(), (*a)->localRotation(), (*a)->localScale());
    m = a == chain.rbegin() ? local : m * local;
  }
  EXPECT_EQ(t->localToWorldMatrix(), m) << after;
}

TEST(HierarchyTest, CachedWorldPosesFollowEveryChangeAbove) {
  World world;
  GameObject* root = world.CreateGameObject("root");
  GameObject* mid = world.CreateGameObject("mid", root->transform());
  GameObject* leaf = world.CreateGameObject("leaf", mid->transform());
  GameObject* other = world.CreateGameObject("other");
  other->transform()->SetLocalPosition({5, -2, 1});
  other->transform()->SetLocalEulerAngles({0, 90, 0});
  mid->transform()->SetLocalPosition({0, 1, 2});
  leaf->transform()->SetLocalPosition({1, 0, 0});
  Transform* t = leaf->transform();
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moved", [&] { root->transform()->SetLocalPosition({3, 0, 0}); }},
      {"root turned", [&] { root->transform()->SetLocalEulerAngles({0, 45, 0}); }},
      {"root scaled", [&] { root->transform()->SetLocalScale({2, 2, 2}); }},
      {"mid turned through its world rotation", [&] { mid->transform()->SetRotation(Quaternion::Euler(30, 0, 0)); }},
      {"mid re-parented keeping its local pose", [&] { mid->transform()->SetParent(other->transform(), false); }},
      {"leaf moved in world space", [&] { t->SetPosition({1, 2, 3}); }},
      {"mid detached", [&] { mid->transform()->SetParent(nullptr); }},
      {"mid re-parented keeping its world pose", [&] { mid->transform()->SetParent(root->transform()); }},
      {"root's position and rotation set together", [&] {
         root->transform()->SetPositionAndRotation({-1, 4, 0}, Quaternion::Euler(0, 0, 20));
       }},
  };
  for (const auto& [what, change] : changes) {
    ExpectFreshPose(t, "before");  // fills the cache
    change();
    ExpectFreshPose(t, what);
  }
  // A clone placed under another parent has its own pose there.
  GameObject* copy = world.Instantiate(mid, other->transform(), false);
  ExpectFreshPose(copy->transform()->GetChild(0), "clone's child");
}

TEST(HierarchyTest, AWalkSkipsOnlySubtreesNothingHasTouchedSinceTheLastWalk) {
  // Each case lets two walks from the root pass untouched (the second one may stop early), touches
  // the tree below in one way, and walks from the root again: every transform must come out
  // changed, dirty and with the pose its new parent's pose gives, and a derived kind told.
  struct Case {
    const char* name;
    std::function<void(World&, Transform* mid, Transform* leaf)> touch;
  };
  const Case cases[] = {
      {"leaf's changed flag cleared", [](World&, Transform*, Transform* leaf) { leaf->SetHasChanged(false); }},
      {"leaf's world pose marked clean", [](World&, Transform*, Transform* leaf) { leaf->MarkWorldPoseClean(); }},
      {"leaf's world pose read", [](World&, Transform*, Transform* leaf) { (void)leaf->position(); }},
      {"leaf's matrix read", [](World&, Transform*, Transform* leaf) { (void)leaf->localToWorldMatrix(); }},
      {"a new child under mid",
       [](World& w, Transform* mid, Transform*) { w.CreateGameObject("new", mid)->transform()->SetHasChanged(false); }},
      {"a clone under mid",
       [](World& w, Transform* mid, Transform* leaf) {
         w.Instantiate(leaf->gameObject(), mid, false)->transform()->SetHasChanged(false);
       }},
      {"a derived kind moved under mid",
       [](World& w, Transform* mid, Transform*) { w.CreateGameObject<PanelTransform>("panel")->transform()->SetParent(mid); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World world;
    Transform* root = world.CreateGameObject("root")->transform();
    Transform* mid = world.CreateGameObject("mid", root)->transform();
    Transform* leaf = world.CreateGameObject("leaf", mid)->transform();
    mid->SetLocalPosition({0, 1, 2});
    leaf->SetLocalPosition({1, 0, 0});
    root->SetLocalPosition({3, 0, 0});
    root->SetLocalEulerAngles({0, 45, 0});
    k.touch(world, mid, leaf);
    std::vector<Transform*> all;
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      all.push_back(t);
      for (Transform* c : t->children()) stack.push_back(c);
    }
    int told = 0;
    for (Transform* t : all)
      if (auto* panel = dynamic_cast<PanelTransform*>(t)) told = panel->invalidations;
    root->SetLocalPosition({-4, 2, 0});
    for (Transform* t : all) {
      SCOPED_TRACE(t->gameObject()->name());
      EXPECT_TRUE(t->hasChanged());
      EXPECT_TRUE(t->worldPoseDirty());
      ExpectFreshPose(t, "after the root moved");
      EXPECT_LT((t->localToWorldMatrix().MultiplyPoint3x4(Vector3::zero) - t->position()).magnitude(), 1e-4f);
      if (auto* panel = dynamic_cast<PanelTransform*>(t)) {
        EXPECT_EQ(panel->invalidations, told + 1);
      }
    }
  }
}

}  // namespace
}  // namespace eng
