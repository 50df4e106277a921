/*
 * Turns each analytics or attribution event into one line of JSON and appends it to a file, or
 * keeps a copy in memory in the recording variants. The file-backed sinks build the whole object
 * first, stamp it with the clock held by their JsonLinesFile, and hand over the finished text.
 * Disk failures stop there, so callers never learn of them.
 */
#include "engine/platform/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/data/digest.h"
#include "engine/data/files.h"
#include "engine/data/json_writer.h"

namespace eng {

// Keeps the first 64 of the digest's 128 bits.
std::string MaskedId(std::string_view id) { return Md5Hex(id).substr(0, 16); }

JsonLinesFile::JsonLinesFile(std::string path, std::shared_ptr<UtcClock> clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : std::make_shared<SystemUtcClock>()) {}

void JsonLinesFile::Append(const std::string& line) {
  // The newline joins the text before the write, so a single call carries the whole line.
  std::string text = line + "\n";
  // Also guards warned_, which is read and set below.
  std::lock_guard lock(mutex_);
  // Opening for every line means a file removed during the run is created again. Mode 0600 takes
  // effect only on creation.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  if (ok) {
    ssize_t n = ::write(fd, text.data(), text.size());
    // A short write counts as a failure and is not retried.
    ok = n == ssize_t(text.size());
    ::close(fd);
  }
  if (!ok && !warned_) {
    // Stays set for the object's life, so later failures are silent even if appends succeeded in
    // between.
    warned_ = true;
    Log::Warning("Could not append to " + path_ + ": " + std::strerror(errno));
  }
}

namespace {
std::string DefaultPath(std::string path, const char* name) {
  return path.empty() ? Files::Join(Files::persistentDataPath(), name) : path;
}

void WriteValue(JsonWriter& w, const AnalyticsValue& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // The tests match the exact type, so bool reaches the last branch; a new alternative in
        // AnalyticsValue would land there too.
        if constexpr (std::is_same_v<T, std::string>) w.String(x);
        else if constexpr (std::is_same_v<T, std::int64_t>) w.Int(x);
        else if constexpr (std::is_same_v<T, double>) w.Double(x);
        else w.Bool(x);
      },
      v);
}
}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, std::shared_ptr<UtcClock> clock)
    : file_(DefaultPath(std::move(path), "analytics.jsonl"), std::move(clock)) {}

void JsonLinesAnalytics::CustomEvent(std::string_view name, const AnalyticsParams& params) {
  JsonWriter w;
  w.BeginObject();
  w.Key("time");
  w.Int(file_.now());
  w.Key("event");
  w.String(name);
  w.Key("params");
  w.BeginObject();
  // Pairs keep the caller's order, and repeated keys are not merged here.
  for (const auto& [k, v] : params) {
    w.Key(k);
    WriteValue(w, v);
  }
  w.EndObject();
  w.EndObject();
  file_.Append(w.text());
}

JsonLinesAttribution::JsonLinesAttribution(std::string path, std::shared_ptr<UtcClock> clock)
    : file_(DefaultPath(std::move(path), "attribution.jsonl"), std::move(clock)) {}

void JsonLinesAttribution::TrackEvent(const AttributionEvent& e) {
  JsonWriter w;
  w.BeginObject();
  w.Key("time");
  w.Int(file_.now());
  w.Key("token");
  w.String(e.token);
  w.Key("callbackParams");
  w.BeginObject();
  for (const auto& [k, v] : e.callbackParams) {
    w.Key(k);
    w.String(v);
  }
  w.EndObject();
  // Tests presence, not amount: a revenue of 0 is written, while a currency without a revenue is
  // left out.
  if (e.revenue) {
    w.Key("revenue");
    w.Double(*e.revenue);
    w.Key("currency");
    w.String(e.currency);
    w.Key("transactionId");
    w.String(e.transactionId);
  }
  w.EndObject();
  file_.Append(w.text());
}

void RecordingAnalytics::CustomEvent(std::string_view name, const AnalyticsParams& params) {
  std::lock_guard lock(mutex_);
  // The name is copied because a view may not outlive the call.
  entries_.push_back({std::string(name), params});
}

// Returns a copy taken under the lock, so a caller can walk it while other threads keep recording.
std::vector<RecordingAnalytics::Entry> RecordingAnalytics::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void RecordingAttribution::TrackEvent(const AttributionEvent& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<AttributionEvent> RecordingAttribution::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace eng
