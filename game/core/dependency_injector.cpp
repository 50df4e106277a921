/*
 * Holds the untemplated half of the injector: a cache of entries by type, and a separate list
 * owning the plain objects it built. The header's templates insert a placeholder, create the
 * instance and then store it. Entries hold raw pointers, so erasing one never deletes its object.
 */
#include "game/core/dependency_injector.h"

#include <algorithm>
#include "engine/core/services.h"

namespace game::DI {
namespace {

// The plain objects the injector made, kept for the rest of the run.
std::vector<std::shared_ptr<void>>& Owned() {
  static std::vector<std::shared_ptr<void>> owned;
  return owned;
}

}  // namespace

std::vector<DependencyInjector::Entry>& DependencyInjector::Cache() {
  static std::vector<Entry> entries;
  return entries;
}

// The result points into the vector, so a later Insert or Erase can invalidate it; look the type
// up again after creating an instance.
DependencyInjector::Entry* DependencyInjector::Find(std::type_index type) {
  for (Entry& e : Cache())
    if (e.type == type) return &e;
  return nullptr;
}

DependencyInjector::Entry& DependencyInjector::Insert(std::type_index type) {
  Cache().push_back(Entry{type, false, nullptr, nullptr});
  return Cache().back();
}

void DependencyInjector::Erase(std::type_index type) {
  std::erase_if(Cache(), [&](const Entry& e) { return e.type == type; });
}

void DependencyInjector::KeepAlive(std::shared_ptr<void> owned) { Owned().push_back(std::move(owned)); }

void DependencyInjector::ThrowCycle(const std::string& fullName) {
  throw CyclicDependencyError("Cyclic dependency detected in " + fullName);
}

void DependencyInjector::LogSceneSearch(const std::string& simpleName, const std::string& result) {
  eng::Log::Info("Startup logging: DI searches for the instance of the type " + simpleName + ". Result = " + result);
}

void DependencyInjector::Reset() {
  // Clearing the cache first keeps destructors run below from being handed an already destroyed
  // instance.
  Cache().clear();
  // Newest first: a later service may point at an earlier one while it goes.
  auto& owned = Owned();
  while (!owned.empty()) {
    // Popping the slot before the destructor runs leaves the list consistent if that destructor
    // causes another object to be added.
    std::shared_ptr<void> last = std::move(owned.back());
    owned.pop_back();
    last.reset();
  }
}

}  // namespace game::DI

KV_JOIN_RESET("injector cache", eng::ResetOrder::GameObjects, [] { game::DI::DependencyInjector::Reset(); });
