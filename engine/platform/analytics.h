#pragma once
// Analytics (named custom events with keyed parameters) and attribution (money-related events
// identified by tokens, with callback parameters and an optional revenue) as sinks.
//
// Privacy: a sink records exactly what it is given and adds nothing that identifies the player (no
// user id, device id or address). Code that wants to relate events to a player passes
// MaskedId(userId), never the id itself.
//
// The desktop sinks append one compact JSON object per line to a file in the persistent data
// folder ("analytics.jsonl", "attribution.jsonl"):
//   {"time":<UTC ms>,"event":"<name>","params":{"<key>":<value>,...}}
//   {"time":<UTC ms>,"token":"<token>","callbackParams":{...},"revenue":<amount>,"currency":"<ISO>",
//    "transactionId":"<id>"}          (the revenue members only when a revenue is given)
// Each line is written with one append, so lines of concurrent writers never interleave.
// Threading: any thread. Failures are logged once and otherwise ignored (analytics never breaks play).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/clock.h"

namespace eng {

using AnalyticsValue = std::variant<std::string, std::int64_t, double, bool>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AttributionEvent {
  std::string token;
  std::vector<std::pair<std::string, std::string>> callbackParams;
  std::optional<double> revenue;  ///< in `currency` units
  std::string currency;           ///< ISO code
  std::string transactionId;
};

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void CustomEvent(std::string_view name, const AnalyticsParams& params) = 0;
};

class AttributionSink {
 public:
  virtual ~AttributionSink() = default;
  virtual void TrackEvent(const AttributionEvent& event) = 0;
};

/// A stable pseudonym of an identifier: 16 lower-case hex digits of its MD5. Not reversible for
/// random ids (a GUID); equal ids give equal pseudonyms.
std::string MaskedId(std::string_view id);

/// Appends JSON lines to a file.
class JsonLinesFile {
 public:
  JsonLinesFile(std::string path, std::shared_ptr<UtcClock> clock);
  void Append(const std::string& line);
  const std::string& path() const { return path_; }
  std::int64_t now() const { return clock_->NowMs(); }

 private:
  std::string path_;
  std::shared_ptr<UtcClock> clock_;
  std::mutex mutex_;
  bool warned_ = false;
};

class JsonLinesAnalytics final : public AnalyticsSink {
 public:
  /// Empty path: "analytics.jsonl" in the persistent data folder.
  explicit JsonLinesAnalytics(std::string path = {}, std::shared_ptr<UtcClock> clock = nullptr);
  void CustomEvent(std::string_view name, const AnalyticsParams& params) override;
  const std::string& path() const { return file_.path(); }

 private:
  JsonLinesFile file_;
};

class JsonLinesAttribution final : public AttributionSink {
 public:
  /// Empty path: "attribution.jsonl" in the persistent data folder.
  explicit JsonLinesAttribution(std::string path = {}, std::shared_ptr<UtcClock> clock = nullptr);
  void TrackEvent(const AttributionEvent& event) override;
  const std::string& path() const { return file_.path(); }

 private:
  JsonLinesFile file_;
};

/// Fakes that keep what they were given, for tests.
class RecordingAnalytics final : public AnalyticsSink {
 public:
  struct Entry {
    std::string name;
    AnalyticsParams params;
  };
  void CustomEvent(std::string_view name, const AnalyticsParams& params) override;
  std::vector<Entry> entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

class RecordingAttribution final : public AttributionSink {
 public:
  void TrackEvent(const AttributionEvent& event) override;
  std::vector<AttributionEvent> events() const;

 private:
  mutable std::mutex mutex_;
  std::vector<AttributionEvent> events_;
};

}  // namespace eng
