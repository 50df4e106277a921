#pragma once
// The device's unique identifier, as phone platforms report one: a text that stays the same for
// this installation on this machine.
//
// The desktop version is 32 lower-case hex digits from the system's cryptographic random source,
// made on first use and kept in "device_id" in the persistent data folder, a file readable by its
// owner only. It is not derived from the machine's own id, so it cannot be worked out by another
// user of the machine. A missing, unreadable or malformed file gives a new identifier (written
// back). When the file cannot be written the identifier still holds for the rest of the run.
//
// Main thread only. Reset() (joined to the one services reset) forgets the value in memory and any
// override, so the next call reads the file again.
#include <optional>
#include <string>

namespace eng {

class DeviceIdentifier {
 public:
  /// File name of the stored identifier in the persistent data folder.
  static constexpr const char* kFileName = "device_id";

  static std::string UniqueIdentifier();
  /// Makes UniqueIdentifier answer `id` (tests); none goes back to the stored one.
  static void SetOverride(std::optional<std::string> id);
  static void Reset();
};

}  // namespace eng
