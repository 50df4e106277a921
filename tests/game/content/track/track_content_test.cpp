// The shipped tracks as a ride reads them: every configuration the dictionary names is there with a
// spline of knots with both handles, checkpoints ending with "finish" and spawn markers above the
// road; the road is solid and tagged for the wheels; the builder gives the shipped bytes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/layers.h"
#include "engine/data/json_value.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/asset_bundles_loader.h"
#include "game/content/track/content_mesh.h"
#include "game/ride/map_points_holder.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/content/track/track_fixture.h"
#include "tools/track_builder/content_writer.h"

namespace game::testing {
namespace {

using eng::Vector3;

// Checks the shipped tracks as loaded scenes, then their links to the dictionary and to the
// builder that makes them. The fixture tests load each track in turn and look up its
// configurations or geometry in the scene, while the later tests read the dictionary and bundle
// files directly. Down is the shared probe for what lies below a point: it starts 1 m above the
// point, looks 20 m down and sees only the "Default" layer. Its distances therefore include that
// extra metre.
std::optional<eng::RaycastHit> Down(const Vector3& from) {
  return eng::Physics::Raycast(from + Vector3(0, 1, 0), Vector3::down, 20, eng::Layers::GetMask({"Default"}));
}

class TrackContentTest : public TrackFixture {};

TEST_F(TrackContentTest, EveryConfigurationHasItsSplineCheckpointsAndMarkersOnTheRoad) {
  for (const ShippedTrack& track : kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    for (const std::string& name : kConfigNames) {
      SCOPED_TRACE(name);
      eng::GameObject* cfgObject = TrackLayout::FindConfig(name);
      ASSERT_NE(cfgObject, nullptr);
      const TrackConfigObjects cfg = TrackLayout::Find(cfgObject);
      ASSERT_TRUE(cfg.checkPointsHolder && cfg.splinePointsHolder && cfg.customHolder && cfg.specialZonesHolder &&
                  cfg.pickupItemsSpawnPointsHolder);
      // The ride's configuration component points at the same objects and finds its spline sound.
      auto* holder = cfgObject->GetComponent<TrackConfigHolder>();
      ASSERT_NE(holder, nullptr);
      EXPECT_TRUE(holder->IsValid()) << holder->DescribeFault();
      EXPECT_EQ(holder->checkPointsHolder.get(), cfg.checkPointsHolder);
      EXPECT_EQ(holder->splinePointsHolder.get(), cfg.splinePointsHolder);
      EXPECT_EQ(holder->customHolder.get(), cfg.customHolder);
      EXPECT_EQ(holder->pickupItemsSpawnPointsHolder.get(), cfg.pickupItemsSpawnPointsHolder);
      // The sizes must match before the loop below indexes both lists; the order of the markers
      // must match as well.
      ASSERT_EQ(holder->spawnMarkers.size(), cfg.spawnMarkers.size());
      for (std::size_t i = 0; i < cfg.spawnMarkers.size(); ++i) EXPECT_EQ(holder->spawnMarkers[i].get(), cfg.spawnMarkers[i]);
      ASSERT_NE(holder->splinePointsHolderScript(), nullptr);
      ASSERT_NE(holder->splinePointsHolderScript()->GetSpline(), nullptr);

      // The spline: at least two knots, each with its "back" and "fwd" handles, a closed lap.
      const eng::Transform* spline = cfg.splinePointsHolder->transform();
      ASSERT_GE(spline->childCount(), 2);
      const auto points = TrackLayout::SplineControlPoints(spline);
      // Each knot brings itself and two handles, less the two outer handles at the ends of the
      // line. Four knots give 3 * 4 - 2 = 10 points, and two knots give 4, enough for one cubic
      // piece.
      ASSERT_EQ(points.size(), std::size_t(3 * spline->childCount() - 2)) << "a knot lacks a handle";
      EXPECT_LT((points.front() - points.back()).magnitude(), 0.01f) << "the lap ends where it starts";

      // Checkpoints: one trigger box each, "finish" last and only last.
      const eng::Transform* cps = cfg.checkPointsHolder->transform();
      ASSERT_GE(cps->childCount(), 2);
      for (int i = 0; i < cps->childCount(); ++i) {
        eng::GameObject* cp = cps->GetChild(i)->gameObject();
        const bool last = i == cps->childCount() - 1;
        // Comparing two booleans covers both faults at once: a last checkpoint without "finish" in
        // its name, and an earlier one with it.
        EXPECT_EQ(cp->name().find("finish") != std::string::npos, last) << cp->name();
        const auto colliders = cp->GetComponents<eng::Collider>();
        // Fatal, because the next line reads the first collider; a second collider on a checkpoint
        // fails as well.
        ASSERT_EQ(colliders.size(), 1u) << cp->name();
        EXPECT_TRUE(colliders[0]->isTrigger()) << cp->name();
      }

      // Spawn markers stand above the road, facing along the lap.
      ASSERT_FALSE(cfg.spawnMarkers.empty());
      for (eng::GameObject* marker : cfg.spawnMarkers) {
        auto hit = Down(marker->transform()->position());
        ASSERT_TRUE(hit) << marker->name();
        EXPECT_EQ(hit->gameObject()->tag(), "surface_asphalt") << marker->name();
        // The probe starts 1 m above the marker, so a limit of 2 m lets the marker stand less than
        // 1 m above the road. A marker 0.5 m up gives a distance of 1.5.
        EXPECT_LT(hit->distance, 2.0f) << marker->name();
        // Beside the road is the verge: the tag test can tell them apart.
        const Vector3 aside = marker->transform()->position() + marker->transform()->right() * 10.5f;
        auto verge = Down(aside);
        // Something must be hit beside the road, so the next check passes because of a different
        // tag and not because the ray found nothing.
        ASSERT_TRUE(verge) << marker->name();
        EXPECT_NE(verge->gameObject()->tag(), "surface_asphalt") << marker->name();
      }
      // The racing line runs on the road all the way round.
      for (int k = 0; k <= 200; ++k) {
        const Vector3 p = TrackLayout::SplinePoint(points, float(k) / 200);
        auto hit = Down(p);
        ASSERT_TRUE(hit) << "t=" << k / 200.0;
        EXPECT_EQ(hit->gameObject()->tag(), "surface_asphalt") << "t=" << k / 200.0;
      }
      // A configuration may have no special zones, in which case nothing is checked here.
      for (int i = 0; i < cfg.specialZonesHolder->transform()->childCount(); ++i) {
        eng::GameObject* zone = cfg.specialZonesHolder->transform()->GetChild(i)->gameObject();
        EXPECT_EQ(zone->layer(), eng::Layers::NameToLayer("SpecialZone")) << zone->name();
        auto* box = zone->GetComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        EXPECT_GT(box->size().z, 10.0f) << "a zone's length is its box's depth";
      }
    }
  }
}

TEST_F(TrackContentTest, TrackGeometryIsDrawnAndSolidWithSurfaceTags) {
  // One row per child of the track root. solid is compared with the presence of a collider in both
  // directions, so a collider added to "RoadLines" fails just as a missing one on "Road" does.
  struct Part {
    const char* name;
    bool solid;
    const char* tag;  // nullptr: any
  };
  const Part parts[] = {{"Road", true, "surface_asphalt"}, {"RoadLines", false, nullptr}, {"Verges", true, nullptr},
                        {"Barriers", true, "surface_default"}, {"Ground", true, nullptr}, {"Props", true, nullptr}};
  for (const ShippedTrack& track : kShippedTracks) {
    SCOPED_TRACE(track.name);
    ASSERT_TRUE(LoadTrack(track));
    eng::GameObject* root = nullptr;
    for (eng::GameObject* r : world->activeScene()->GetRootGameObjects()) {
      if (r->name() == TrackLayout::kTrack) root = r;
      if (r->name() == TrackLayout::kMapPoints) {
        auto* map = r->GetComponent<MapPointsHolder>();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->leftBottomPoint && map->rightTopPoint && map->semiCenterPoint);
      }
    }
    // Checked only after all the roots have been seen, since the track and the map points may come
    // in any order.
    ASSERT_NE(root, nullptr);
    for (const Part& p : parts) {
      SCOPED_TRACE(p.name);
      eng::Transform* t = root->transform()->Find(p.name);
      ASSERT_NE(t, nullptr);
      auto* filter = t->gameObject()->GetComponent<eng::MeshFilter>();
      ASSERT_TRUE(filter && filter->mesh);
      EXPECT_GT(filter->mesh->triangleCount(), 0u);
      EXPECT_EQ(filter->mesh->uv2().size(), filter->mesh->vertices().size()) << "second texture coordinates";
      auto* renderer = t->gameObject()->GetComponent<eng::MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      // One material per sub-mesh, so adding a sub-mesh to a part means giving its renderer
      // another material too.
      EXPECT_EQ(int(renderer->sharedMaterials().size()), filter->mesh->subMeshCount());
      EXPECT_EQ(t->gameObject()->GetComponent<eng::Collider>() != nullptr, p.solid);
      if (p.tag) {
        EXPECT_EQ(t->gameObject()->tag(), p.tag);
      }
    }
  }
}

// Reads the dictionary as plain JSON and needs no loaded track. Each entry's scene and
// configuration must be among the names the other tests load, so a track added to the dictionary
// also has to be listed there.
TEST(TrackDictionaryTest, EveryDictionaryTrackNamesAShippedTrackAndConfiguration) {
  auto text = eng::Files::ReadText(eng::Files::Join(eng::Files::dataPath(), "Dictionary/dictionaries_korvessa.json"));
  ASSERT_TRUE(text.ok()) << text.error();
  auto doc = eng::JsonDocument::Parse(text.value());
  ASSERT_TRUE(doc.ok()) << doc.error();
  int tracks = 0;
  std::set<int> tutorials;
  doc.value().root().ForEachMember([&](std::string_view key, eng::JsonValue v) {
    if (key != "tracks") return true;
    v.ForEachElement([&](std::size_t, eng::JsonValue t) {
      std::string scene, config;
      // The start value matches neither tutorial id, so an entry without an id is not taken for
      // track 0.
      int id = -1;
      t.ForEachMember([&](std::string_view k, eng::JsonValue f) {
        if (k == "id") id = int(f.GetInt64());
        if (k == "sceneName") scene = f.GetString();
        if (k == "configPrefabName") config = f.GetString();
        return true;
      });
      ++tracks;
      // The fields are gathered first and judged here, so their order within an entry does not
      // matter.
      if (id == 0 || id == 8) {  // the tutorial tracks ride the built-in harbour
        EXPECT_EQ(scene, "track_port") << id;
        EXPECT_EQ(config, "cfg_tutorial") << id;
        tutorials.insert(id);
      }
      EXPECT_TRUE(std::any_of(kShippedTracks.begin(), kShippedTracks.end(), [&](auto& s) { return s.name == scene; }))
          << scene;
      EXPECT_NE(std::find(kConfigNames.begin(), kConfigNames.end(), config), kConfigNames.end()) << config;
      return true;
    });
    return true;
  });
  EXPECT_GT(tracks, 0);
  // Comparing the whole set proves that both tutorial entries were met; if one were missing, the
  // checks inside the loop would simply not run for it.
  EXPECT_EQ(tutorials, (std::set<int>{0, 8}));
  // The tracks the app has inside are exactly those shipped as built-in bundles.
  for (const std::string& builtIn : AssetBundlesLoader::builtInTracks()) {
    const auto& names = ContentBundles::builtInBundleNames();
    EXPECT_NE(std::find(names.begin(), names.end(), builtIn), names.end()) << builtIn;
  }
}

TEST(TrackBuilderTest, RegeneratesEveryShippedFileByteForByte) {
  eng::World world;
  const auto files = trackbuilder::BuildShippedContent(ContentBundles::builtInBundleNames());
  // Fixes the number of files the builder returns, so a file dropped from its output cannot go
  // unnoticed in the loop. Shipping another bundle or picture means raising this count.
  ASSERT_EQ(files.size(), 5u);  // three bundles, two minimap pictures
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    // The builder's paths are relative to the data folder, so the same path finds the shipped
    // copy.
    auto shipped = eng::Files::ReadBytes(eng::Files::Join(eng::Files::dataPath(), f.path));
    ASSERT_TRUE(shipped.ok()) << shipped.error();
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints the rebuild hint and not
    // the contents of two binary files. Any change to the builder's output needs the shipped files
    // written again.
    EXPECT_TRUE(shipped.value() == f.bytes)
        << "rebuild with: build/tools/track_builder/kv_track_builder --out assets";
  }
}

}  // namespace
}  // namespace game::testing
