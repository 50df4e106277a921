/*
 * Holds the lock flags of each key as bits of one value in a map. Adding a read or write lock
 * first tests the present flags and throws on a conflict, so a refused call changes nothing.
 * Removing one throws if its flag is missing, while the manual lock goes straight to Set and
 * Clear.
 */
#include "game/content/resources/file_locks_manager.h"

namespace game::resources {

namespace {

using LockReason = FileLocksManager::LockReason;

[[noreturn]] void MoreThanOnce(LockReason r) {
  throw FileLocksManagerException("Cannot add lock " + FileLocksManager::ToString(r) + " more than once");
}
[[noreturn]] void WhileExists(LockReason r, LockReason existing) {
  throw FileLocksManagerException("Cannot add lock " + FileLocksManager::ToString(r) + " while there lock " +
                                  FileLocksManager::ToString(existing) + " exist");
}

}  // namespace

std::string FileLocksManager::ToString(LockReason reason) {
  if (reason == LockReason::None) return "None";
  std::string out;
  // Tests the bits in a fixed order, so 5 (Read 1 plus ManualLock 4) gives "Read, ManualLock".
  for (auto [flag, name] : {std::pair{LockReason::Read, "Read"}, std::pair{LockReason::Write, "Write"},
                            std::pair{LockReason::ManualLock, "ManualLock"}}) {
    if (!InternalHasLock(reason, flag)) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

FileLocksManager::LockReason FileLocksManager::GetLockReason(const std::string& key) const {
  auto it = _locks.find(key);
  return it == _locks.end() ? LockReason::None : it->second;
}

void FileLocksManager::AddReadLock(const std::string& key) {
  const LockReason r = GetLockReason(key);
  if (InternalHasLock(r, LockReason::Read)) MoreThanOnce(LockReason::Read);
  if (InternalHasLock(r, LockReason::Write)) WhileExists(LockReason::Read, LockReason::Write);
  // ManualLock is not tested above, so a manually locked key can still be read: its flags go from
  // 4 to 5.
  Set(key, LockReason::Read);
}

void FileLocksManager::AddWriteLock(const std::string& key) {
  const LockReason r = GetLockReason(key);
  if (InternalHasLock(r, LockReason::Write)) MoreThanOnce(LockReason::Write);
  if (InternalHasLock(r, LockReason::Read)) WhileExists(LockReason::Write, LockReason::Read);
  if (InternalHasLock(r, LockReason::ManualLock)) WhileExists(LockReason::Write, LockReason::ManualLock);
  Set(key, LockReason::Write);
}

void FileLocksManager::Set(const std::string& key, LockReason flag) {
  // operator[] adds an unknown key with the value zero, which is None.
  LockReason& r = _locks[key];
  r = LockReason(std::uint8_t(r) | std::uint8_t(flag));
}

void FileLocksManager::Clear(const std::string& key, LockReason flag) {
  LockReason& r = _locks[key];
  // Clears this flag alone: taking Read from 5 leaves 4, so a manual lock outlasts the read.
  r = LockReason(std::uint8_t(r) & ~std::uint8_t(flag));
}

void FileLocksManager::Remove(const std::string& key, LockReason flag) {
  if (!HasLock(key, flag))
    throw FileLocksManagerException("Cannot remove lock " + ToString(flag) + " because this lock was not set");
  Clear(key, flag);
}

}  // namespace game::resources
