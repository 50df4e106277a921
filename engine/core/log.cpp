/*
 * Every entry passes through Write, which prints it and copies the listener list under the state
 * mutex, then calls the listeners with that mutex released. Subscribe and Unsubscribe edit the
 * same list, while each record's own lock and flag settle the race between a removal and a call
 * about to start. LogCapture is built on top as a listener that stores entries under its own
 * mutex.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace eng {
namespace {

// One subscription. Calls hold `calling` (recursive: a listener's own log lines call it again on
// the same thread); Unsubscribe takes it after removing the record, so it waits for calls in flight.
struct ListenerRecord {
  explicit ListenerRecord(Log::Listener f) : fn(std::move(f)) {}
  Log::Listener fn;
  std::recursive_mutex calling;
  // Guarded by `calling`. It is needed because a Write may have copied the record before it left
  // the map.
  bool removed = false;
};

struct LogState {
  std::mutex mutex;
  // Ids only grow, so map order calls listeners in the order they subscribed. Shared ownership
  // keeps a record alive while a Write still holds it.
  std::map<int, std::shared_ptr<ListenerRecord>> listeners;
  int nextId = 1;
  std::ofstream file;
  bool echo = true;
  LogState() {
    const char* quiet = std::getenv("KV_LOG_QUIET");
    if (quiet && std::string(quiet) == "1") echo = false;
  }
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during exit
  return *state;
}

thread_local int t_depth = 0;  // guards against a listener that logs in turn

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void Log::Info(std::string_view message) { Write(LogType::Log, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Log::Error(std::string_view message) { Write(LogType::Error, message); }

// `typeid` on the reference gives the thrown object's dynamic type; the spelling of its name
// depends on the compiler.
void Log::Exception(const std::exception& e) { Write(LogType::Exception, e.what(), typeid(e).name()); }

void Log::Exception(std::exception_ptr e) {
  if (!e) return;
  // Rethrowing is how the object behind an exception_ptr is reached, so that its message and type
  // can be recorded.
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    Exception(ex);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

void Log::Write(LogType type, std::string_view message, std::string_view origin) {
  LogEntry entry{std::string(message), std::string(origin), type};
  std::vector<std::shared_ptr<ListenerRecord>> listeners;
  {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), entry.message.c_str());
    if (s.file.is_open()) {
      s.file << '[' << LogTypeName(type) << "] " << entry.message << '\n';
      // Flushing each entry keeps the last lines out of the stream's buffer if the process dies.
      s.file.flush();
    }
    listeners.reserve(s.listeners.size());
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  // Depths 0 to 2 reach the listeners; an entry nested deeper is still printed and filed, but ends
  // the recursion here.
  if (t_depth > 2) return;
  ++t_depth;
  for (auto& l : listeners) {
    std::lock_guard<std::recursive_mutex> calling(l->calling);
    if (l->removed) continue;
    try {
      l->fn(entry);
    } catch (...) {
      // A failing listener must not break the code that logged.
    }
  }
  --t_depth;
}

int Log::Subscribe(Listener listener) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace(id, std::make_shared<ListenerRecord>(std::move(listener)));
  return id;
}

void Log::Unsubscribe(int id) {
  std::shared_ptr<ListenerRecord> record;
  {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.listeners.find(id);
    if (it == s.listeners.end()) return;
    record = std::move(it->second);
    s.listeners.erase(it);
  }
  // The state mutex is already released here. A listener in flight may log and need it, so waiting
  // with it held would deadlock.
  std::lock_guard<std::recursive_mutex> calling(record->calling);
  record->removed = true;
}

void Log::SetLogFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Opening a stream that is already open fails, so the old file is closed first.
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::SetEchoToStderr(bool on) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.echo = on;
}

LogCapture::LogCapture() {
  id_ = Log::Subscribe([this](const LogEntry& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(e);
  });
}

// The listener captures `this`, so it has to be gone before the entries and their mutex are
// destroyed.
LogCapture::~LogCapture() { Log::Unsubscribe(id_); }

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

// The match is case-sensitive, and an empty text counts every entry.
int LogCapture::Count(std::string_view text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (auto& e : entries_)
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

int LogCapture::Count(std::string_view text, LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (auto& e : entries_)
    if (e.type == type && e.message.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace eng
