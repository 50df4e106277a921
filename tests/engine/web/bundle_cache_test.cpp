/*
 * Tests the on-disk cache of asset bundles: how a bundle name becomes a file name, which version
 * is kept, and what happens when the folder cannot be used. Each test works in its own temporary
 * folder and looks at the result both through the cache's queries and directly on disk. The cache
 * keeps one version for each name, and storing another replaces it whatever their order.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/web/bundle_cache.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::TempDir;

TEST(AssetBundleCacheTest, FileNamesStayInsideTheFolderAndApart) {
  const std::vector<std::string> names = {
      "track_desert", "../../etc/passwd", "a/b", "a_b", "a\\b", "..", ".", "", "C:\\x", "name with spaces",
      std::string(300, 'z'), std::string(300, 'z') + "1", "трек", std::string("nul\0inside", 10)};
  std::set<std::string> stems;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string stem = AssetBundleCache::FileStemFor(name);
    // At most 65 characters, so both 300-character names have to be shortened and must still
    // differ from each other.
    EXPECT_LE(stem.size(), 48u + 1 + 16);
    EXPECT_EQ(stem.find('/'), std::string::npos);
    EXPECT_EQ(stem.find('\\'), std::string::npos);
    // Without dots a stem can be neither "." nor "..", and it carries no extension of its own.
    EXPECT_EQ(stem.find('.'), std::string::npos);
    EXPECT_EQ(stem.find('\0'), std::string::npos);
    // Names such as "a/b", "a_b" and "a\\b" could fall together once separators are replaced; the
    // set would then end up smaller than the list.
    stems.insert(stem);
  }
  EXPECT_EQ(stems.size(), names.size()) << "two names share a cache file";
  EXPECT_EQ(AssetBundleCache::FileStemFor("track_desert").substr(0, 13), "track_desert-");

  TempDir dir;
  AssetBundleCache cache(dir.path() / "bundles");
  // weakly_canonical accepts files that do not exist yet, as nothing has been stored here. Both
  // sides are resolved the same way, so a linked temporary folder does not upset the comparison.
  const auto inside = std::filesystem::weakly_canonical(cache.folder());
  for (const std::string& name : names)
    EXPECT_EQ(std::filesystem::weakly_canonical(cache.PathFor(name, 3)).parent_path(), inside) << name;
}

TEST(AssetBundleCacheTest, OneVersionPerNameAndANewVersionReplacesTheOld) {
  TempDir dir;
  AssetBundleCache cache(dir.path() / "bundles");
  ASSERT_TRUE(cache.ready());
  std::string error;
  EXPECT_EQ(cache.CachedVersion("music_01"), std::nullopt);
  ASSERT_TRUE(cache.Store("music_01", 1, test::ToBytes("v1"), error)) << error;
  ASSERT_TRUE(cache.Store("track_a", 7, test::ToBytes("a7"), error)) << error;
  EXPECT_TRUE(cache.IsCached("music_01", 1));
  EXPECT_FALSE(cache.IsCached("music_01", 2));
  EXPECT_EQ(cache.CachedVersion("music_01"), 1);

  ASSERT_TRUE(cache.Store("music_01", 2, test::ToBytes("v2"), error)) << error;
  EXPECT_FALSE(cache.IsCached("music_01", 1));
  EXPECT_TRUE(cache.IsCached("music_01", 2));
  EXPECT_EQ(cache.CachedVersion("music_01"), 2);
  // An older version stored later replaces a newer one too: the cache holds what was last fetched.
  ASSERT_TRUE(cache.Store("music_01", 1, test::ToBytes("v1 again"), error));
  EXPECT_EQ(cache.CachedVersion("music_01"), 1);
  EXPECT_EQ(cache.CachedVersion("track_a"), 7);
  // Negative versions are refused, and the call reports it by returning false.
  EXPECT_FALSE(cache.Store("music_01", -1, test::ToBytes("x"), error));

  // Files of other programs in the folder are left alone.
  dir.Write("bundles/keep.me", std::string("foreign"));
  // Removing one name leaves the others; ClearAll then takes the rest.
  EXPECT_TRUE(cache.Remove("track_a"));
  EXPECT_EQ(cache.CachedVersion("track_a"), std::nullopt);
  EXPECT_TRUE(cache.ClearAll());
  EXPECT_EQ(cache.CachedVersion("music_01"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "bundles/keep.me"));
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(cache.folder())) ++files;
  // Only keep.me is left, so storing and clearing leave no helper files behind.
  EXPECT_EQ(files, 1u);

  // A new cache over the same folder sees what an earlier one stored.
  ASSERT_TRUE(cache.Store("music_02", 4, test::ToBytes("x"), error));
  // The first cache object is still alive, so the second can know of version 4 only from the
  // folder.
  AssetBundleCache again(dir.path() / "bundles");
  EXPECT_EQ(again.CachedVersion("music_02"), 4);
}

TEST(AssetBundleCacheTest, AFolderThatCannotBeMadeIsNotReady) {
  TempDir dir;
  // The parent of the wanted folder is a regular file, so creating the folder must fail.
  dir.Write("occupied", std::string("a file where the folder should be"));
  // Has to exist before the cache, whose constructor writes the message.
  LogCapture log;
  AssetBundleCache cache(dir.path() / "occupied" / "bundles");
  EXPECT_FALSE(cache.ready());
  EXPECT_TRUE(log.Contains("Asset bundle cache: cannot use the folder"));
  std::string error;
  // A cache that is not ready still accepts calls: storing fails and lookups find nothing.
  EXPECT_FALSE(cache.Store("x", 1, test::ToBytes("x"), error));
  EXPECT_FALSE(cache.IsCached("x", 1));
}

}  // namespace
}  // namespace eng
