// Data folders, whole-file operations and built-in resources.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "tests/engine/data/temp_dir.h"

namespace {

using datatest::TempDir;
using eng::Files;
using eng::Resources;
using eng::Services;

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  // Copies the value, since the text getenv returns may change with a later setenv. The flag tells
  // an unset variable from one set to nothing, so the destructor can unset it again.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (had_) old_ = v;
  }
  ~EnvGuard() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Kept as a bare pointer and read again in the destructor, so the name must outlive the guard;
  // the tests pass literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(Files, PersistentFolderOverridesAndDefaults) {
  TempDir tmp;
  // The guards are made before the first change, and their destructors also run when an ASSERT
  // leaves the test early.
  EnvGuard g1("KV_PERSISTENT_DIR"), g2("XDG_DATA_HOME"), g3("HOME");
  Files::SetPersistentDataPath("");

  ::unsetenv("KV_PERSISTENT_DIR");
  ::setenv("XDG_DATA_HOME", (tmp / "xdg").c_str(), 1);
  // The folder is worked out again on each call, so a changed environment shows at once. Asking
  // for it also creates it, as the next check shows.
  EXPECT_EQ(Files::persistentDataPath(), tmp / "xdg/korvessa");
  EXPECT_TRUE(Files::DirectoryExists(tmp / "xdg/korvessa"));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "xdg/korvessa").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds. 0700 means
  // access for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", (tmp / "home").c_str(), 1);
  EXPECT_EQ(Files::persistentDataPath(), tmp / "home/.local/share/korvessa");

  ::setenv("KV_PERSISTENT_DIR", (tmp / "env/").c_str(), 1);
  // The variable wins over HOME, which is still set, and the trailing slash is dropped.
  EXPECT_EQ(Files::persistentDataPath(), tmp / "env");

  Files::SetPersistentDataPath(tmp / "set");
  // A path set in code wins over the variable, which is still set.
  EXPECT_EQ(Files::persistentDataPath(), tmp / "set");
  Files::SetPersistentDataPath("");
}

TEST(Files, ApplicationDataFolderComesFromTheTestEnvironment) {
  // ctest gives the tests KV_ASSETS_DIR; the folder is the repository's assets/.
  const char* env = std::getenv("KV_ASSETS_DIR");
  // Without the variable, as when the program is run by hand, this check is skipped.
  if (env) {
    EXPECT_EQ(Files::dataPath(), std::string(env));
  }
  TempDir tmp;
  Files::SetDataPath(tmp.path());
  EXPECT_EQ(Files::dataPath(), tmp.path());
  Files::SetDataPath("");
}

TEST(Files, WholeFileOperations) {
  TempDir tmp;
  ASSERT_TRUE(Files::CreateDirectory(tmp / "a/b/c"));
  EXPECT_TRUE(Files::DirectoryExists(tmp / "a/b/c"));
  EXPECT_TRUE(Files::CreateDirectory(tmp / "a/b/c"));  // already there

  // Starts with a three-byte UTF-8 byte order mark and has a letter outside ASCII, so text reading
  // and byte reading give different sizes.
  const std::string text = "\xEF\xBB\xBFline 1\nİstanbul\n";
  ASSERT_TRUE(Files::WriteText(tmp / "a/t.txt", text));
  EXPECT_TRUE(Files::Exists(tmp / "a/t.txt"));
  EXPECT_FALSE(Files::Exists(tmp / "a"));  // a folder is not a file
  EXPECT_EQ(Files::ReadText(tmp / "a/t.txt").ValueOr("?"), "line 1\nİstanbul\n");  // BOM dropped
  auto bytes = Files::ReadBytes(tmp / "a/t.txt");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), text.size());  // bytes are kept as they are

  // A file longer than the cap is an error; the caller does not get the first 4 bytes as if they
  // were the whole file.
  auto capped = Files::ReadBytes(tmp / "a/t.txt", 4);
  ASSERT_FALSE(capped.ok());
  EXPECT_NE(capped.error().find("read cap"), std::string::npos);

  auto missing = Files::ReadText(tmp / "nope.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("nope.txt"), std::string::npos);

  EXPECT_TRUE(Files::Delete(tmp / "a/t.txt"));
  EXPECT_FALSE(Files::Exists(tmp / "a/t.txt"));
  EXPECT_TRUE(Files::Delete(tmp / "a/t.txt"));  // missing is fine
  // A write does not create missing parent folders; that is left to CreateDirectory.
  EXPECT_FALSE(Files::WriteText(tmp / "no/such/dir/x.txt", "x"));

  // The folder still holds b/c, so the delete has to work through the whole tree.
  ASSERT_TRUE(Files::DeleteDirectory(tmp / "a"));
  EXPECT_FALSE(Files::DirectoryExists(tmp / "a"));
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  TempDir tmp;
  const std::string path = tmp / "cacheDict.json";
  ASSERT_TRUE(Files::WriteTextAtomic(path, std::string(100000, 'a')));
  ASSERT_TRUE(::chmod(path.c_str(), 0640) == 0);
  // The second text is far shorter than the first, so any remains of the 100000 letters would show
  // in the read below.
  ASSERT_TRUE(Files::WriteTextAtomic(path, "new"));
  EXPECT_EQ(Files::ReadText(path).ValueOr("?"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // An atomic write puts a new file in the old one's place, so the mode has to be carried over; it
  // would otherwise be lost.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the file keeps its mode
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
    (void)e;
    ++entries;
  }
  // The one entry is the target itself; a leftover temporary would make it two.
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(Files::WriteTextAtomic(tmp / "missing/x.json", "x"));
}

/// Names in the folder that look like temporaries of the atomic write.
std::vector<std::string> Temporaries(const std::string& dir) {
  // The order of a directory listing is unspecified, so callers use just the count or compare with
  // a single name.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(e.path().filename().string());
  return names;
}

TEST(Files, TemporariesOfAKilledWriterAreCleanedByTheNextWriteButALiveWritersAreNot) {
  TempDir tmp;
  const std::string path = tmp / "cacheDict.json";
  // 8 << 20 is 8388608 bytes.
  const std::string big(8 << 20, 'x');  // long enough that a kill often lands inside a write
  int leftBehind = 0;
  // Each new writer cleans what the one before left, so stop at the first kill that leaves one.
  for (int round = 0; round < 50 && leftBehind == 0; ++round) {
    // A kill can land after the writer has finished with the temporary that was seen, leaving
    // nothing behind, so up to 50 rounds are tried.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes in an endless loop until it is killed, so it never returns into the test
    // framework.
    if (child == 0) {
      for (;;) (void)Files::WriteTextAtomic(path, big);
    }
    // Kill the writer as soon as one of its temporaries is there.
    for (int i = 0; i < 200000 && Temporaries(tmp.path()).empty(); ++i) ::usleep(50);
    ::kill(child, SIGKILL);
    // Waiting reaps the child and makes sure it is dead before the folder is counted; its file
    // locks are gone by then too.
    int status = 0;
    ::waitpid(child, &status, 0);
    leftBehind = static_cast<int>(Temporaries(tmp.path()).size());
  }
  ASSERT_GT(leftBehind, 0) << "no kill landed inside a write";
  // A live writer's temporary (its lock held) stays; the dead ones go.
  const std::string live = path + ".tmp-Live01";
  const int fd = ::open(live.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file, not to the process, so the write below finds it held
  // although the same process took it.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The write is to another target in the same folder, so the cleaning is not limited to
  // temporaries of the file being written.
  ASSERT_TRUE(Files::WriteTextAtomic(tmp / "other.json", "{}"));
  EXPECT_EQ(Temporaries(tmp.path()), std::vector<std::string>{"cacheDict.json.tmp-Live01"});
  ::close(fd);
  // If no round got as far as making the target, the read fails and ValueOr supplies the big text,
  // so the check passes in that case as well.
  EXPECT_EQ(Files::ReadText(path).ValueOr(big).size(), big.size()) << "the target, if made, is whole";
}

TEST(Files, NewFilesGetTheModeTheUmaskGivesOrOwnerOnly) {
  TempDir tmp;
  // With umask 027 a new file asked for with 0666 gets 0640. The owner-only case must come out as
  // 0600, which is narrower than the umask alone would give. The umask belongs to the whole
  // process, so it is put back after the loop.
  const mode_t old = ::umask(027);
  struct Case {
    const char* name;
    bool atomic;
    bool ownerOnly;
    mode_t mode;
  } cases[] = {
      {"atomic.json", true, false, 0640},
      {"private.key", true, true, 0600},
      {"plain.txt", false, false, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    Files::AtomicWrite how;
    how.ownerOnly = c.ownerOnly;
    const std::string text = "data";
    // The span only views the string, which therefore stays a named local until the write is done.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ASSERT_TRUE(c.atomic ? Files::WriteAtomic(path, bytes, how) : Files::WriteBytes(path, bytes));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
  }
  ::umask(old);

  // keepExisting never replaces what is there.
  Files::AtomicWrite create;
  create.keepExisting = true;
  const std::uint8_t one[] = {'1'};
  const std::uint8_t two[] = {'2'};
  ASSERT_TRUE(Files::WriteAtomic(tmp / "once", one, create));
  // The refusal must come back as an error and leave the first content in place, and the refused
  // write must also clear away its temporary.
  const eng::Status second = Files::WriteAtomic(tmp / "once", two, create);
  EXPECT_FALSE(second);
  EXPECT_NE(second.error().find("already exists"), std::string::npos) << second.error();
  EXPECT_EQ(Files::ReadText(tmp / "once").ValueOr("?"), "1");
  EXPECT_TRUE(Temporaries(tmp.path()).empty());
}

// A small assets folder for the resource tests.
class ResourcesTest : public ::testing::Test {
 protected:
  // car exists with two extensions to test which is tried first, and one file lies in a separate
  // folder outside the assets.
  void SetUp() override {
    ASSERT_TRUE(Files::CreateDirectory(assets / "Settings/Vehicle"));
    ASSERT_TRUE(Files::CreateDirectory(assets / "Locales"));
    ASSERT_TRUE(Files::WriteText(assets / "Settings/Vehicle/car.json", "{\"name\":\"json\"}"));
    ASSERT_TRUE(Files::WriteText(assets / "Settings/Vehicle/car.txt", "txt"));
    ASSERT_TRUE(Files::WriteText(assets / "Settings/other.txt", "other"));
    ASSERT_TRUE(Files::WriteText(assets / "Locales/locales - english.txt", "key,Text\n"));
    // The length is given because the first byte is zero, which would end a plain C string at
    // once.
    ASSERT_TRUE(Files::WriteText(assets / "blob.bytes", std::string("\x00\x01\x02", 3)));
    ASSERT_TRUE(Files::WriteText(assets / "noext", "bare"));
    ASSERT_TRUE(Files::WriteText(root / "secret.txt", "outside"));
    // The reset comes before the path is set, so it cannot disturb the folder the test relies on.
    Services::ResetAll();
    Files::SetDataPath(assets.path());
  }
  void TearDown() override { Services::ResetAll(); }

  TempDir root;
  TempDir assets;
};

TEST_F(ResourcesTest, LoadsByPathWithoutExtension) {
  auto car = Resources::LoadText("Settings/Vehicle/car");
  ASSERT_TRUE(car);
  EXPECT_EQ(car->text(), "{\"name\":\"json\"}");  // ".json" is tried before ".txt"
  EXPECT_EQ(car->path(), "Settings/Vehicle/car");
  EXPECT_EQ(Resources::LoadText("Settings/other")->text(), "other");
  EXPECT_EQ(Resources::LoadText("Locales/locales - english")->text(), "key,Text\n");
  EXPECT_EQ(Resources::LoadBytes("blob"), (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(Resources::LoadText("noext")->text(), "bare");
  EXPECT_EQ(Resources::LoadText("Settings/missing"), nullptr);

  // Loaded once and kept until unloaded.
  EXPECT_EQ(Resources::LoadText("Settings/Vehicle/car"), car);
  Resources::Unload(car);
  auto again = Resources::LoadText("Settings/Vehicle/car");
  // The test still holds the old asset, so the new one cannot have been given its address by
  // chance.
  EXPECT_NE(again, car);
  EXPECT_EQ(again->text(), car->text());
  const std::size_t loaded = Resources::loadedCount();
  // Unloading also works by path, without an asset in hand.
  Resources::Unload("Settings/Vehicle/car");
  EXPECT_EQ(Resources::loadedCount(), loaded - 1);
}

TEST_F(ResourcesTest, PathsReachingOutsideAreRefused) {
  // The file is really there, one folder up: only the check keeps it out.
  const std::string outside = "../" + std::filesystem::path(root.path()).filename().string() + "/secret";
  ASSERT_TRUE(Files::Exists(assets.path() + "/" + outside + ".txt"));
  // Covers climbing at the start and in the middle, an absolute path, a backslash and an embedded
  // zero byte. The length 16 is 14 letters of "Settings/other", the zero byte and the x; without
  // it the string would end at the zero.
  const std::string cases[] = {outside,         "Settings/../../secret", "../secret", "/etc/passwd",
                               "Settings\\other", "",                      std::string("Settings/other\0x", 16)};
  eng::LogCapture log;
  for (const std::string& p : cases) {
    EXPECT_FALSE(Resources::IsSafeResourcePath(p)) << p;
    EXPECT_EQ(Resources::LoadText(p), nullptr) << p;
    // A refused path gives a request that is already finished and carries an error, so a caller
    // waiting on it is not held up.
    auto req = Resources::LoadTextAsync(p);
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->asset(), nullptr);
    EXPECT_FALSE(req->error().empty());
  }
  // At least one warning for each of the seven paths.
  EXPECT_GE(log.Count("Resource path refused", eng::LogType::Warning), 7);
  for (const char* ok : {"Settings/Vehicle/car", "Locales/locales - english", "a.b/c_d-e"})
    EXPECT_TRUE(Resources::IsSafeResourcePath(ok)) << ok;
}

// Polls up to 2000 times with a pause of 1 ms, so about two seconds at least before giving up.
// Polling keepWaiting matters: a loader that is not thread safe does its work on the thread that
// sees the request finish. A timeout shows as false.
bool WaitDone(const std::shared_ptr<eng::ResourceRequest>& req) {
  for (int k = 0; k < 2000 && req->keepWaiting(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return req->isDone();
}

TEST_F(ResourcesTest, AsynchronousLoadsCompleteThroughTheRequest) {
  auto req = Resources::LoadTextAsync("Settings/other");
  ASSERT_TRUE(WaitDone(req));
  EXPECT_FALSE(req->keepWaiting());
  EXPECT_EQ(req->progress(), 1.0f);
  ASSERT_TRUE(req->assetAs<eng::TextAsset>());
  EXPECT_EQ(req->assetAs<eng::TextAsset>()->text(), "other");
  // The asynchronous load left its result in the same cache that the direct load reads.
  EXPECT_EQ(Resources::LoadText("Settings/other"), req->asset());  // the same cached asset

  auto missing = Resources::LoadTextAsync("Settings/none");
  ASSERT_TRUE(WaitDone(missing));
  EXPECT_EQ(missing->asset(), nullptr);
  // A missing file gives no asset and no error text; the error is kept for refused paths and
  // failing loaders.
  EXPECT_TRUE(missing->error().empty());
}

class UpperAsset : public eng::ResourceAsset {
 public:
  // Load<UpperAsset> is given no kind by the caller, so this constant has to match the name the
  // loader is registered under.
  static constexpr std::string_view kResourceKind = "test-upper";
  std::string value;
  std::thread::id madeOn;
};

TEST_F(ResourcesTest, OtherKindsRegisterTheirLoaders) {
  ASSERT_TRUE(Files::WriteText(assets / "Settings/shout.up", "abc"));
  ASSERT_TRUE(Files::WriteText(assets / "Settings/bad.up", "!"));
  Resources::RegisterLoader(
      std::string(UpperAsset::kResourceKind), {".up"},
      [](eng::ResourceFile& f, std::string& error) -> std::shared_ptr<eng::ResourceAsset> {
        std::string s(f.bytes.begin(), f.bytes.end());
        // A loader reports failure by filling the error and returning null.
        if (s == "!") {
          error = "not an upper text";
          return nullptr;
        }
        auto a = std::make_shared<UpperAsset>();
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the cast.
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        a->value = s;
        a->madeOn = std::this_thread::get_id();
        return a;
      },
      /*threadSafe=*/false);

  auto now = Resources::Load<UpperAsset>("Settings/shout");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->value, "ABC");
  EXPECT_EQ(Resources::LoadText("Settings/shout"), nullptr);  // not a text kind extension
  // Without this the asynchronous load could be served from the cache, and madeOn would just show
  // the thread of the direct load.
  Resources::UnloadAll();

  // A loader that is not thread safe runs on the thread that sees the request finish.
  auto req = Resources::LoadAsync("Settings/shout", UpperAsset::kResourceKind);
  ASSERT_TRUE(WaitDone(req));
  ASSERT_TRUE(req->assetAs<UpperAsset>());
  EXPECT_EQ(req->assetAs<UpperAsset>()->madeOn, std::this_thread::get_id());

  eng::LogCapture log;
  // The direct load has no request to carry the error, so the loader's text goes to the log; the
  // asynchronous one hands it over through error().
  EXPECT_EQ(Resources::Load<UpperAsset>("Settings/bad"), nullptr);
  EXPECT_TRUE(log.Contains("not an upper text"));
  auto bad = Resources::LoadAsync("Settings/bad", UpperAsset::kResourceKind);
  ASSERT_TRUE(WaitDone(bad));
  EXPECT_EQ(bad->error(), "not an upper text");
}

}  // namespace
