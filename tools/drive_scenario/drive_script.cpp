/*
 * Turns drive script text into a DriveScript and works out which inputs hold at a given moment.
 * Run cuts the text into lines, Line splits each into words and acts on the first one, and the
 * small check helpers store a message and return false, which travels straight back to Run as the
 * failure. Rules that need the complete script, such as keyframes lying within the duration, wait
 * until the last line is read. InputsAt depends on the time order that Line enforces.
 */
#include "tools/drive_scenario/drive_script.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/escaped_text.h"

namespace game {
namespace {

// No '\n' here, because Run has already split the text at it. '\r' counts as a space, so files
// with CRLF line ends parse alike.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

/// The line's words, comments removed.
std::vector<std::string_view> Words(std::string_view line) {
  // The cut comes before the split, so a '#' inside a word starts a comment too: "speed 80#fast"
  // gives "speed" and "80".
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  // These are views into the script text, not copies, so they must not outlive it.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    // Nothing is added when the inner loop ran over trailing spaces to the end of the line.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

/// A finite number written in full (no trailing characters).
std::optional<float> Number(std::string_view word) {
  float value = 0;
  const char* end = word.data() + word.size();
  const char* begin = word.data();
  // from_chars takes no plus sign; one plus before a digit or point is allowed, never "+-1".
  if (end - begin >= 2 && *begin == '+' && begin[1] != '-' && begin[1] != '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // "12abc" stops short of the end and "1e99" overflows a float. from_chars accepts "inf" and
  // "nan", hence the finiteness test.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Good for one text: the line counter and the seen flags are never reset.
class Parser {
 public:
  eng::Outcome<DriveScript> Run(std::string_view text) {
    if (text.size() > DriveScript::kMaxScriptBytes)
      return eng::Outcome<DriveScript>::Failure("the script is larger than " +
                                                std::to_string(DriveScript::kMaxScriptBytes) + " bytes");
    std::size_t pos = 0;
    // With <=, the piece after a final newline is still handled as an empty line. For "a\n" (size
    // 2) pos goes 0, 2, 3 and the loop ends.
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++m_line;
      if (!Line(text.substr(pos, end - pos))) return eng::Outcome<DriveScript>::Failure(m_error);
      pos = end + 1;
    }
    if (!m_haveDuration) return eng::Outcome<DriveScript>::Failure("no duration given");
    if (m_script.keyframes.empty()) return eng::Outcome<DriveScript>::Failure("no keyframe given");
    // Checked here because the duration line may follow the keyframes. A keyframe exactly at the
    // duration is accepted.
    for (const DriveKeyframe& k : m_script.keyframes)
      if (k.time > m_script.duration)
        return eng::Outcome<DriveScript>::Failure("a keyframe at " + Text(k.time) + " s lies beyond the duration");
    return m_script;
  }

 private:
  // to_chars gives the shortest text that reads back as the same float, so 0.02f prints as "0.02".
  static std::string Text(float v) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
  }

  // Returns false so that a check can record its message and give up in one statement.
  bool Fail(const std::string& message) {
    m_error = "line " + std::to_string(m_line) + ": " + message;
    return false;
  }

  /// The word at `index` as a number within lo..hi.
  bool Value(const std::vector<std::string_view>& w, std::size_t index, const char* what, float lo, float hi,
             float& out) {
    // The index is not checked here, so Arity must have passed first.
    std::optional<float> v = Number(w[index]);
    if (!v) return Fail(std::string(what) + " '" + eng::EscapedText(w[index]) + "' is not a number");
    if (*v < lo || *v > hi) return Fail(std::string(what) + " " + Text(*v) + " is outside " + Text(lo) + ".." + Text(hi));
    out = *v;
    return true;
  }

  // w must not be empty: w[0] is the directive and is left out of the count.
  bool Arity(const std::vector<std::string_view>& w, std::size_t min, std::size_t max) {
    if (w.size() - 1 < min || w.size() - 1 > max)
      return Fail("'" + eng::EscapedText(w[0]) + "' takes " +
                  (min == max ? std::to_string(min) : std::to_string(min) + " or " + std::to_string(max)) + " values");
    return true;
  }

  // The flag is set before the values are read; a bad value ends the parse anyway.
  bool Once(bool& seen, std::string_view directive) {
    if (seen) return Fail("'" + std::string(directive) + "' given twice");
    seen = true;
    return true;
  }

  // The length limit applies to the raw line, comment included.
  bool Line(std::string_view line) {
    if (line.size() > DriveScript::kMaxLineLength)
      return Fail("longer than " + std::to_string(DriveScript::kMaxLineLength) + " characters");
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) return true;
    const std::string_view directive = w[0];
    DriveScript& s = m_script;
    if (directive == "vehicle") {
      if (!Arity(w, 1, 1) || !Once(m_haveVehicle, directive)) return false;
      if (!IsValidVehicleName(w[1]))
        return Fail("vehicle name '" + eng::EscapedText(w[1]) +
                    "' must be 1 to 64 letters, digits, '_' or '-'");
      s.vehicle = std::string(w[1]);
      return true;
    }
    if (directive == "duration") {
      if (!Arity(w, 1, 1) || !Once(m_haveDuration, directive)) return false;
      if (!Value(w, 1, "duration", 0, DriveScript::kMaxDuration, s.duration)) return false;
      // Value's range includes 0, so a zero duration gets this far and is refused here.
      if (s.duration <= 0) return Fail("duration must be above 0");
      if (s.duration < DriveScript::kMinDuration)
        return Fail("duration " + Text(s.duration) + " s is shorter than one physics step (" +
                    Text(DriveScript::kMinDuration) + " s)");
      return true;
    }
    if (directive == "start") {
      const float d = DriveScript::kMaxStartDistance;
      // && stops at the first failure, so m_error keeps the message of the first bad value.
      return Arity(w, 3, 3) && Once(m_haveStart, directive) && Value(w, 1, "start x", -d, d, s.startX) &&
             Value(w, 2, "start z", -d, d, s.startZ) && Value(w, 3, "heading", -360, 360, s.startHeading);
    }
    if (directive == "speed") {
      return Arity(w, 1, 1) && Once(m_haveSpeed, directive) &&
             Value(w, 1, "speed", 0, DriveScript::kMaxStartSpeed, s.startSpeed);
    }
    if (directive == "at") {
      if (!Arity(w, 4, 5)) return false;
      if (s.keyframes.size() >= DriveScript::kMaxKeyframes)
        return Fail("more than " + std::to_string(DriveScript::kMaxKeyframes) + " keyframes");
      DriveKeyframe k;
      float handbrake = 0;
      if (!Value(w, 1, "time", 0, DriveScript::kMaxDuration, k.time) ||
          !Value(w, 2, "throttle", -1, 1, k.inputs.throttle) || !Value(w, 3, "steer", -1, 1, k.inputs.steer) ||
          !Value(w, 4, "handbrake", 0, 1, handbrake))
        return false;
      // Read as a number, so "1.0" works as well as "1", while 0.5 passes the range but fails
      // here.
      if (handbrake != 0 && handbrake != 1) return Fail("handbrake must be 0 or 1");
      k.inputs.handbrake = handbrake == 1;
      if (w.size() == 6) {
        if (w[5] != "ramp") return Fail("unknown keyframe flag '" + eng::EscapedText(w[5]) + "'");
        k.ramp = true;
      }
      // Equal times are allowed, and InputsAt then uses the later entry. Refusing a step back
      // keeps the list sorted.
      if (!s.keyframes.empty() && k.time < s.keyframes.back().time)
        return Fail("keyframe time " + Text(k.time) + " s comes before the previous one");
      s.keyframes.push_back(k);
      return true;
    }
    return Fail("unknown directive '" + eng::EscapedText(directive) + "'");
  }

  DriveScript m_script;
  // Raised before each line is parsed, so messages count from 1.
  std::size_t m_line = 0;
  std::string m_error;
  bool m_haveVehicle = false;
  bool m_haveDuration = false;
  bool m_haveStart = false;
  bool m_haveSpeed = false;
};

}  // namespace

// Plain ASCII ranges, so the locale has no say. '/', '\\' and '.' are refused, which keeps a name
// from forming a path.
bool IsValidVehicleName(std::string_view name) {
  if (name.empty() || name.size() > DriveScript::kMaxVehicleNameLength) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Halfway from a keyframe at 4.5 s (throttle 1, steer -1) to a ramp keyframe at 6 s (0.6, 0.3), t
// = 5.25 gives f = 0.5, throttle 0.8 and steer -0.35. The handbrake stays that of the held
// keyframe.
DriveInputs DriveScript::InputsAt(float t) const {
  // The last keyframe at or before t holds; a following ramp keyframe blends toward its values.
  std::size_t next = 0;
  while (next < keyframes.size() && keyframes[next].time <= t) ++next;
  // Holds even when the first keyframe is a ramp, as there is nothing to blend from.
  if (next == 0) return {};
  const DriveKeyframe& held = keyframes[next - 1];
  if (next == keyframes.size() || !keyframes[next].ramp) return held.inputs;
  const DriveKeyframe& to = keyframes[next];
  const float span = to.time - held.time;
  const float f = span > 0 ? (t - held.time) / span : 1.0f;
  DriveInputs in = held.inputs;
  in.throttle += (to.inputs.throttle - held.inputs.throttle) * f;
  in.steer += (to.inputs.steer - held.inputs.steer) * f;
  return in;
}

eng::Outcome<DriveScript> ParseDriveScript(std::string_view text) { return Parser().Run(text); }

}  // namespace game
