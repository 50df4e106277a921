// The audio component types are registered: each clones without pointing into its source, and
// a source's settings written as scene text read back as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Walks the whole registry, so a newly registered type linked into this test is checked without
// being added here.
TEST(AudioRegistryTest, EveryAudioTypeIsRegisteredAndClonesSafely) {
  World world;
  std::vector<std::string> names;
  for (const ComponentType* t : TypeRegistry::all()) {
    names.push_back(t->name);
    // An empty string is the pass; otherwise the text tells what is wrong with the clone.
    EXPECT_EQ(CheckCloneSafety(world, *t), "") << t->name;
  }
  // The loop above would also pass on an empty registry, so the two audio types are looked for by
  // name.
  for (const char* expected : {"AudioSource", "AudioListener"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " is not registered";
}

TEST(AudioRegistryTest, ASourceAndListenerReadBackAsWritten) {
  World world;
  GameObject* car = world.CreateGameObject("Car");
  car->AddComponent<AudioListener>();
  auto* horn = car->AddComponent<AudioSource>();
  horn->SetLoop(true);
  horn->SetPlayOnAwake(false);
  // 0.25, 1.5 and 80 are exact in binary, so the checks below can compare floats for equality.
  horn->SetVolume(0.25f);
  horn->SetPitch(1.5f);
  horn->SetSpatialBlend(1);
  horn->SetMaxDistance(80);
  horn->SetRolloffMode(AudioRolloffMode::Linear);
  horn->SetIgnoreListenerPause(true);

  const std::string text = WriteSceneText({car});
  SceneTextResult loaded = LoadSceneText(world, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  ASSERT_EQ(loaded.roots.size(), 1u);
  // Writing the loaded object again must give the same text. A setting the writer left out would
  // be absent from both texts, which is why the values are also read one by one below.
  EXPECT_EQ(WriteSceneText({loaded.roots[0]}), text);
  EXPECT_NE(loaded.roots[0]->GetComponent<AudioListener>(), nullptr);
  auto* s = loaded.roots[0]->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loop());
  EXPECT_FALSE(s->playOnAwake());
  EXPECT_EQ(s->volume(), 0.25f);
  EXPECT_EQ(s->pitch(), 1.5f);
  EXPECT_EQ(s->spatialBlend(), 1.0f);
  EXPECT_EQ(s->maxDistance(), 80.0f);
  EXPECT_EQ(s->rolloffMode(), AudioRolloffMode::Linear);
  EXPECT_TRUE(s->ignoreListenerPause());
  // Never set above, so this shows that loading does not switch it on.
  EXPECT_FALSE(s->ignoreListenerVolume());
}

}  // namespace
}  // namespace eng
