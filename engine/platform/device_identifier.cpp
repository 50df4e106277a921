/*
 * Answers with the first identifier it finds: the override, the value in memory, the stored file,
 * or a newly made one that is then stored. The file is touched only when the first two are absent.
 */
#include "engine/platform/device_identifier.h"

#include <algorithm>
#include <span>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/data/digest.h"
#include "engine/data/files.h"

namespace eng {
namespace {

// Kept apart so that removing an override brings back the cached value without reading the file.
struct State {
  std::optional<std::string> override;
  std::optional<std::string> cached;
};

State& S() {
  static State s;
  return s;
}

bool IsIdentifier(const std::string& text) {
  // The length must match exactly: 32 digits plus a trailing newline make 33 characters and are
  // rejected.
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string NewIdentifier() {
  std::string guid = NewGuid();
  // A GUID of 36 characters less its four hyphens leaves the 32 that IsIdentifier requires.
  guid.erase(std::remove(guid.begin(), guid.end(), '-'), guid.end());
  return guid;
}

}  // namespace

KV_JOIN_RESET("device identifier", ResetOrder::Engine, [] { DeviceIdentifier::Reset(); });

std::string DeviceIdentifier::UniqueIdentifier() {
  State& s = S();
  // Tests presence, so an empty override is returned as it is.
  if (s.override) return *s.override;
  if (s.cached) return *s.cached;
  const std::string path = Files::Join(Files::persistentDataPath(), kFileName);
  if (Files::Exists(path)) {
    if (auto text = Files::ReadText(path, 256); text && IsIdentifier(*text)) {
      s.cached = *text;
      return *s.cached;
    }
    Log::Warning("Device identifier file is unreadable; a new identifier is made");
  }
  std::string id = NewIdentifier();
  Files::AtomicWrite how;
  how.ownerOnly = true;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size());
  if (Status st = Files::WriteAtomic(path, bytes, how); !st) Log::Error("Device identifier not stored: " + st.error());
  // Cached even when the write failed, so later calls agree.
  s.cached = id;
  return id;
}

void DeviceIdentifier::SetOverride(std::optional<std::string> id) { S().override = std::move(id); }

void DeviceIdentifier::Reset() { S() = State{}; }

}  // namespace eng
