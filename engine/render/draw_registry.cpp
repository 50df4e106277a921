#include "engine/render/draw_registry.h"

#include <algorithm>
#include <memory>

#include "engine/core/transform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/cull_group.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace eng {

DrawRegistry& DrawRegistry::Of(World& world) {
  if (DrawRegistry* r = Find(world)) return *r;
  return *world.AddSystem(std::make_unique<DrawRegistry>());
}

DrawRegistry* DrawRegistry::Find(const World& world) { return world.GetSystem<DrawRegistry>(); }

template <class T>
std::size_t DrawRegistry::List<T>::Find(const T* c, std::int64_t id) const {
  auto end = entries_.begin() + std::ptrdiff_t(sorted_);
  auto it = std::lower_bound(entries_.begin(), end, id, [](const Entry& e, std::int64_t v) { return e.id < v; });
  if (it != end && it->id == id) return std::size_t(it - entries_.begin());
  auto a = appended_.find(c);
  return a != appended_.end() ? a->second : kNone;
}

template <class T>
void DrawRegistry::List<T>::Add(T* c, CullGroup* group) {
  const std::int64_t id = c->instanceId();
  if (std::size_t i = Find(c, id); i != kNone) {
    if (entries_[i].item == c) return;  // listed already
    entries_[i].item = c;               // back in its hole (ids are never reused)
    entries_[i].group = group;
    dirty_ = true;
    return;
  }
  if (sorted_ == entries_.size() && (entries_.empty() || entries_.back().id < id)) {
    entries_.push_back({id, c, group});
    ++sorted_;
    if (!dirty_) {
      live_.push_back(c);
      liveGroups_.push_back(group);
    }
    return;
  }
  appended_.emplace(c, entries_.size());
  entries_.push_back({id, c, group});
  dirty_ = true;
}

template <class T>
void DrawRegistry::List<T>::SetGroup(const T* c, CullGroup* group) {
  std::size_t i = Find(c, c->instanceId());
  if (i == kNone || entries_[i].item != c) return;
  entries_[i].group = group;
  if (!dirty_) liveGroups_[i] = group;
}

template <class T>
void DrawRegistry::List<T>::Remove(T* c) {
  std::size_t i = Find(c, c->instanceId());
  if (i == kNone || entries_[i].item != c) return;
  entries_[i].item = nullptr;
  if (i >= sorted_) appended_.erase(c);
  dirty_ = true;
}

template <class T>
const std::vector<T*>& DrawRegistry::List<T>::Live() {
  if (!dirty_) return live_;
  auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
  auto mid = entries_.begin() + std::ptrdiff_t(sorted_);
  std::sort(mid, entries_.end(), byId);
  std::inplace_merge(entries_.begin(), mid, entries_.end(), byId);
  std::erase_if(entries_, [](const Entry& e) { return e.item == nullptr; });
  sorted_ = entries_.size();
  appended_.clear();
  live_.clear();
  liveGroups_.clear();
  for (const Entry& e : entries_) {
    live_.push_back(e.item);
    liveGroups_.push_back(e.group);
  }
  dirty_ = false;
  return live_;
}

CullGroup* DrawRegistry::GroupOf(const MeshRenderer& r) const {
  if (groupAt_.empty()) return nullptr;
  for (const Transform* t = r.transform(); t; t = t->parent())
    if (auto it = groupAt_.find(t); it != groupAt_.end()) return it->second;
  return nullptr;
}

void DrawRegistry::RegroupAll() {
  groupAt_.clear();
  for (CullGroup* g : groups_.Live()) groupAt_.try_emplace(g->transform(), g);
  groupsStale_ = false;
  meshes_.Regroup([this](const MeshRenderer& r) { return GroupOf(r); });
}

template class DrawRegistry::List<MeshRenderer>;
template class DrawRegistry::List<CullGroup>;
template class DrawRegistry::List<ParticleSystem>;
template class DrawRegistry::List<BlobShadow>;
template class DrawRegistry::List<Camera>;
template class DrawRegistry::List<Light>;

}  // namespace eng
