#pragma once
// Per-key locks of the disk file cache. They never block: a conflicting lock is refused with a
// FileLocksManagerException, and the cache's releases skip keys that hold any lock. A key whose
// flags are all cleared stays known with None. Main thread only.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace game::resources {

class FileLocksManagerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileLocksManager {
 public:
  enum class LockReason : std::uint8_t { None = 0, Read = 1, Write = 2, ManualLock = 4 };

  /// The flag's name ("None", "Read", "Write", "ManualLock"); a combination joins them with ", ".
  static std::string ToString(LockReason reason);
  static bool InternalHasLock(LockReason reason, LockReason check) {
    return (std::uint8_t(reason) & std::uint8_t(check)) != 0;
  }

  /// None for an unknown key.
  LockReason GetLockReason(const std::string& key) const;
  bool HasAnyLock(const std::string& key) const { return GetLockReason(key) != LockReason::None; }
  bool HasLock(const std::string& key, LockReason check) const { return InternalHasLock(GetLockReason(key), check); }

  /// Refused when a read or write lock is already set.
  void AddReadLock(const std::string& key);
  /// Refused when a write, read or manual lock is set (reported in that order).
  void AddWriteLock(const std::string& key);
  /// Refused when the flag is not set.
  void RemoveReadLock(const std::string& key) { Remove(key, LockReason::Read); }
  void RemoveWriteLock(const std::string& key) { Remove(key, LockReason::Write); }
  /// Set or clear the manual lock without a test (it is a flag, not a count).
  void AddManualLock(const std::string& key) { Set(key, LockReason::ManualLock); }
  void RemoveManualLock(const std::string& key) { Clear(key, LockReason::ManualLock); }

 private:
  void Set(const std::string& key, LockReason flag);
  void Clear(const std::string& key, LockReason flag);
  void Remove(const std::string& key, LockReason flag);

  std::map<std::string, LockReason> _locks;
};

}  // namespace game::resources
