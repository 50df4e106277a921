/*
 * Locates the persistent and application data folders and reads, writes and deletes whole files
 * through POSIX calls, handing failures back as Status or Outcome values. The two folder overrides
 * are the shared state, guarded by one mutex. Atomic writes rest on a lock protocol:
 * CreateTemporary returns its file locked, WriteAtomic keeps that lock until the file has its
 * final name, and RemoveStaleTemporaries deletes only temporaries it can lock itself. Both readers
 * go through ReadWhole, which enforces the size cap.
 */
#include "engine/data/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "engine/core/services.h"
#include "engine/data/text_decoding.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Guards both overrides. Being function-local statics, the mutex and the strings are built on
// first use, so they also work when called from another file's static initialisation.
std::mutex& PathMutex() {
  static std::mutex m;
  return m;
}
std::string& PersistentOverride() {
  static std::string s;
  return s;
}
std::string& DataOverride() {
  static std::string s;
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Stops at one character, so the root folder "/" survives.
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string ExecutableDir() {
  char buf[4096];
  // readlink writes no terminating zero, so one byte of the buffer is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return Files::DirectoryOf(buf);
}

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// write may accept fewer bytes than asked, so the loop goes on from `done`; a call interrupted by
// a signal is repeated. Empty data succeeds without a write.
Status WriteAll(int fd, std::span<const std::uint8_t> data, const std::string& path) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Failure(ErrnoText("could not write", path));
    }
    done += std::size_t(n);
  }
  return {};
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the file into a string or byte vector. The size from fstat is only the starting guess: the
// loop ends at end of file or at the cap, and the output is then cut to the bytes really read.
template <class Out>
Outcome<Out> ReadWhole(const std::string& path, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Outcome<Out>::Failure(ErrnoText("could not open", path));
  struct stat st {};
  // Checking the open descriptor rather than the path ensures that the file tested is the one
  // read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Outcome<Out>::Failure("not a regular file: " + path);
  }
  if (std::uint64_t(st.st_size) > maxBytes) {
    ::close(fd);
    return Outcome<Out>::Failure("file larger than the read cap of " + std::to_string(maxBytes) + " bytes: " + path);
  }
  Out out;
  out.resize(std::size_t(st.st_size));
  std::size_t done = 0;
  while (true) {
    if (done == out.size()) {
      // The file may have grown since fstat: read on until the end or the cap.
      if (out.size() >= maxBytes) {
        // The output is full at the cap: one more byte tells a file of exactly maxBytes, which is
        // accepted, from a longer one.
        char probe;
        ssize_t n = ::read(fd, &probe, 1);
        if (n > 0) {
          ::close(fd);
          return Outcome<Out>::Failure("file larger than the read cap of " + std::to_string(maxBytes) + " bytes: " + path);
        }
        break;
      }
      // A 10000-byte file fills its buffer, grows it to 20000, reads 0 bytes and is cut back to
      // 10000. A file reporting size 0 starts with 4096, or the cap if that is smaller.
      out.resize(std::min(maxBytes, std::max<std::size_t>(out.size() * 2, 4096)));
    }
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return Outcome<Out>::Failure(ErrnoText("could not read", path));
    }
    if (n == 0) break;
    done += std::size_t(n);
  }
  out.resize(done);
  ::close(fd);
  return out;
}

/// The temporary name pattern: "<name>.tmp-" and six letters or digits.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6;
constexpr std::string_view kTempAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// "save.json.tmp-aB3xY9" matches; ".tmp-aB3xY9" has no name before the infix and
// "save.json.tmp-aB3" too short a suffix. The strict match matters because matching files may be
// deleted.
bool IsTemporaryName(std::string_view name) {
  const std::size_t at = name.rfind(kTempInfix);
  if (at == std::string_view::npos || at == 0 || name.size() - at - kTempInfix.size() != kTempSuffixLength) return false;
  for (char c : name.substr(at + kTempInfix.size()))
    if (kTempAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

/// Creates "<path>.tmp-XXXXXX" exclusively with `mode` (the umask applies) and locks it, so that
/// RemoveStaleTemporaries leaves it alone while this writer lives. -1 with errno on failure.
int CreateTemporary(const std::string& path, mode_t mode, std::string& name) {
  // One generator per thread, so concurrent writers need no lock here. A name clash is harmless,
  // as O_EXCL refuses it and the loop draws another.
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + std::string(kTempInfix);
    for (std::size_t i = 0; i < kTempSuffixLength; ++i) name += kTempAlphabet[random() % kTempAlphabet.size()];
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // The link count drops to 0 once the name is deleted, even though the descriptor stays open;
    // writing on would fill a file that can no longer be renamed.
    struct stat st {};
    // A cleaner may have taken the file between its creation and the lock: then start over.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  // The caller builds its message from errno, which the calls above may have changed.
  errno = EEXIST;
  return -1;
}

/// Deletes the temporaries in `dir` whose writer is gone (nobody holds their lock).
void RemoveStaleTemporaries(const std::string& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name) || !it->is_regular_file(ec)) continue;
    // O_NOFOLLOW refuses a symbolic link, which is_regular_file would have followed to its target.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // LOCK_NB skips a live writer's file instead of waiting for it. The unlink happens while the
    // lock is held, so a writer waiting in CreateTemporary sees the link count at 0 when it gets
    // the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

std::string Files::persistentDataPath() {
  std::string path;
  {
    // Held only for the copy; the environment and file-system work below runs unlocked.
    std::lock_guard lock(PathMutex());
    path = PersistentOverride();
  }
  if (path.empty()) path = Env("KV_PERSISTENT_DIR");
  if (path.empty()) {
    std::string xdg = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would make the folder depend on the current
    // directory.
    path = (!xdg.empty() && xdg[0] == '/') ? Join(xdg, "korvessa") : Join(HomeDir(), ".local/share/korvessa");
  }
  path = StripSlash(path);
  if (!DirectoryExists(path)) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Only a folder that was missing is narrowed to its owner; one that exists keeps its mode, and
    // newly made parents keep what the umask gave them.
    if (!ec) ::chmod(path.c_str(), 0700);
  }
  return path;
}

void Files::SetPersistentDataPath(std::string path) {
  std::lock_guard lock(PathMutex());
  PersistentOverride() = std::move(path);
}

std::string Files::dataPath() {
  {
    std::lock_guard lock(PathMutex());
    if (!DataOverride().empty()) return StripSlash(DataOverride());
  }
  if (std::string env = Env("KV_ASSETS_DIR"); !env.empty()) return StripSlash(env);
  std::string exe = ExecutableDir();
  if (!exe.empty()) {
    for (const char* rel : {"../assets", "assets"}) {
      std::string p = Join(exe, rel);
      if (DirectoryExists(p)) {
        std::error_code ec;
        // Resolves the "..": /opt/game/bin/../assets becomes /opt/game/assets. On an error the
        // unresolved path still serves.
        fs::path c = fs::weakly_canonical(p, ec);
        return ec ? p : c.string();
      }
    }
  }
#ifdef KV_DATA_SOURCE_ASSETS
  if (DirectoryExists(KV_DATA_SOURCE_ASSETS)) return KV_DATA_SOURCE_ASSETS;
#endif
  // Last resort, relative to the current directory and not checked for existence.
  return "assets";
}

void Files::SetDataPath(std::string path) {
  std::lock_guard lock(PathMutex());
  DataOverride() = std::move(path);
}

std::string Files::Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  // "a/" and "/b" lose one slash, "a" and "b" gain one, and "a/" and "b" are joined as they are;
  // all give "a/b".
  if (out.back() == '/' && b.front() == '/') b.remove_prefix(1);
  else if (out.back() != '/' && b.front() != '/') out.push_back('/');
  out += b;
  return out;
}

std::string Files::DirectoryOf(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // For "/etc" the folder is the root itself, not the empty text, which stands for a path without
  // a folder.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

Outcome<std::vector<std::uint8_t>> Files::ReadBytes(const std::string& path, std::size_t maxBytes) {
  return ReadWhole<std::vector<std::uint8_t>>(path, maxBytes);
}

Outcome<std::string> Files::ReadText(const std::string& path, std::size_t maxBytes) {
  Outcome<std::string> r = ReadWhole<std::string>(path, maxBytes);
  // The cap counts the file's raw bytes, before decoding.
  if (r) DecodeOutsideTextInPlace(*r, path);
  return r;
}

Status Files::WriteBytes(const std::string& path, std::span<const std::uint8_t> data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Status::Failure(ErrnoText("could not create", path));
  Status s = WriteAll(fd, data, path);
  // close can report a delayed write error, so it counts as a failure, but never hides an earlier
  // one.
  if (::close(fd) != 0 && s) s = Status::Failure(ErrnoText("could not close", path));
  return s;
}

Status Files::WriteText(const std::string& path, std::string_view text) { return WriteBytes(path, AsBytes(text)); }

Status Files::WriteAtomic(const std::string& path, std::span<const std::uint8_t> data) {
  return WriteAtomic(path, data, AtomicWrite{});
}

// The temporary lies in the target's own folder because rename and link cannot cross file systems.
// Until one of them succeeds, the target is untouched.
Status Files::WriteAtomic(const std::string& path, std::span<const std::uint8_t> data, AtomicWrite how) {
  std::string dir = DirectoryOf(path);
  RemoveStaleTemporaries(dir.empty() ? "." : dir);
  std::string tmpl;
  int fd = CreateTemporary(path, how.ownerOnly ? 0600 : 0666, tmpl);
  if (fd < 0) return Status::Failure(ErrnoText("could not create a temporary file for", path));
  struct stat st {};
  // An existing target's mode is carried over, overriding ownerOnly; fchmod is not subject to the
  // umask.
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  Status s = WriteAll(fd, data, path);
  // The contents must reach the disk before the name does, or a crash could leave the target name
  // on an incomplete file.
  if (s && ::fsync(fd) != 0) s = Status::Failure(ErrnoText("could not flush", tmpl));
  // A successful link gives the same file a second name, so the temporary name goes whether or not
  // it succeeded.
  if (s && how.keepExisting) {
    // link() never replaces: of two writers creating the file, the first one's contents stay.
    if (::link(tmpl.c_str(), path.c_str()) != 0)
      s = errno == EEXIST ? Status::Failure(path + " already exists") : Status::Failure(ErrnoText("could not create", path));
    ::unlink(tmpl.c_str());
  } else if (s && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    s = Status::Failure(ErrnoText("could not rename onto", path));
  }
  ::close(fd);  // after the rename: the lock marks the temporary as live until then
  // Covers failures in writing, flushing and renaming; after a failed link the name is already
  // gone and this unlink does nothing.
  if (!s) {
    ::unlink(tmpl.c_str());
    return s;
  }
  // The new name is an entry in the folder, which needs its own flush to survive a power loss. The
  // result is ignored, since the file is already in place.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Status Files::WriteTextAtomic(const std::string& path, std::string_view text) {
  return WriteAtomic(path, AsBytes(text));
}

bool Files::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status Files::Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Status::Failure(ErrnoText("could not delete", path));
  return {};
}

Status Files::CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // An error is forgiven if the folder is there after all, for instance because another process
  // made it meanwhile.
  if (ec && !DirectoryExists(path)) return Status::Failure("could not create directory " + path + ": " + ec.message());
  return {};
}

Status Files::DeleteDirectory(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return Status::Failure("could not delete directory " + path + ": " + ec.message());
  return {};
}

}  // namespace eng

KV_JOIN_RESET("folder paths", eng::ResetOrder::Engine, [] {
  eng::Files::SetPersistentDataPath("");
  eng::Files::SetDataPath("");
});
