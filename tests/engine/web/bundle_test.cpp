/*
 * Covers the bundle format from both ends: packing a folder with BundleWriter, and reading the
 * bytes back as an AssetBundle from memory, from a file or through a background queue. A sample
 * folder feeds most of the tests, and its packed bytes also serve as the valid input that the
 * damage tests alter field by field. Bad structure is refused at load, while damaged asset data is
 * noticed only when that asset is read. Loaded bundles can also be found through static lookups,
 * so the tests unload the ones they keep using.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/text_assets.h"
#include "engine/image/texture2d.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::TempDir;

constexpr const char* kSceneText = "scene track_desert\nobject Road\nobject Sun\n";

/// A folder with one file of every kind, plus files the packer leaves out.
void FillSampleFolder(const TempDir& dir) {
  dir.Write("track_desert.scene", std::string(kSceneText));
  dir.Write("Textures/road.png", test::PatternPng(8, 4));
  // The explicit length of 18 keeps the zero byte in the middle, where a plain C string would end.
  // It counts 17 written characters and the literal's closing zero, and the packing test expects
  // exactly 18 bytes back.
  dir.Write("Audio/engine.ogg", std::string("OggS\x00\x02 fake audio", 18));
  // Starts with a UTF-8 byte order mark, which the loaded text asset must no longer contain.
  dir.Write("notes.txt", std::string("\xEF\xBB\xBFhello bundle"));
  dir.Write(".hidden.txt", std::string("never packed"));
  dir.Write("readme.md", std::string("not a known kind"));
}

// Packs the sample folder under the given bundle name. A failure is recorded but does not stop the
// function, because it has to return a value.
std::vector<std::uint8_t> SampleBundleBytes(const std::string& bundleName = "track_desert") {
  TempDir dir;
  FillSampleFolder(dir);
  BundleWriter writer(bundleName);
  FolderPackReport report;
  std::string error;
  EXPECT_TRUE(PackFolder(dir.path(), writer, report, error)) << error;
  return writer.ToBytes();
}

// Overwrites four bytes in place, lowest byte first: 1000 = 0x3E8 becomes E8 03 00 00. The range
// `at` to `at` + 3 must already exist, as nothing grows or checks the vector.
void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The same for eight bytes, used for the offsets and sizes.
void Put64(std::vector<std::uint8_t>& b, size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(AssetBundleTest, AFolderPacksIntoABundleThatReadsBack) {
  TempDir dir;
  FillSampleFolder(dir);
  BundleWriter writer("track_desert");
  FolderPackReport report;
  std::string error;
  ASSERT_TRUE(PackFolder(dir.path(), writer, report, error)) << error;
  // Names lose their extension and come in byte order, so capitals sort before small letters:
  // "Textures/road" stands ahead of "notes".
  const std::vector<std::pair<std::string, AssetKind>> expectedPacked = {
      {"Audio/engine", AssetKind::AudioClip},
      {"Textures/road", AssetKind::Texture},
      {"notes", AssetKind::Text},
      {"track_desert", AssetKind::SceneDescription},
  };
  EXPECT_EQ(report.packed, expectedPacked);
  // Left-out files do not fail the pack; they are listed with their full file names, extension
  // included.
  EXPECT_EQ(report.skipped, (std::vector<std::string>{".hidden.txt", "readme.md"}));

  const auto file = dir.path() / "out" / "track_desert.bundle";
  // Made after packing, so the output folder is not part of the input.
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(writer.WriteFile(file, error)) << error;
  auto bundle = AssetBundle::LoadFromFile(file, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->name(), "track_desert");
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Audio/engine", "Textures/road", "notes", "track_desert"}));
  EXPECT_EQ(bundle->GetAllSceneNames(), std::vector<std::string>{"track_desert"});

  // Full names and unique last segments both find an asset.
  for (const char* name : {"Textures/road", "road", "engine", "notes", "track_desert"}) EXPECT_TRUE(bundle->Contains(name)) << name;
  // A folder alone, a name with its extension, and a last segment under the wrong folder do not
  // match.
  for (const char* name : {"Textures", "road.png", "Textures/notes", ""}) EXPECT_FALSE(bundle->Contains(name)) << name;
  EXPECT_EQ(bundle->GetAssetKind("road"), AssetKind::Texture);

  auto texture = bundle->LoadAsset<Texture2D>("road");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 4);
  EXPECT_EQ(texture->name(), "Textures/road");
  // The first pixel of the pattern is found in row 3, the last of the 4 rows, so the texture's
  // rows run opposite to the pattern's.
  EXPECT_EQ(texture->GetPixel(0, 3), test::PatternPixels(8, 4)[0]);
  auto notes = bundle->LoadAsset<BundleTextAsset>("notes");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->text(), "hello bundle");
  auto clip = bundle->LoadAsset<AudioClipAsset>("Audio/engine");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->bytes().size(), 18u);
  EXPECT_EQ(bundle->GetSceneDescription("track_desert"), std::optional<std::string>(kSceneText));
  // The asset exists but is of the Text kind, so it has no scene description.
  EXPECT_EQ(bundle->GetSceneDescription("notes"), std::nullopt);

  LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset<Texture2D>("notes"));  // another kind
  EXPECT_FALSE(bundle->LoadAsset("missing"));
  // Exactly one error for the missing name, counted from where the capture began.
  EXPECT_EQ(log.Count("cannot load 'missing'", LogType::Error), 1);
  bundle->Unload(true);
}

TEST(AssetBundleTest, UnloadKeepsOrDestroysWhatWasLoaded) {
  // Both modes share one body. What must hold either way is checked as a constant, and what
  // depends on the mode is compared with destroyLoaded.
  for (bool destroyLoaded : {false, true}) {
    SCOPED_TRACE(destroyLoaded ? "Unload(true)" : "Unload(false)");
    auto bundle = AssetBundle::LoadFromMemory(SampleBundleBytes("unload_test"));
    ASSERT_TRUE(bundle);
    auto texture = bundle->LoadAsset<Texture2D>("road");
    auto scene = bundle->LoadAsset<SceneAsset>("track_desert");
    ASSERT_TRUE(texture && scene);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("road"), texture);  // the same object while it lives
    EXPECT_EQ(AssetBundle::FindSceneDescription("track_desert"), std::optional<std::string>(kSceneText));

    bundle->Unload(destroyLoaded);
    EXPECT_FALSE(bundle->loaded());
    EXPECT_EQ(texture->destroyed(), destroyLoaded);
    EXPECT_EQ(scene->destroyed(), destroyLoaded);
    // A destroyed asset gives up its content, so the pixels and the text read back empty; after
    // Unload(false) both are still there.
    EXPECT_EQ(texture->GetPixels32().empty(), destroyLoaded);
    EXPECT_EQ(scene->text().empty(), destroyLoaded);
    LogCapture log;
    // The bundle itself is closed in both modes, so it can load nothing more even where its old
    // assets live on.
    EXPECT_FALSE(bundle->LoadAsset("road"));
    EXPECT_TRUE(log.Contains("unloaded"));
    auto all = AssetBundle::GetAllLoadedAssetBundles();
    EXPECT_EQ(std::find(all.begin(), all.end(), bundle), all.end());
    // The scene asset may have survived, yet the lookup goes through loaded bundles and finds
    // nothing.
    EXPECT_EQ(AssetBundle::FindSceneDescription("track_desert"), std::nullopt);
  }
}

TEST(AssetBundleTest, LoadsRunOnTheQueueAndCompleteInItsPump) {
  TempDir dir;
  const auto file = dir.Write("b.bundle", SampleBundleBytes("async_test"));
  BackgroundQueue queue;
  auto create = AssetBundle::LoadFromFileAsync(file, queue);
  auto missing = AssetBundle::LoadFromFileAsync(dir.path() / "none.bundle", queue);
  // Waits for the worker to finish both jobs but does not deliver them; only Pump completes an
  // operation.
  ASSERT_TRUE(queue.WaitForWorker(std::chrono::seconds(10)));
  EXPECT_FALSE(create->isDone());  // finished on the worker, not yet handed over
  EXPECT_TRUE(create->keepWaiting());
  int callbacks = 0;
  // Set after the work is finished and still called, because completion happens in the Pump that
  // follows.
  create->SetOnComplete([&](WebOperation&) { ++callbacks; });
  // The failed load counts as well, since it also has to be delivered.
  EXPECT_EQ(queue.Pump(), 2);
  ASSERT_TRUE(create->succeeded()) << create->error();
  EXPECT_EQ(callbacks, 1);
  EXPECT_FLOAT_EQ(create->progress(), 1.0f);
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->succeeded());
  EXPECT_FALSE(missing->assetBundle());
  EXPECT_NE(missing->error().find("Failed to load the asset bundle"), std::string::npos);

  auto bundle = create->assetBundle();
  auto texture = bundle->LoadAssetAsync("road", queue);
  auto absent = bundle->LoadAssetAsync("nothing", queue);
  // The order in which the two loads finish is not assumed; the queue is pumped until both are
  // done.
  ASSERT_TRUE(test::PumpUntil([&] { queue.Pump(); }, [&] { return texture->isDone() && absent->isDone(); }));
  ASSERT_TRUE(texture->assetAs<Texture2D>());
  EXPECT_EQ(texture->assetAs<Texture2D>()->width(), 8);
  // Asking for another kind gives null instead of a wrong cast, though the load itself succeeded.
  EXPECT_FALSE(texture->assetAs<BundleTextAsset>());
  EXPECT_FALSE(absent->asset());
  EXPECT_NE(absent->error().find("no asset named 'nothing'"), std::string::npos);
  bundle->Unload(true);
}

TEST(AssetBundleTest, EveryTruncationAndDamagedFieldIsRejected) {
  const std::vector<std::uint8_t> good = SampleBundleBytes("t");
  // The untouched bytes must load, or the rejections below would prove nothing.
  ASSERT_TRUE(AssetBundle::LoadFromMemory(good));
  // Data sizes of the last entries make every cut inside the index or data fail too.
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error;
    // Each prefix from 0 bytes up to one byte short of the whole is tried, and each must give an
    // error text too.
    EXPECT_FALSE(AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), &error))
        << "prefix " << n;
    EXPECT_FALSE(error.empty());
  }
  // Byte 41 is where the first index entry starts. Within an entry the cases below use the kind at
  // +0, the name length at +2, the data offset at +8 and the data size at +16; the name follows at
  // +24.
  const size_t index = 40 + 1;  // header + bundle name "t"
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
  };
  // Header fields by offset: version 8, entry count 12, index offset 16, index size 24, bundle
  // name length 32, reserved 36. The huge values aim at overflow: an index offset of 2^64 - 5 plus
  // the index size would wrap to a small number and pass a simple sum check. Of the two entry
  // counts, 1 << 20 breaks the upper limit, while 1000 is within it but does not fit the index
  // size. An index size of 30 is too short for four entries of at least 24 bytes each.
  const std::vector<Case> cases = {
      {"magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
      {"version", [](auto& b) { Put32(b, 8, 2); }, "version 2"},
      {"entry count too large", [](auto& b) { Put32(b, 12, 1u << 20); }, "too many entries"},
      {"entry count beyond index", [](auto& b) { Put32(b, 12, 1000); }, "index size"},
      {"index offset past the end", [](auto& b) { Put64(b, 16, ~0ull - 4); }, "outside the file"},
      {"index overlapping the name", [](auto& b) { Put64(b, 16, 40); }, "outside the file"},
      {"bundle name too long", [](auto& b) { Put32(b, 32, 5000); }, "name too long"},
      {"reserved header field", [](auto& b) { Put32(b, 36, 1); }, "reserved"},
      {"unknown kind", [index](auto& b) { b[index] = 9; }, "unknown kind"},
      {"zero name length", [index](auto& b) { b[index + 2] = 0; b[index + 3] = 0; }, "name length"},
      {"data offset past the end", [index](auto& b) { Put64(b, index + 8, 1ull << 40); }, "outside the data area"},
      {"data size overflowing", [index](auto& b) { Put64(b, index + 16, ~0ull); }, "outside the data area"},
      {"data inside the index", [index](auto& b) { Put64(b, index + 8, 0); }, "outside the data area"},
      {"index shorter than its entries", [](auto& b) { Put64(b, 24, 30); }, "index size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy each time, so that only one field is wrong and the expected reason can be told
    // apart from the others.
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }

  // Damaged data is caught by the entry checksum when the asset is read.
  std::vector<std::uint8_t> bytes = good;
  // XOR with 0xFF flips all the bits, so the byte is sure to change whatever it was.
  bytes.back() ^= 0xFF;  // the last entry's data: "track_desert"
  auto bundle = AssetBundle::LoadFromMemory(bytes);
  ASSERT_TRUE(bundle);
  LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("track_desert"));
  EXPECT_TRUE(log.Contains("checksum mismatch"));
  // Checksums are kept per entry, so one damaged asset leaves the others readable.
  EXPECT_TRUE(bundle->LoadAsset("notes"));
  bundle->Unload(true);
}

TEST(AssetBundleTest, WriterAndPackerRefuseAmbiguousNames) {
  BundleWriter writer("w");
  std::string error;
  EXPECT_TRUE(writer.Add("a", AssetKind::Text, {}, error));
  EXPECT_FALSE(writer.Add("a", AssetKind::Text, {}, error));
  EXPECT_NE(error.find("duplicate"), std::string::npos);
  EXPECT_FALSE(writer.Add("", AssetKind::Text, {}, error));
  EXPECT_FALSE(writer.Add(std::string("a\0b", 3), AssetKind::Text, {}, error));
  EXPECT_FALSE(writer.Add(std::string(2000, 'n'), AssetKind::Text, {}, error));
  // Only the first "a" counts; the refused calls have added nothing.
  EXPECT_EQ(writer.entryCount(), 1u);

  TempDir dir;
  dir.Write("icon.png", test::PatternPng(2, 2));
  // Both files lose their extension and would become "icon", so the packer has to stop instead of
  // choosing one.
  dir.Write("icon.txt", std::string("same name"));
  BundleWriter packer("p");
  FolderPackReport report;
  EXPECT_FALSE(PackFolder(dir.path(), packer, report, error));
  EXPECT_NE(error.find("both give the asset name 'icon'"), std::string::npos) << error;
  EXPECT_FALSE(PackFolder(dir.path() / "missing", packer, report, error));

  // The extension is matched without regard to case.
  EXPECT_EQ(AssetKindForExtension(".PNG"), AssetKind::Texture);
  EXPECT_EQ(AssetKindForExtension(".kvscene"), AssetKind::SceneDescription);
  EXPECT_EQ(AssetKindForExtension(".wav"), AssetKind::AudioClip);
  EXPECT_EQ(AssetKindForExtension(".bytes"), AssetKind::Text);
  EXPECT_EQ(AssetKindForExtension(".exe"), std::nullopt);
}

TEST(AssetBundleTest, NamesThatCouldLeaveAFolderAreRefusedByWriterAndReader) {
  const std::vector<std::string> bad = {
      "../../../etc/passwd", "/etc/passwd", "Textures\\road", "a/../../b", "..", "a/..", std::string("a\0b", 3),
  };
  for (const std::string& name : bad) {
    // PrintToString shows the zero byte in the last name, which a plain C string would cut off.
    SCOPED_TRACE(testing::PrintToString(name));
    BundleWriter writer("t");
    std::string error;
    EXPECT_FALSE(writer.Add(name, AssetKind::Text, {}, error));
    // A bundle from elsewhere: written with a harmless name of the same length, then altered.
    BundleWriter honest("t");
    // The equal length matters: the name length, index size and data offset stay valid, so the
    // reader can object only to the name itself.
    ASSERT_TRUE(honest.Add(std::string(name.size(), 'n'), AssetKind::Text, {'x'}, error)) << error;
    std::vector<std::uint8_t> bytes = honest.ToBytes();
    // The name starts at byte 40 + 1 + 24 = 65.
    std::copy(name.begin(), name.end(), bytes.begin() + 40 + 1 + 24);  // header, "t", fixed entry fields
    // Removes the message left by the refused Add, so the check below sees only what the reader
    // reports.
    error.clear();
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes, &error));
    EXPECT_NE(error.find("name"), std::string::npos) << error;
  }
  // Dots are fine as part of a longer segment; it is a segment of exactly ".." that is refused.
  for (const char* fine : {"a..b/c", "Textures/road", "..a"}) {
    BundleWriter writer("t");
    std::string error;
    EXPECT_TRUE(writer.Add(fine, AssetKind::Text, {}, error)) << fine;
    EXPECT_TRUE(AssetBundle::LoadFromMemory(writer.ToBytes())) << fine;
  }
}

TEST(AssetBundleTest, ThePackerFollowsOnlyLinksThatStayInsideTheFolder) {
  namespace fs = std::filesystem;
  TempDir outside;
  const fs::path secret = outside.Write("secret.txt", std::string("not for the bundle"));
  TempDir dir;
  const fs::path real = dir.Write("Texts/real.txt", std::string("inside"));
  fs::create_symlink(real, dir.path() / "inside.txt");
  // A relative target is resolved from the folder the link lies in.
  fs::create_symlink("Texts/real.txt", dir.path() / "relative.txt");
  fs::create_symlink(secret, dir.path() / "escape.txt");
  // With the two temporary folders side by side, this climbs out of one and into the other by a
  // relative path.
  fs::create_symlink("../" + outside.path().filename().string() + "/secret.txt", dir.path() / "climb.txt");
  // A link to a whole folder: it is refused as one item, and the files behind it are not visited.
  fs::create_symlink(outside.path(), dir.path() / "Outside");
  // The target is never created, so the packer cannot tell where it leads and refuses the link.
  fs::create_symlink(dir.path() / "gone.txt", dir.path() / "dangling.txt");

  BundleWriter writer("links");
  FolderPackReport report;
  std::string error;
  // Refused links are reported but do not make the pack fail.
  ASSERT_TRUE(PackFolder(dir.path(), writer, report, error)) << error;
  // A followed link is packed under its own name, so the same content appears three times here.
  const std::vector<std::pair<std::string, AssetKind>> packed = {
      {"Texts/real", AssetKind::Text}, {"inside", AssetKind::Text}, {"relative", AssetKind::Text}};
  EXPECT_EQ(report.packed, packed);
  // Sorted in a copy, so the test does not depend on the order in which the packer met the links.
  std::vector<std::string> refused = report.refusedLinks;
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"Outside", "climb.txt", "dangling.txt", "escape.txt"}));
  auto bundle = AssetBundle::LoadFromMemory(writer.ToBytes());
  ASSERT_TRUE(bundle);
  auto text = bundle->LoadAsset<BundleTextAsset>("inside");
  ASSERT_TRUE(text);
  // The bundle holds the text of the link's target, not the path stored in the link.
  EXPECT_EQ(text->text(), "inside");
  bundle->Unload(true);
}

}  // namespace
}  // namespace eng
