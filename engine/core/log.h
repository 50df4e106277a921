#pragma once
// Engine log: information, warning, error and exception entries, written to standard error and
// to an optional log file, and raised as an event that the developer log viewer subscribes to.
// Thread-safe: entries may be written from any thread; listeners are called on the writing thread.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogTypeName(LogType type);

/// One entry as listeners see it: the message exactly as written, its origin (a stack trace or the
/// name of the thrower for exception entries; empty otherwise) and its type.
struct LogEntry {
  std::string message;
  std::string origin;
  LogType type = LogType::Log;
};

class Log {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  /// An exception entry for a caught exception object; the message is the exception's what().
  static void Exception(const std::exception& e);
  static void Exception(std::exception_ptr e);
  static void Write(LogType type, std::string_view message, std::string_view origin = {});

  /// Listener handles: Subscribe returns an id for Unsubscribe. Listeners run on the thread that
  /// logged, outside the log's lock; Unsubscribe waits until no thread is inside that listener any
  /// more (a listener may unsubscribe itself), so what the listener uses may go once it returns.
  static int Subscribe(Listener listener);
  static void Unsubscribe(int id);

  /// Log file path (appended to); empty turns file output off.
  static void SetLogFile(const std::string& path);
  /// Standard-error echo switch (on by default; tests may turn it off to keep output quiet).
  static void SetEchoToStderr(bool on);
  /// The environment variable KV_LOG_QUIET=1 turns the standard-error echo off at start.
};

/// Records every entry written while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  /// Number of entries whose message contains `text` (of any type, or of `type` when given).
  int Count(std::string_view text) const;
  int Count(std::string_view text, LogType type) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  int id_;
};

}  // namespace eng
