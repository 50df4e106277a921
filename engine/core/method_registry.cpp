#include "engine/core/method_registry.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/log.h"

namespace eng {
namespace {

struct Methods {
  std::mutex mutex;
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<MethodRegistry::Entry>> entries;
};

Methods& M() {
  static Methods* m = new Methods();  // filled from static initialisers; never destroyed
  return *m;
}

}  // namespace

bool MethodRegistry::Register(Entry entry) {
  Methods& m = M();
  std::lock_guard lock(m.mutex);
  auto key = std::make_pair(entry.owner, entry.name);
  if (m.entries.count(key)) {
    Log::Error("Method '" + entry.name + "' is already registered for its type");
    return false;
  }
  m.entries.emplace(std::move(key), std::make_unique<Entry>(std::move(entry)));
  return true;
}

const MethodRegistry::Entry* MethodRegistry::Find(std::type_index owner, std::string_view name) {
  Methods& m = M();
  std::lock_guard lock(m.mutex);
  auto it = m.entries.find(std::make_pair(owner, std::string(name)));
  return it == m.entries.end() ? nullptr : it->second.get();
}

}  // namespace eng
