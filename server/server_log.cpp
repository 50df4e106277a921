/*
 * Builds one text line per event and hands it to the sink, or to stderr when none is set. One
 * mutex guards the sink, the level and the stderr write, but is not held while a line is built or
 * a sink runs. MaskUser shortens user ids for callers to pass as fields, and RouteEngineLog feeds
 * the engine's entries into the same Log.
 */
#include "server/server_log.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include <sodium.h>

#include "engine/core/log.h"

namespace kvserver {

namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
LogLevel g_level = LogLevel::Info;

const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// Plain values go out as they are; an empty one becomes "" so the field still shows a value. A
// line feed becomes \x0a inside quotes. Bytes are read as unsigned so that UTF-8 bytes above 0x7f
// do not count as control characters.
void AppendValue(std::string& out, std::string_view v) {
  bool quote = v.empty();
  for (unsigned char c : v)
    if (c <= ' ' || c == '"' || c == '=' || c == '\\' || c == 0x7f) quote = true;
  if (!quote) {
    out += v;
    return;
  }
  out += '"';
  for (unsigned char c : v) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < ' ' || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

// The key lives as long as the process: an id keeps its mask within a run, but masks from two runs
// cannot be matched. sodium_init returns 1 when already initialised, so just a negative result is
// a failure.
const unsigned char* MaskKey() {
  static unsigned char key[crypto_generichash_KEYBYTES];
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();
    randombytes_buf(key, sizeof key);
  });
  return key;
}

}  // namespace

void Log(LogLevel level, std::string_view event, std::initializer_list<LogField> fields) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(g_mutex);
    if (level < g_level) return;
    // Copied so that the sink runs without the lock and may itself call Log or SetLogSink without
    // deadlock. It can therefore run on several threads at once, or once more after being
    // replaced.
    sink = g_sink;
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  std::string line = "ts=" + std::to_string(ms) + " level=" + LevelName(level) + " event=";
  AppendValue(line, event);
  for (const auto& [k, v] : fields) {
    line += ' ';
    line += k;
    line += '=';
    AppendValue(line, v);
  }
  if (sink) {
    sink(line);
    return;
  }
  // Added for stderr alone; a sink gets the line without its line feed.
  line += '\n';
  std::lock_guard lock(g_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

void SetLogLevel(LogLevel level) {
  std::lock_guard lock(g_mutex);
  g_level = level;
}

std::string MaskUser(std::string_view userId) {
  // 16 bytes is the shortest hash libsodium gives; three of them are shown, so two ids can share a
  // mask.
  unsigned char out[16];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(userId.data()), userId.size(),
                     MaskKey(), crypto_generichash_KEYBYTES);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", out[0], out[1], out[2]);
  return std::string("u#") + hex;
}

void RouteEngineLog() {
  eng::Log::SetEchoToStderr(false);
  eng::Log::Subscribe([](const eng::LogEntry& e) {
    const LogLevel level = e.type == eng::LogType::Log       ? LogLevel::Info
                           : e.type == eng::LogType::Warning ? LogLevel::Warn
                                                             : LogLevel::Error;
    if (e.origin.empty()) Log(level, "engine", {{"msg", e.message}});
    else Log(level, "engine", {{"msg", e.message}, {"origin", e.origin}});
  });
}

void ResetLogging() {
  std::lock_guard lock(g_mutex);
  g_sink = nullptr;
  g_level = LogLevel::Info;
}

}  // namespace kvserver
