// The disk file cache with its index and locks, the byte serializer, the anti-cache resolver and
// the JSON token helpers, each in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/files.h"
#include "game/content/resources/anti_cache_url_resolver.h"
#include "game/content/resources/engine_json_serializer.h"
#include "game/content/resources/file_caching.h"
#include "game/content/resources/jtoken_extensions.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"
#include "tests/engine/web/web_test_support.h"

namespace game::resources {
namespace {

using Bytes = FileCaching::Bytes;
using LockReason = FileLocksManager::LockReason;

Bytes B(const std::string& s) { return std::make_shared<std::vector<std::uint8_t>>(s.begin(), s.end()); }
// Dereferences the pointer, so b must not be null.
std::string S(const Bytes& b) { return std::string(b->begin(), b->end()); }
std::string ReadFile(const std::filesystem::path& p) { return eng::Files::ReadText(p.string()).value(); }

// E is named by the caller and F is deduced. The catch for E comes first because it may itself
// derive from std::exception. A different exception type gives a prefixed text, so comparing with
// the expected message fails and still shows what was thrown.
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong exception: ") + e.what();
  }
  // A fixed text rather than an empty string, so a call that did not throw can't be mistaken for
  // an exception with an empty message. The lock table below compares against it.
  return "no exception";
}

class FileCache : public ::testing::Test {
 protected:
  // Must stay above folder, whose initializer calls dir.path(); members are initialized in the
  // order of declaration.
  eng::test::TempDir dir;
  std::string folder = (dir.path() / "cache").string();
  // A default-constructed owner, passed wherever the cache asks for one. These tests do not depend
  // on who owns an entry.
  WeakObject none;
};

TEST_F(FileCache, AddGetIndexAndRestartKeepTheFilesAndTheirHashes) {
  {
    // The inner block destroys this cache before the folder is read directly and opened by a
    // second instance, so what follows depends only on what is on disk.
    FileCaching cache(folder);
    EXPECT_TRUE(cache.GetAllResorceNames().empty()) << "a folder without an index starts empty";
    cache.Add(none, "mask://icon.1.png", B("one"));
    cache.Add(none, "mask://icon.1.png", B("two"));
    cache.Add(none, "other", B("x"));
    EXPECT_EQ(cache.GetAllResorceNames(), (std::vector<std::string>{"mask://icon.1.png", "other"}))
        << "adding a key twice leaves one entry, moved to the end";
    EXPECT_EQ(S(cache.Get(none, "mask://icon.1.png")), "two");
    EXPECT_EQ(FileCaching::CalculateMd5(*B("two")), "b8a9f715dbb64fd5c56e7783c6820a61");
  }
  const std::string index = ReadFile(std::filesystem::path(folder) / "cacheinfo.txt");
  // The first key carries the hash of "two", its latest content, and the entries stand in the same
  // order as the names in memory.
  EXPECT_EQ(index,
            "{\"Files\":[{\"Key\":\"mask://icon.1.png\",\"Hash\":\"b8a9f715dbb64fd5c56e7783c6820a61\"},"
            "{\"Key\":\"other\",\"Hash\":\"9dd4e461268c8034f5c8564e155c67a6\"}]}");
  // The colon and both slashes each become an underscore, which gives the three in a row, while
  // dots are kept.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "mask___icon.1.png"));

  // A new instance on the same folder takes keys and order from the index file alone.
  FileCaching again(folder);
  EXPECT_EQ(again.CachedKeys(), (std::vector<std::string>{"mask://icon.1.png", "other"}));
  EXPECT_EQ(S(again.Get(none, "other")), "x");
}

TEST_F(FileCache, ReadFailuresHaveTheirTextsAndLeaveNoLockBehind) {
  FileCaching cache(folder);
  cache.Add(none, "k", B("original"));
  const std::string path = folder + "/k";
  // Written past the cache, so the index still holds the hash of "original" while the file now has
  // different content.
  ASSERT_TRUE(eng::Files::WriteText(path, "edited"));
  EXPECT_EQ(MessageOf<InvalidHashException>([&] { cache.Get(none, "k"); }),
            "Cached key k with path " + path + " hash " + FileCaching::CalculateMd5(*B("original")) +
                " is not equals hash from disk " + FileCaching::CalculateMd5(*B("edited")) +
                ". Please remove or override file!");
  EXPECT_EQ(MessageOf<CachedFileNotFoundException>([&] { cache.Get(none, "unknown"); }),
            "Not found cached resource with key unknown");
  // The key stays in the index after its file is gone. That is a read failure and not the "not
  // found" error of a key that was never added.
  ASSERT_TRUE(eng::Files::Delete(path));
  EXPECT_EQ(MessageOf<FileCachingException>([&] { cache.Get(none, "k"); }),
            "Exception while reading a key k with path " + path);
  // Checks both failing paths: a read lock left behind would make a later Add of the same key
  // throw.
  for (const char* key : {"k", "unknown"}) EXPECT_EQ(cache.fileLocksManager().GetLockReason(key), LockReason::None);

  // A damaged index fails the next start with the serializer's error.
  ASSERT_TRUE(eng::Files::WriteText(folder + "/cacheinfo.txt", "{\"Files\":[{\"Key\":"));
  // The constructor itself reads the index, so the object is created inside the callable for the
  // exception to be caught.
  EXPECT_NE(MessageOf<SerializationException>([&] { FileCaching broken(folder); }).find("Failed to deserialize "),
            std::string::npos);
}

TEST_F(FileCache, KeysThatDifferOnlyInForbiddenCharactersShareOneFileAndFolderNamesAreRefused) {
  FileCaching cache(folder);
  cache.Add(none, "a/b", B("first"));
  cache.Add(none, "a_b", B("second"));
  EXPECT_EQ(cache.PathFor("a/b"), cache.PathFor("a_b"));
  // The hash is stored per key but the file is shared: the entry for "a/b" still expects the hash
  // of "first" and finds "second" on disk.
  EXPECT_THROW(cache.Get(none, "a/b"), InvalidHashException) << "the second write replaced the shared file";
  EXPECT_EQ(S(cache.Get(none, "a_b")), "second");

  // The first three would name the folder itself, the folder again, or its parent, and are
  // refused. The two slashes count as forbidden characters, so they turn into an ordinary file
  // name.
  for (const char* key : {"", ".", "..", "/", "\\"}) {
    SCOPED_TRACE(key);
    if (std::string(key) == "/" || std::string(key) == "\\") {
      EXPECT_NO_THROW(cache.Add(none, key, B("fine"))) << "cleaned to \"_\"";
      continue;
    }
    EXPECT_THROW(cache.Add(none, key, B("x")), FileCachingException);
    EXPECT_THROW(cache.Get(none, key), FileCachingException);
    // The refused Add left neither an entry nor, as the next check shows, a lock.
    EXPECT_FALSE(cache.Contains(key));
    EXPECT_EQ(cache.fileLocksManager().GetLockReason(key), LockReason::None);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folder itself is untouched";
}

TEST_F(FileCache, ReleasesSkipLockedKeysAndWriteTheIndex) {
  FileCaching cache(folder);
  for (const char* k : {"a", "b", "c"}) cache.Add(none, k, B(k));
  FileLocksManager& locks = cache.fileLocksManager();
  locks.AddManualLock("a");
  // Locking twice raises no error, and the single removal below is enough to clear it.
  locks.AddManualLock("a");
  // An empty result means nothing was released. A locked key and an unknown key are both skipped
  // this way, without an exception.
  EXPECT_TRUE(cache.ForceReleaseResource("a").empty());
  EXPECT_TRUE(cache.ReleaseResource(none, "missing").empty());
  locks.RemoveManualLock("a");
  EXPECT_EQ(locks.GetLockReason("a"), LockReason::None) << "a flag, not a count";
  auto released = cache.ForceReleaseResource("a");
  // Has to stop the test on failure, because released["a"] below would insert a default entry if
  // the key were missing.
  ASSERT_EQ(released.size(), 1u);
  EXPECT_FALSE(released["a"]);
  EXPECT_FALSE(std::filesystem::exists(folder + "/a"));

  // "a" is already gone and "b" is locked, so releasing everything can only take "c".
  locks.AddReadLock("b");
  released = cache.ReleaseAllResources();
  EXPECT_EQ(released.size(), 1u);
  EXPECT_TRUE(released.count("c"));
  EXPECT_EQ(cache.GetAllResorceNames(), std::vector<std::string>{"b"});
  locks.RemoveReadLock("b");
  // The result lists only what was really released, so the unknown "zz" adds nothing and the size
  // is 1.
  EXPECT_EQ(cache.ForceReleaseResources({"b", "zz"}).size(), 1u);
  EXPECT_EQ(FileCaching(folder).GetAllResorceNames().size(), 0u) << "the index on disk follows";
  // The cache is already empty at this point, so both calls have nothing to report.
  EXPECT_TRUE(cache.ReleaseAllOwnerResources(none).empty());
  EXPECT_TRUE(cache.ReleaseUnusedResources().empty());

  // The asynchronous forms are not offered.
  EXPECT_THROW(cache.GetAsync(none, "b"), NotImplementedException);
  EXPECT_THROW(cache.AddAsync(none, "b", B("b")), NotImplementedException);
}

TEST(FileLocks, ConflictsAndTheirMessages) {
  struct Case {
    std::vector<LockReason> held;
    const char* add;
    // An empty text marks a case in which the lock is expected to be granted.
    const char* message;
  };
  const Case cases[] = {
      {{LockReason::Read}, "read", "Cannot add lock Read more than once"},
      {{LockReason::Write}, "read", "Cannot add lock Read while there lock Write exist"},
      {{LockReason::Write}, "write", "Cannot add lock Write more than once"},
      {{LockReason::Read, LockReason::ManualLock}, "write", "Cannot add lock Write while there lock Read exist"},
      {{LockReason::ManualLock}, "write", "Cannot add lock Write while there lock ManualLock exist"},
      {{}, "remove-read", "Cannot remove lock Read because this lock was not set"},
      {{LockReason::Read}, "remove-write", "Cannot remove lock Write because this lock was not set"},
      {{LockReason::ManualLock}, "read", ""},
  };
  // Every case gets its own manager, so locks held in one row can't affect the next. The held
  // locks are added in the listed order before the call under test.
  for (const Case& c : cases) {
    FileLocksManager m;
    for (LockReason r : c.held) {
      if (r == LockReason::Read) m.AddReadLock("k");
      if (r == LockReason::Write) m.AddWriteLock("k");
      if (r == LockReason::ManualLock) m.AddManualLock("k");
    }
    const std::string add = c.add;
    std::string got = MessageOf<FileLocksManagerException>([&] {
      if (add == "read") m.AddReadLock("k");
      if (add == "write") m.AddWriteLock("k");
      if (add == "remove-read") m.RemoveReadLock("k");
      if (add == "remove-write") m.RemoveWriteLock("k");
    });
    // Tests the first character of the message: for an empty one the expected result is the text
    // that MessageOf returns when nothing was thrown.
    EXPECT_EQ(got, *c.message ? c.message : "no exception") << add;
  }
  FileLocksManager m;
  m.AddReadLock("k");
  m.RemoveReadLock("k");
  EXPECT_FALSE(m.HasAnyLock("k"));
  // Granted only because the read lock was removed above; a read lock still held would make this
  // throw.
  m.AddWriteLock("k");
  EXPECT_TRUE(m.HasLock("k", LockReason(3)));
  EXPECT_FALSE(m.HasLock("k", LockReason::Read));
}

TEST(FileCacheAdd, AWriteLockConflictWritesNothing) {
  eng::test::TempDir dir;
  FileCaching cache((dir.path() / "c").string());
  // Taken before the Add, which needs the write lock for the same key and so fails before it
  // touches the disk or the index.
  cache.fileLocksManager().AddManualLock("k");
  EXPECT_THROW(cache.Add(WeakObject(), "k", B("x")), FileLocksManagerException);
  EXPECT_FALSE(cache.Contains("k"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c" / "k"));
  // The failed Add must not clear a lock it did not set, or the manual lock would be lost through
  // someone else's error.
  EXPECT_EQ(cache.fileLocksManager().GetLockReason("k"), LockReason::ManualLock) << "its own lock only";
}

struct Rec {
  std::string name;
  int count = 0;
  // Lists the members once for any visitor type, so the same list serves writing and reading. The
  // order of the calls is the order of the keys in the output, name before count.
  template <class V>
  static void Fields(V& v) {
    v("name", &Rec::name);
    v("count", &Rec::count);
  }
};

TEST(Serializer, RoundTripPrettyAndFailureTexts) {
  EngineJsonSerializer compact(nullptr, false), pretty(nullptr, true);
  Rec r{"a", 3};
  const auto bytes = compact.Serialize(r);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{\"name\":\"a\",\"count\":3}");
  const auto indented = pretty.Serialize(r);
  EXPECT_NE(std::string(indented.begin(), indented.end()).find("\n"), std::string::npos);
  // The indented bytes are read by the compact serializer: the setting affects only writing.
  EXPECT_EQ(compact.Deserialize<Rec>(indented)->count, 3);
  EXPECT_EQ(compact.settings().Encoding, "utf-8");

  // An empty pointer is refused with an error instead of being written as a JSON null.
  EXPECT_EQ(MessageOf<SerializationException>([&] { compact.Serialize(std::shared_ptr<Rec>()); }),
            "Object to serialize is NULL");
  // Well-formed JSON with a string where Rec has an int, so the failure comes from filling the
  // object and not from parsing.
  const std::string bad = "{\"count\":\"many\"}";
  const std::vector<std::uint8_t> badBytes(bad.begin(), bad.end());
  try {
    compact.Deserialize<Rec>(badBytes);
    ADD_FAILURE();
  } catch (const SerializationException& e) {
    // rfind with start position 0 matches only at the beginning, so this is a prefix test. The
    // type name that follows in the message is left unchecked.
    EXPECT_EQ(std::string(e.what()).rfind("Failed to deserialize " + bad + " to object of type ", 0), 0u);
    EXPECT_TRUE(e.InnerException);
  }
}

TEST(AntiCache, ResolveForms) {
  DefaultAntiCacheUrlResolver r;
  EXPECT_EQ(r.ResolveURL("https://h/a", ""), "https://h/a") << "no default yet";
  r.UpdateDefault("?v=1");
  r.AddOrUpdateKeys({{"a", "?a=1"}, {"b", "?b=1"}});
  // Replaces the value that the list above gave to "a" and leaves "b" as it was.
  r.AddOrUpdateKey("a", "?a=2");
  // An empty key selects the default suffix, even though named keys exist by now.
  EXPECT_EQ(r.ResolveURL("https://h/a", ""), "https://h/a?v=1");
  EXPECT_EQ(r.ResolveURL("https://h/a", "a"), "https://h/a?a=2");
  EXPECT_EQ(r.ResolveURL("https://h/b", "b"), "https://h/b?b=1");
  // A key that is given but not registered throws; it does not fall back to the default.
  EXPECT_EQ(MessageOf<AnticacheNotFoundException>([&] { r.ResolveURL("https://h/c", "c"); }),
            "URI:https://h/c ResorceKey:c");
}

TEST(TokenHelpers, NullEmptyPathsAndDefaults) {
  auto doc = eng::JsonDocument::Parse(
      R"({"arr":[],"obj":{},"s":"","zero":0,"nil":null,"a":{"b":[{"c":7},{"c":"x"}]},"t":"text"})");
  ASSERT_TRUE(doc);
  const JToken root = doc->root();
  struct Case {
    const char* path;
    bool isNull, isNullOrEmpty;
  };
  // Empty containers and the empty string count as empty but not as null, and the number 0 is
  // neither. A missing name and an index past the end, such as a.b[9] in a list of two, give a
  // null token just like an explicit null.
  for (const Case& c : {Case{"arr", false, true}, Case{"obj", false, true}, Case{"s", false, true},
                        Case{"zero", false, false}, Case{"nil", true, true}, Case{"missing", true, true},
                        Case{"a.b[0].c", false, false}, Case{"a.b[9]", true, true}, Case{"t", false, false}}) {
    SCOPED_TRACE(c.path);
    const JToken t = JTokenExtensions::SelectToken(root, c.path);
    EXPECT_EQ(JTokenExtensions::IsNull(t), c.isNull);
    EXPECT_EQ(JTokenExtensions::IsNullOrEmpty(t), c.isNullOrEmpty);
    // Follows IsNull and not IsNullOrEmpty: an empty array, object or string still yields a value.
    EXPECT_EQ(bool(JTokenExtensions::ValueOrNull(t)), !c.isNull);
  }
  EXPECT_EQ(JTokenExtensions::ValueOrDefault<int>(root, "a.b[0].c", -1), 7);
  EXPECT_EQ(JTokenExtensions::ValueOrDefault<int>(root, "nil", -1), -1);
  EXPECT_EQ(JTokenExtensions::ValueOrDefault<std::string>(root, "t", ""), "text");
  // The default stands in only for a null or missing token. A value of the wrong type, here the
  // string "x" read as int, throws instead of returning 0.
  EXPECT_THROW(JTokenExtensions::ValueOrDefault<int>(root, "a.b[1].c", 0), std::invalid_argument);
  EXPECT_TRUE(JTokenExtensions::IsNullOrEmpty(JToken()));
}

}  // namespace
}  // namespace game::resources
