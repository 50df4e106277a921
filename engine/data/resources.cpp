/*
 * Turns resource paths into shared assets: a path is checked, looked up in the cache, resolved to
 * a file by trying its kind's extensions, read, and passed to the kind's loader. Load does all of
 * this on the calling thread, while LoadAsync queues the file work for one background thread and
 * publishes the outcome under the request's own lock. One mutex guards loaders and cache, another
 * the job queue. Finish takes the registry mutex while it holds a request's lock, so code holding
 * the registry mutex must never lock a request.
 */
#include "engine/data/resources.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/text_decoding.h"
#include "engine/core/services.h"

namespace eng {
namespace {

struct KindEntry {
  std::vector<std::string> extensions;
  ResourceLoader loader;
  bool threadSafe = true;
};

std::shared_ptr<ResourceAsset> LoadTextAsset(ResourceFile& file, std::string&) {
  return std::make_shared<TextAsset>(std::move(file.bytes));
}

// Registry, cache and the background reader. One per process.
class Registry {
 public:
  Registry() {
    // Order decides between files that share a base name: with both a.json and a.txt present, the
    // path a gives a.json.
    kinds_[std::string(TextAsset::kResourceKind)] =
        KindEntry{{".json", ".txt", ".bytes", ".csv", ".xml", ""}, LoadTextAsset, true};
  }
  ~Registry() {
    {
      // The flag changes under the queue lock so the worker cannot test it, miss the notification
      // and sleep for good. Jobs already queued still run before the join returns, and they use
      // the loaders and cache, so the join must come before those members are destroyed.
      std::lock_guard lock(queueMutex_);
      stop_ = true;
    }
    queueCv_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  std::mutex mutex;  // kinds_ and cache
  std::map<std::string, KindEntry, std::less<>> kinds_;
  // Keyed by kind and then by the path as requested, not by the file found, so one path can hold
  // an asset for each kind.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<ResourceAsset>, std::less<>> cache;

  void Enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(queueMutex_);
      jobs_.push_back(std::move(job));
      // The thread starts with the first job; testing this under the lock keeps two callers from
      // starting two workers.
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    queueCv_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(queueMutex_);
        queueCv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<std::function<void()>> jobs_;
  std::thread worker_;
  bool stop_ = false;
};

Registry& Reg() {
  static Registry r;
  return r;
}

bool LookupKind(std::string_view kind, KindEntry& out) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().kinds_.find(kind);
  if (it == Reg().kinds_.end()) return false;
  // A copy, so the caller can run the loader without the lock. The mutex is not recursive, and a
  // loader that itself loads another resource would otherwise deadlock.
  out = it->second;
  return true;
}

std::string Resolve(std::string_view path, const KindEntry& kind) {
  std::string base = Files::Join(Files::dataPath(), path);
  for (const std::string& ext : kind.extensions) {
    std::string candidate = base + ext;
    if (Files::Exists(candidate)) return candidate;
  }
  return {};
}

std::shared_ptr<ResourceAsset> Cached(std::string_view kind, std::string_view path) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().cache.find(std::make_pair(std::string(kind), std::string(path)));
  return it == Reg().cache.end() ? nullptr : it->second;
}

// Adds an asset to the cache, or hands out the one another load put there first.
std::shared_ptr<ResourceAsset> Remember(std::string_view kind, std::string_view path,
                                        std::shared_ptr<ResourceAsset> asset) {
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().cache.emplace(std::make_pair(std::string(kind), std::string(path)), asset).first;
  return it->second;
}

bool CheckPath(std::string_view path) {
  if (Resources::IsSafeResourcePath(path)) return true;
  std::string shown(path);
  for (char& c : shown)
    if (c == '\0') c = '?';
  Log::Warning("Resource path refused: \"" + shown + "\"");
  return false;
}

}  // namespace

// ---- TextAsset ----

TextAsset::TextAsset(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  text_ = OutsideTextView({reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}, decoded_, "a text resource");
}

std::string_view TextAsset::text() const { return text_; }

// ---- ResourceRequest ----

void ResourceRequest::Finish() const {
  // Called with mutex_ held, once the file has been read and the loader must run here.
  KindEntry kind;
  // Looked up again at this point, so a loader replaced since the request began is the one that
  // runs.
  if (!LookupKind(kind_, kind)) {
    error_ = "unknown resource kind " + kind_;
  } else {
    std::string err;
    // The request's lock stays held here: other threads polling the request wait for the loader,
    // and a loader that polls its own request would deadlock.
    std::shared_ptr<ResourceAsset> a = kind.loader(file_, err);
    if (a) {
      a->path_ = file_.path;
      a->filePath_ = file_.filePath;
      asset_ = Remember(kind_, path_, std::move(a));
    } else {
      error_ = err.empty() ? "could not load " + file_.filePath : err;
    }
  }
  // Frees whatever the loader left behind. done_ is set on failure too, so a failed load is not
  // tried again by the next poll.
  file_.bytes.clear();
  done_ = true;
}

bool ResourceRequest::isDone() const {
  std::lock_guard lock(mutex_);
  if (!done_ && read_) Finish();
  return done_;
}

// Reports without finishing anything. When the loader has to run on the polling thread, the value
// stays at 0.9 until isDone() or asset() is called.
float ResourceRequest::progress() const {
  std::lock_guard lock(mutex_);
  return done_ ? 1.0f : read_ ? 0.9f : 0.0f;
}

std::shared_ptr<ResourceAsset> ResourceRequest::asset() const {
  std::lock_guard lock(mutex_);
  if (!done_ && read_) Finish();
  return asset_;
}

std::string ResourceRequest::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// ---- Resources ----

bool Resources::IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find("..") != std::string_view::npos) return false;
  if (path.find('\\') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  return true;
}

void Resources::RegisterLoader(std::string kind, std::vector<std::string> extensions, ResourceLoader loader,
                               bool threadSafe) {
  std::lock_guard lock(Reg().mutex);
  Reg().kinds_[std::move(kind)] = KindEntry{std::move(extensions), std::move(loader), threadSafe};
}

std::string Resources::FindFile(std::string_view path, std::string_view kind) {
  KindEntry k;
  if (!IsSafeResourcePath(path) || !LookupKind(kind, k)) return {};
  return Resolve(path, k);
}

std::shared_ptr<ResourceAsset> Resources::Load(std::string_view path, std::string_view kind) {
  if (!CheckPath(path)) return nullptr;
  if (auto a = Cached(kind, path)) return a;
  KindEntry k;
  if (!LookupKind(kind, k)) {
    Log::Error("Unknown resource kind " + std::string(kind));
    return nullptr;
  }
  std::string file = Resolve(path, k);
  // A missing file is not treated as an error: null without a log line, unlike a failed read or
  // loader.
  if (file.empty()) return nullptr;
  Outcome<std::vector<std::uint8_t>> bytes = Files::ReadBytes(file);
  if (!bytes) {
    Log::Error("Could not read resource " + std::string(path) + ": " + bytes.error());
    return nullptr;
  }
  ResourceFile rf{std::string(path), file, std::move(bytes).value()};
  std::string err;
  std::shared_ptr<ResourceAsset> a = k.loader(rf, err);
  if (!a) {
    Log::Error("Could not load resource " + std::string(path) + (err.empty() ? "" : ": " + err));
    return nullptr;
  }
  a->path_ = std::string(path);
  a->filePath_ = file;
  // No lock spans the cache check and this call, so two threads may both load the file. The one
  // that gets here second drops its asset and returns the first. The path fields are set
  // beforehand because other threads can see the asset from here on.
  return Remember(kind, path, std::move(a));
}

std::vector<std::uint8_t> Resources::LoadBytes(std::string_view path) {
  auto a = LoadText(path);
  return a ? a->bytes() : std::vector<std::uint8_t>{};
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, std::string_view kind) {
  auto req = std::make_shared<ResourceRequest>();
  req->path_ = std::string(path);
  req->kind_ = std::string(kind);
  auto finishWith = [&](std::shared_ptr<ResourceAsset> a, std::string error) {
    std::lock_guard lock(req->mutex_);
    req->asset_ = std::move(a);
    req->error_ = std::move(error);
    req->done_ = true;
  };
  if (!CheckPath(path)) {
    finishWith(nullptr, "resource path refused");
    return req;
  }
  if (auto a = Cached(kind, path)) {
    finishWith(std::move(a), {});
    return req;
  }
  KindEntry k;
  if (!LookupKind(kind, k)) {
    finishWith(nullptr, "unknown resource kind " + std::string(kind));
    return req;
  }
  bool threadSafe = k.threadSafe;
  // The request's lock is only taken to publish results, so polling it never waits for the disk or
  // for a loader.
  Reg().Enqueue([req, k = std::move(k), threadSafe] {
    // The job shares ownership of the request, so it completes even if the caller has dropped it.
    // path_ and kind_ are read without the lock because nothing writes them after the job is
    // queued.
    std::string file = Resolve(req->path_, k);
    if (file.empty()) {  // missing: done, no asset, no error
      std::lock_guard lock(req->mutex_);
      req->done_ = true;
      return;
    }
    Outcome<std::vector<std::uint8_t>> bytes = Files::ReadBytes(file);
    if (!bytes) {
      std::lock_guard lock(req->mutex_);
      req->error_ = bytes.error();
      req->done_ = true;
      return;
    }
    ResourceFile rf{req->path_, file, std::move(bytes).value()};
    if (!threadSafe) {
      std::lock_guard lock(req->mutex_);
      req->file_ = std::move(rf);
      req->read_ = true;  // the loader runs on the thread that polls next
      return;
    }
    std::string err;
    std::shared_ptr<ResourceAsset> a = k.loader(rf, err);
    if (a) {
      a->path_ = req->path_;
      a->filePath_ = file;
      a = Remember(req->kind_, req->path_, std::move(a));
    }
    std::lock_guard lock(req->mutex_);
    req->asset_ = std::move(a);
    if (!req->asset_) req->error_ = err.empty() ? "could not load " + file : err;
    req->done_ = true;
  });
  return req;
}

void Resources::Unload(const std::shared_ptr<ResourceAsset>& asset) {
  if (!asset) return;
  std::lock_guard lock(Reg().mutex);
  for (auto it = Reg().cache.begin(); it != Reg().cache.end();) {
    if (it->second == asset)
      it = Reg().cache.erase(it);
    else
      ++it;
  }
}

void Resources::Unload(std::string_view path) {
  std::lock_guard lock(Reg().mutex);
  for (auto it = Reg().cache.begin(); it != Reg().cache.end();) {
    if (it->first.second == path)
      it = Reg().cache.erase(it);
    else
      ++it;
  }
}

void Resources::UnloadAll() {
  std::lock_guard lock(Reg().mutex);
  // Assets nobody else holds are destroyed while the mutex is held, so their destructors must not
  // call back into Resources. A load still under way is not stopped and, if it succeeds, adds its
  // asset to the cache afterwards.
  Reg().cache.clear();
}

std::size_t Resources::loadedCount() {
  std::lock_guard lock(Reg().mutex);
  return Reg().cache.size();
}

}  // namespace eng

// Only the cache is emptied: registered kinds stay, and so do queued loads.
KV_JOIN_RESET("resources", eng::ResetOrder::Engine, [] { eng::Resources::UnloadAll(); });
