// Bundle and file manifests and the uri helper: merges, direct fills, the dependency walk, tag
// search, versioned names and texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/asset_bundle_manifest.h"
#include "game/content/resources/asset_files_manifest.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"
#include "game/content/resources/url_helper.h"

namespace game::resources {
namespace {

// The asset names listed in a bundle are plain strings, separate from the asset records a manifest
// keeps in its own AssetInfos. A test may fill one without the other.
BundleInfoPtr Bundle(const std::string& name, std::vector<std::string> assets) {
  auto b = std::make_shared<BundleInfo>(GameAssetType("track"), name);
  b->AssetInfos = std::move(assets);
  return b;
}
// Dependencies are names too and are looked up in the manifest only during the walk, so a record
// may name an asset that does not exist.
AssetInBundleInfoPtr Asset(const std::string& name, std::vector<std::string> deps = {}, std::string tag = "") {
  auto a = std::make_shared<AssetInBundleInfo>(name);
  a->Dependencies = std::move(deps);
  a->GameAssetTypeTag = std::move(tag);
  return a;
}
// Keeps the order of the list, so comparisons with its result also check the order of walks and
// searches.
std::vector<std::string> Names(const std::vector<AssetInBundleInfoPtr>& list) {
  std::vector<std::string> n;
  for (const auto& a : list) n.push_back(a->Name);
  return n;
}

TEST(UrlHelperForms, NamesAndPrefixes) {
  struct Case {
    const char* url;
    const char* name;
  };
  for (const Case& c : {Case{"bundles://track_1", "track_1"}, Case{"track_1", "track_1"},
                        Case{"://track_1", "://track_1"}, Case{"a://b://c", "b://c"}, Case{"a://", ""}})
    EXPECT_EQ(UrlHelper::GetResourceName(c.url), c.name) << c.url;
  EXPECT_EQ(UrlHelper::GetUriWithPrefix("bundles", "track_1"), "bundles://track_1");
  EXPECT_EQ(UrlHelper::URI_DELIMETER, "://");
}

TEST(BundleManifest, MergesWithAndWithoutOverridesAndTheIndexFollows) {
  AssetBundleManifest m, part;
  part.BundleInfos.Set("b1", Bundle("b1", {"road", "sky"}));
  part.AssetInfos.Set("road", Asset("road"));
  m.AddManifestPart(part, false);
  EXPECT_EQ(m.GetBundleByAssetName("road")->Name, "b1");

  AssetBundleManifest again;
  // b0 is merged first and goes in; b1 already exists in m and throws. This order is what makes
  // the half-finished merge visible below.
  again.BundleInfos.Set("b0", Bundle("b0", {"tree"}));
  again.BundleInfos.Set("b1", Bundle("b1", {"hill"}));
  try {
    m.AddManifestPart(again, false);
    ADD_FAILURE();
  } catch (const BundleManifestInfoDuplicationException& e) {
    EXPECT_STREQ(e.what(), "Try to add double Bundle Info for b1");
  }
  EXPECT_TRUE(m.BundleInfos.Contains("b0")) << "what was merged before the failure stays";
  EXPECT_FALSE(m.GetBundleByAssetName("tree")) << "and the index was not rebuilt";

  m.AddManifestPart(again, true);
  // Compares the pointers: the merged manifest shares the record with the part it came from, so a
  // later change to it shows in both.
  EXPECT_EQ(m.BundleInfos.Find("b1")->get(), again.BundleInfos.Find("b1")->get());
  EXPECT_FALSE(m.GetBundleByAssetName("road")) << "the replaced record's assets leave the index";
  EXPECT_EQ(m.GetBundleByAssetName("hill")->Name, "b1");
  EXPECT_EQ(m.GetBundleByAssetName("tree")->Name, "b0");

  AssetBundleManifest assetsTwice;
  // The asset record for "road" is still in m from the first part. Overriding b1 removed the name
  // from the index but not this record, so adding it again is a duplicate.
  assetsTwice.AssetInfos.Set("road", Asset("road"));
  try {
    m.AddManifestPart(assetsTwice, false);
    ADD_FAILURE();
  } catch (const BundleManifestInfoDuplicationException& e) {
    EXPECT_STREQ(e.what(), "Try to add double Asset Info for road");
  }
  EXPECT_THROW(m.GetBundleByAssetName(""), ArgumentException);
  EXPECT_THROW(m.GetBundlesByAssetName("road"), NotImplementedException);
}

TEST(BundleManifest, DirectFillsNeedReindexAndAnAssetListedTwiceFailsIt) {
  AssetBundleManifest m;
  m.BundleInfos.Set("b1", Bundle("b1", {"road"}));
  // This lookup only reads the index, which a direct Set does not fill. The call below finds it
  // empty and rebuilds it first.
  EXPECT_FALSE(m.GetBundleByAssetName("road"));
  EXPECT_TRUE(m.IsResourceExistInBundles("road")) << "an empty index is rebuilt";
  EXPECT_FALSE(m.IsResourceExistInBundles("sky"));
  // "sky" is listed before the duplicate "road". Reindexing takes road from b1, then sky from b2,
  // and throws at the second road, so sky can be found afterwards.
  m.BundleInfos.Set("b2", Bundle("b2", {"sky", "road"}));
  EXPECT_FALSE(m.GetBundleByAssetName("sky")) << "a filled index is not rebuilt by lookups";
  EXPECT_THROW(m.Reindex(), DuplicateKeyException);
  EXPECT_EQ(m.GetBundleByAssetName("sky")->Name, "b2") << "names before the duplicate stay indexed";
}

TEST(BundleManifest, DependencyWalkTagsAndCycles) {
  AssetBundleManifest m;
  for (auto a : {Asset("A", {"B", "C"}, "car"), Asset("B", {"C"}, "car"), Asset("C", {}, "track"),
                 Asset("D", {"missing"}), Asset("X", {"Y"}), Asset("Y", {"Z"}), Asset("Z", {"X"}),
                 Asset("S", {"S"})})
    m.AssetInfos.Set(a->Name, a);
  // C is needed by both A and B but appears once. The starting asset is part of the result and
  // comes first.
  EXPECT_EQ(Names(m.GetAssetWithDependencies(*m.AssetInfos.Find("A"))), (std::vector<std::string>{"A", "B", "C"}));
  // The dependency name has no record in the manifest, which ends the walk with an error instead
  // of being left out.
  EXPECT_THROW(m.GetAssetWithDependencies(*m.AssetInfos.Find("D")), KeyNotFoundException);
  EXPECT_THROW(m.GetAssetWithDependencies(nullptr), ArgumentException);
  // X leads through Y and Z back to X, while S names itself. In both cases the asset in the
  // message is the one the walk started from.
  for (const char* start : {"X", "S"}) {
    try {
      m.GetAssetWithDependencies(*m.AssetInfos.Find(start));
      ADD_FAILURE() << start;
    } catch (const ArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Dependency cycle through asset ") + start);
    }
  }

  EXPECT_EQ(Names(m.GetAssetInfosByTag("car")), (std::vector<std::string>{"A", "B"}));
  // Puts the same record under a second key, so a search that goes over the keys meets it twice.
  m.AssetInfos.Set("alias", *m.AssetInfos.Find("C"));
  EXPECT_EQ(Names(m.GetAssetInfosByTag("track")), std::vector<std::string>{"C"}) << "a record once";
  struct Case {
    const char* tag;
    const char* message;
  };
  for (const Case& c : {Case{"", "Tag name is empty"},
                        Case{"boat", "Manifest don't contains any bindles for 'boat' GameAssetType.Tag "}}) {
    try {
      m.GetAssetInfosByTag(c.tag);
      ADD_FAILURE() << c.tag;
    } catch (const ArgumentException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(BundleManifest, Texts) {
  AssetBundleManifest m;
  auto b = Bundle("b1", {"road", "sky"});
  b->Uri = "bundles://b1";
  b->Ux = 7;
  m.BundleInfos.Set("b1", b);
  EXPECT_EQ(b->ToString(),
            "BundleInfo.Name = b1\nBundleInfo.Uri = bundles://b1\nBundleInfo.Ux = 7\n"
            "BundleInfo.AssetInfos.Count = 2\n    road\n    sky\n");
  EXPECT_EQ(m.ToString(), "AssetBundleMainfest:\n[b1, " + b->ToString() + "]\n");
  // The prefix goes before each field line but not before the dependency names, so "B" stands
  // without it.
  EXPECT_EQ(Asset("A", {"B"})->ToString("> "),
            "> AssetInBundleInfo.Name = A\n> AssetInBundleInfo.Dependencies.Count = 1\nB\n");
}

TEST(FileManifest, VersionedNamesMergesAndTheMissingEntry) {
  AssetFileInfo icon("icon", 3, ".png");
  EXPECT_EQ(icon.GetVersionedResourceName(), "icon.3.png");
  // Lists every version below the current one, starting at 0: version 3 gives 0, 1 and 2. Version
  // 0 and negative versions have nothing older, so the list is empty.
  EXPECT_EQ(icon.GetOldVersionedResourceName(), (std::vector<std::string>{"icon.0.png", "icon.1.png", "icon.2.png"}));
  EXPECT_TRUE(AssetFileInfo("icon", 0, ".png").GetOldVersionedResourceName().empty());
  EXPECT_TRUE(AssetFileInfo("icon", -2, ".png").GetOldVersionedResourceName().empty());

  AssetFilesManifest m;
  m.AddManifestPart(AssetFilesManifest::Of({icon, AssetFileInfo("data", 1, ".json")}));
  EXPECT_TRUE(m.HasResource("data"));
  // "new" stands before the duplicate "icon", so it is already stored when the exception is
  // thrown; a failed merge is not rolled back.
  EXPECT_THROW(m.AddManifestPart(AssetFilesManifest::Of({AssetFileInfo("new", 0, ""), icon})), DuplicateKeyException);
  EXPECT_TRUE(m.HasResource("new")) << "entries before the duplicate stay";
  EXPECT_EQ(m.GetAssetByName("icon").version, 3);
  try {
    m.GetAssetByName("ghost");
    ADD_FAILURE();
  } catch (const AssetInFileManifestMissingException& e) {
    // The exception carries the requested name in a field, so a caller need not parse it out of
    // the message.
    EXPECT_EQ(e.resourceName, "ghost");
  }
}

}  // namespace
}  // namespace game::resources
