/*
 * Keeps the registry of reset functions sorted as they join, so that ResetAll() only has to walk
 * it. Joining and reading both take the registry's mutex.
 */
#include "engine/core/services.h"

#include <algorithm>
#include <mutex>

namespace eng {
namespace {

struct Entry {
  std::string name;
  ResetOrder order;
  Services::ResetFn reset;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;  // sorted by order, then joining order
};

Registry& R() {
  static Registry* r = new Registry();  // joined from static initialisers of any unit; never destroyed
  return *r;
}

}  // namespace

bool Services::Join(std::string_view name, ResetOrder order, ResetFn reset) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  // upper_bound lands after entries of equal order: with 10, 50 and 90 held, another 50 goes just
  // before the 90.
  auto at = std::upper_bound(r.entries.begin(), r.entries.end(), order,
                             [](ResetOrder o, const Entry& e) { return o < e.order; });
  r.entries.insert(at, Entry{std::string(name), order, reset});
  return true;
}

void Services::ResetAll() {
  std::vector<Entry> entries;
  {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    entries = r.entries;
  }
  // Runs on a copy with the mutex released; a reset that calls Join() or names() would otherwise
  // lock it twice.
  for (const Entry& e : entries) e.reset();
}

std::vector<std::string> Services::names() {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (const Entry& e : r.entries) out.push_back(e.name);
  return out;
}

}  // namespace eng
