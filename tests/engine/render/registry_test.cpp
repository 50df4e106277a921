// The renderer's component types are registered: each clones without pointing into its source,
// and a scene of them written as text and read back is the same scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace eng {
namespace {

// Checks the type registry from two sides: registered component types must pass the clone check,
// and a small scene must survive being written as text and loaded again. The second test builds a
// root with three children, writes it, loads the text into the same world and compares both the
// rewritten text and individual fields.
TEST(RenderRegistryTest, EveryRendererTypeIsRegisteredAndClonesSafely) {
  World world;
  std::vector<std::string> names;
  // Walks whatever is registered, so a newly registered type is covered without editing this test.
  // An empty string means the check found nothing wrong.
  for (const ComponentType* t : TypeRegistry::all()) {
    names.push_back(t->name);
    EXPECT_EQ(CheckCloneSafety(world, *t), "") << t->name;
  }
  // The loop above cannot notice a type that was never registered, so the expected names are
  // looked up separately.
  for (const char* expected : {"Camera", "Light", "MeshFilter", "MeshRenderer", "ParticleSystem", "BlobShadow"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " is not registered";
}

TEST(RenderRegistryTest, ACameraLightAndRendererSceneReadsBackAsWritten) {
  World world;
  GameObject* root = world.CreateGameObject("Stage");
  auto* cam = world.CreateGameObject("Cam", root->transform())->AddComponent<Camera>();
  cam->fieldOfView = 42;
  cam->orthographic = true;
  cam->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  cam->clearFlags = CameraClearFlags::SolidColor;
  auto* sun = world.CreateGameObject("Sun", root->transform())->AddComponent<Light>();
  sun->intensity = 0.7f;
  sun->cullingMask = 5;
  GameObject* body = world.CreateGameObject("Body", root->transform());
  body->AddComponent<MeshFilter>();
  body->AddComponent<MeshRenderer>()->sortingOrder = 3;
  auto* shadow = body->AddComponent<BlobShadow>();
  shadow->size = {1.5f, 3};
  auto* sparks = body->AddComponent<ParticleSystem>();
  sparks->maxParticles = 64;
  sparks->gravity = {0, -9.81f, 0};

  // Only the root is passed; the children are reached through its transform.
  const std::string text = WriteSceneText({root});
  SceneTextResult loaded = LoadSceneText(world, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // Stops here on a wrong count, because roots[0] is used below.
  ASSERT_EQ(loaded.roots.size(), 1u);
  // Equal text alone is not enough: a field the writer left out would be missing from both texts
  // and still match. The field checks below catch that.
  EXPECT_EQ(WriteSceneText({loaded.roots[0]}), text);
  Transform* r = loaded.roots[0]->transform();
  // Searched from the loaded root because the original "Cam" is still alive in the same world.
  auto* c = r->Find("Cam")->gameObject()->GetComponent<Camera>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fieldOfView, 42);
  EXPECT_TRUE(c->orthographic);
  EXPECT_EQ(c->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(c->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
  auto* l = r->Find("Sun")->gameObject()->GetComponent<Light>();
  ASSERT_NE(l, nullptr);
  // Compared exactly, so the text must carry enough digits to restore the same float.
  EXPECT_EQ(l->intensity, 0.7f);
  EXPECT_EQ(l->cullingMask, 5);
  GameObject* b = r->Find("Body")->gameObject();
  EXPECT_NE(b->GetComponent<MeshFilter>(), nullptr);
  ASSERT_NE(b->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(b->GetComponent<MeshRenderer>()->sortingOrder, 3);
  EXPECT_EQ(b->GetComponent<BlobShadow>()->size, Vector2(1.5f, 3));
  EXPECT_EQ(b->GetComponent<ParticleSystem>()->maxParticles, 64);
  EXPECT_EQ(b->GetComponent<ParticleSystem>()->gravity, Vector3(0, -9.81f, 0));
}

}  // namespace
}  // namespace eng
