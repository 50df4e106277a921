// The component type registry and the clone-safety rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {
namespace {

/// Follows the rule: the reference is a Ref, the built state is rebuilt in Awake.
class Spinner : public Component {
 public:
  float speed = 90;
  Ref<Transform> pivot;
  void Awake() override {
    pivot = transform()->GetChild(0);
    built = transform();
  }
  template <class V>
  static void Fields(V& v) {
    v("speed", &Spinner::speed);
    v("pivot", &Spinner::pivot);
  }

 private:
  Transform* built = nullptr;  // rebuilt by every Awake, so a clone's points at the clone
};
KV_COMPONENT(Spinner, "Spinner");

/// Breaks the rule twice: a raw pointer and a shared pointer into its own tree, copied by the
/// copy constructor. Checked, never registered.
class Leaky : public Component {
 public:
  void Awake() override {
    if (!child) child = transform()->GetChild(0)->gameObject();
    if (!self) self = std::shared_ptr<Component>(this, [](Component*) {});
  }
  GameObject* child = nullptr;
  std::shared_ptr<Component> self;
};

TEST(TypeRegistryTest, ATypeIsFoundByNameAndByObjectWithItsFields) {
  const ComponentType* t = TypeRegistry::Find("Spinner");
  ASSERT_NE(t, nullptr);
  World world;
  Component* c = t->add(*world.CreateGameObject("s"));
  ASSERT_NE(dynamic_cast<Spinner*>(c), nullptr);
  EXPECT_EQ(TypeRegistry::Of(*c), t);
  ASSERT_EQ(t->fields.size(), 2u);
  EXPECT_EQ(t->fields[0].name, "speed");
  EXPECT_EQ(t->fields[0].kind, FieldKind::Float);
  EXPECT_EQ(t->fields[1].kind, FieldKind::Reference);
  EXPECT_NE(t->fields[1].reference, nullptr);
  *static_cast<float*>(t->fields[0].address(*c)) = 12;
  EXPECT_EQ(static_cast<Spinner*>(c)->speed, 12);
  EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);
  EXPECT_EQ(TypeRegistry::Find("Transform")->type, std::type_index(typeid(Transform)));
}

TEST(TypeRegistryTest, EveryRegisteredTypeClonesSafely) {
  World world;
  std::size_t checked = 0;
  for (const ComponentType* t : TypeRegistry::all()) {
    EXPECT_EQ(CheckCloneSafety(world, *t), "") << t->name;
    ++checked;
  }
  EXPECT_GE(checked, 2u);
  // The check sees what the rule forbids.
  const ComponentType leaky = MakeComponentType<Leaky>("Leaky");
  const std::string report = CheckCloneSafety(world, leaky);
  std::size_t hits = 0;
  for (std::size_t at = report.find("Leaky: bytes at offset"); at != std::string::npos;
       at = report.find("Leaky: bytes at offset", at + 1))
    ++hits;
  EXPECT_EQ(hits, 2u) << "the raw and the shared pointer: " << report;
}

/// Holds one raw pointer, set by the test.
class Holder : public Component {
 public:
  GameObject* target = nullptr;
};

TEST(TypeRegistryTest, StaleBytesInAShortNamesBufferAreNoPointer) {
  // A short name lives inside the object; past its end the buffer keeps old bytes, which may be
  // the address of an object of the source tree. They are not a pointer the clone holds.
  World world;
  GameObject* root = world.CreateGameObject("source");
  root->AddComponent<Holder>();
  GameObject* clone = world.Instantiate(root);
  auto* copy = clone->GetComponent<Holder>();
  copy->SetName(std::string(15, 'x'));
  std::string& held = const_cast<std::string&>(copy->name());
  const auto* base = reinterpret_cast<const char*>(copy);
  if (held.data() < base || held.data() >= base + sizeof(Holder))
    GTEST_SKIP() << "this standard library keeps short names outside the object";
  std::size_t k = 2;  // an aligned word inside the buffer, past the one-letter name and its end
  while ((held.data() + k - base) % alignof(std::uintptr_t) != 0) ++k;
  ASSERT_LE(k + sizeof(std::uintptr_t), held.capacity() + 1);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(root);
  std::memcpy(held.data() + k, &address, sizeof address);
  held.resize(1);  // the address stays in the buffer past the name's end
  const ComponentType type = MakeComponentType<Holder>("Holder");
  EXPECT_TRUE(FindPointersIntoSource(type, *copy, *root).empty());
  // A real pointer is still seen.
  copy->target = root;
  EXPECT_EQ(FindPointersIntoSource(type, *copy, *root).size(), 1u);
}

}  // namespace
}  // namespace eng
