/*
 * Gives each object its identity and life record, and redirects copied Refs when a tree is cloned.
 * Scopes nest per thread, and a Ref registers only with the innermost one while it is
 * copy-constructed. The cloner adds each pair with Map and then calls Remap; the registered Refs
 * must still sit at the same addresses by then, as only raw pointers to them are kept.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>

namespace eng {
namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
thread_local CloneScope* t_cloneScope = nullptr;
}  // namespace

Object::Object() : life_(std::make_shared<ObjectLife>()), instanceId_(g_nextInstanceId++) {
  life_->object = this;
}

Object::Object(const Object& other)
    : name_(other.name_), life_(std::make_shared<ObjectLife>()), instanceId_(g_nextInstanceId++) {
  life_->object = this;
}

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

RefBase::RefBase(const RefBase& other) : life_(other.life_) {
  if (CloneScope* scope = t_cloneScope) scope->Register(this);
}

CloneScope::CloneScope() : previous_(t_cloneScope) { t_cloneScope = this; }
CloneScope::~CloneScope() { t_cloneScope = previous_; }
CloneScope* CloneScope::Current() { return t_cloneScope; }

void CloneScope::Map(const Object* original, const Object* clone) {
  map_.emplace_back(original->life().get(), clone->life());
}

void CloneScope::Remap() {
  // Sorted by record address so each target is found by binary search. A target that was not
  // cloned matches no entry and its Ref stays unchanged.
  std::sort(map_.begin(), map_.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (RefBase* ref : refs_) {
    ObjectLife* target = ref->targetLife().get();
    if (!target) continue;
    auto it = std::lower_bound(map_.begin(), map_.end(), target,
                               [](auto& entry, ObjectLife* key) { return entry.first < key; });
    if (it != map_.end() && it->first == target) ref->RetargetLife(it->second);
  }
  refs_.clear();
}

}  // namespace eng
