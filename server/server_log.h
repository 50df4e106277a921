#pragma once
// Structured log lines of the server: one line per event on stderr,
//
//   ts=1766884800123 level=info event=login session=3 user=u#3fa2c1
//
// with the fields in the order given. Values with spaces, quotes or '=' are written in double
// quotes with backslash escapes; control characters are written as \xNN, so one event is always
// one line. User ids are never written in clear: MaskUser gives a short keyed hash instead.
// Thread-safe. A sink can be set for tests; the default writes to stderr.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kvserver {

enum class LogLevel { Debug, Info, Warn, Error };

using LogField = std::pair<std::string_view, std::string>;

void Log(LogLevel level, std::string_view event, std::initializer_list<LogField> fields = {});
/// Replaces the sink (none: stderr); returns nothing. For tests.
void SetLogSink(std::function<void(const std::string& line)> sink);
/// Lines below this level are dropped (default Info).
void SetLogLevel(LogLevel level);
/// "u#" and 6 hex digits of a keyed hash of the id; the key is drawn at start-up.
std::string MaskUser(std::string_view userId);
/// Resets the sink and level (the test fixtures' reset).
void ResetLogging();
/// Writes what the engine's shared log receives (the game code the server runs logs there) as
/// lines of this log, event=engine with the entry's text as msg (and its origin, if any), and turns
/// that log's own standard-error lines off, so every line of the server keeps this form. For the
/// server program's main; call it once, before anything logs.
void RouteEngineLog();

}  // namespace kvserver
