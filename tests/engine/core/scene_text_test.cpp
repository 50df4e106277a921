// The scene text format: a tree written and read back is the same tree; a faulty text names its
// fault and builds nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Checks the scene text format by writing a tree, loading the text back into the same world and
// comparing, and by loading faulty texts that must leave a world empty. Gauge is the sample
// component: it has a field of each kind these tests need, including references to a transform and
// to an object, and it is registered so that a text can name it. A last test lets an object in the
// text start from a registered template and adds to it.
class Gauge : public Component {
 public:
  float needle = 0.5f;
  int ticks = 12;
  bool lit = true;
  // The inner quotes make the writer escape the string and the reader undo that.
  std::string caption = "rpm \"x1000\"";
  Vector3 offset{0.25f, -1, 3};
  Ref<Transform> pivot;
  Ref<GameObject> owner;
  // Left out of Fields, so it is neither written nor loaded. It starts at -1, a value no test
  // loads, so a skipped Awake would show.
  float awakeNeedle = -1;  // what Awake saw
  void Awake() override { awakeNeedle = needle; }
  template <class V>
  static void Fields(V& v) {
    v("needle", &Gauge::needle);
    v("ticks", &Gauge::ticks);
    v("lit", &Gauge::lit);
    v("caption", &Gauge::caption);
    v("offset", &Gauge::offset);
    v("pivot", &Gauge::pivot);
    v("owner", &Gauge::owner);
  }
};
KV_COMPONENT(Gauge, "Gauge");

TEST(SceneTextTest, ATreeWrittenAndReadBackIsTheSameTree) {
  World world;
  GameObject* dash = world.CreateGameObject("Dash");
  dash->SetTag("MAIN_CANVAS");
  dash->SetLayer(5);
  GameObject* needle = world.CreateGameObject("Needle", dash->transform());
  needle->transform()->SetLocalPosition({1.5f, 0.1f, -2});
  needle->transform()->SetLocalEulerAngles({0, 0, 33});
  needle->transform()->SetLocalScale({2, 2, 1});
  GameObject* hidden = world.CreateGameObject("Hidden", dash->transform());
  hidden->SetActive(false);
  auto* gauge = dash->AddComponent<Gauge>();
  // 0.1f has no exact binary form, and the copy is compared with EXPECT_EQ, so the text must carry
  // enough digits to restore the very same float.
  gauge->needle = 0.1f;
  // One reference points down to a child and the next to the component's own object, so both have
  // to be turned into something the text can express.
  gauge->pivot = needle->transform();
  gauge->owner = dash;
  // The object's active flag and the component's enabled flag are separate; both are off here and
  // both are checked on the copy.
  hidden->AddComponent<Gauge>()->SetEnabled(false);

  const std::string text = WriteSceneText({dash});
  SceneTextResult loaded = LoadSceneText(world, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  ASSERT_EQ(loaded.roots.size(), 1u);
  // Writing the copy again also covers whatever the format stores but the checks below don't name.
  EXPECT_EQ(WriteSceneText({loaded.roots[0]}), text);

  GameObject* copy = loaded.roots[0];
  ASSERT_NE(copy, dash);
  EXPECT_EQ(copy->tag(), "MAIN_CANVAS");
  EXPECT_EQ(copy->layer(), 5);
  Transform* n = copy->transform()->Find("Needle");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->localPosition(), needle->transform()->localPosition());
  EXPECT_EQ(n->localRotation(), needle->transform()->localRotation());
  EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->activeSelf());
  auto* g = copy->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->needle, 0.1f);
  EXPECT_EQ(g->awakeNeedle, 0.1f) << "Awake sees the loaded values";
  EXPECT_EQ(g->caption, "rpm \"x1000\"");
  EXPECT_EQ(g->offset, Vector3(0.25f, -1, 3));
  // The original tree is in the same world with the same names, so this proves that the reference
  // was resolved inside the loaded tree and not to the first Needle.
  EXPECT_EQ(g->pivot.get(), n);
  EXPECT_EQ(g->owner.get(), copy);
  EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->GetComponent<Gauge>()->enabled());
}

TEST(SceneTextTest, AFaultyTextNamesItsFaultAndBuildsNothing) {
  const std::string head = "kvscene 1\nobject \"Root\"\n  object \"Child\"\n";
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"no header", "object \"Root\"\nend\n", "line 1: the first line must be 'kvscene 1'"},
      {"unknown type", head + "    component \"Nope\"\n", "line 4 (Root/Child): unknown component type 'Nope'"},
      {"unknown field", head + "    component \"Gauge\"\n      field \"size\" 3\n", "line 5 (Root/Child: Gauge): no field 'size'"},
      {"bad number", head + "    component \"Gauge\"\n      field \"needle\" fast\n    end\n  end\nend\n",
       "line 5 (Root/Child: Gauge.needle): not a finite number"},
      {"not finite", head + "    position 1 nan 2\n", "line 4 (Root/Child): bad value for 'position'"},
      {"dangling reference", head + "    component \"Gauge\"\n      field \"pivot\" ref \"Root/Nowhere\"\n    end\n  end\nend\n",
       "line 5 (Root/Child: Gauge.pivot): no object at 'Root/Nowhere' in this text"},
      {"layer out of range", head + "    layer 32\n", "line 4 (Root/Child): bad value for 'layer'"},
      {"unterminated", head, "(Root/Child): the text ends inside an object"},
      {"stray end", "kvscene 1\nend\n", "line 2: 'end' outside an object"},
      {"too deep", [] {
         std::string t = "kvscene 1\n";
         // The loop runs once more than the limit: with 64 levels allowed it opens 65 objects.
         for (int i = 0; i <= kMaxSceneDepth; ++i) t += "object \"o\"\n";
         return t;
       }(),
       "deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case makes the object count below mean that the failed load left
    // nothing half built.
    World world;
    SceneTextResult r = LoadSceneText(world, c.text);
    // The expected text may be just a part of the message.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

TEST(SceneTextTest, ATemplateReferenceBuildsACloneOfTheTemplate) {
  World world;
  world.RegisterTemplate("GUI/Panels/GaugePanel", [&] {
    GameObject* root = world.CreateGameObject("GaugePanel");
    root->SetTag("panel");
    // 7 differs from the default of 12, so a clone that lost the template's values would be
    // noticed.
    world.CreateGameObject("Face", root->transform())->AddComponent<Gauge>()->ticks = 7;
    return root;
  });
  // The object takes its name and position from the text, its tag and Face from the template, and
  // gains Extra as a further child.
  const std::string text =
      "kvscene 1\nobject \"Left\"\n  template \"GUI/Panels/GaugePanel\"\n  position 1 0 0\n"
      "  object \"Extra\"\n  end\nend\n";
  SceneTextResult r = LoadSceneText(world, text);
  ASSERT_TRUE(r.ok()) << r.error;
  GameObject* left = r.roots.at(0);
  EXPECT_EQ(left->name(), "Left");
  EXPECT_EQ(left->tag(), "panel") << "the template's own tag stays unless the text sets one";
  EXPECT_EQ(left->transform()->localPosition(), Vector3(1, 0, 0));
  ASSERT_NE(left->transform()->Find("Face"), nullptr);
  EXPECT_EQ(left->transform()->Find("Face")->gameObject()->GetComponent<Gauge>()->ticks, 7);
  EXPECT_NE(left->transform()->Find("Extra"), nullptr);
  EXPECT_FALSE(left->isTemplate());

  // A second world, where the template was not registered and no object exists yet.
  World other;
  SceneTextResult missing = LoadSceneText(other, "kvscene 1\nobject \"X\"\n  template \"GUI/Nope\"\nend\n");
  EXPECT_EQ(missing.error, "(X): no template 'GUI/Nope'");
  EXPECT_EQ(other.objectCount(), 0u);

  // Siblings may share a name; the second one's template is checked too, not only the first's.
  SceneTextResult twin = LoadSceneText(
      other, "kvscene 1\nobject \"X\"\nend\nobject \"X\"\n  template \"GUI/Nope\"\nend\n");
  // The first X is valid by itself, yet the count stays 0, so the templates are checked before any
  // object is built.
  EXPECT_EQ(twin.error, "(X): no template 'GUI/Nope'");
  EXPECT_EQ(other.objectCount(), 0u);
}

}  // namespace
}  // namespace eng
