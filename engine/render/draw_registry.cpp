#include "engine/render/draw_registry.h"

#include <algorithm>
#include <memory>

#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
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
void DrawRegistry::List<T>::Add(T* c) {
  if (index_.count(c)) return;
  if (!items_.empty() && (!items_.back() || items_.back()->instanceId() > c->instanceId())) unordered_ = true;
  index_.emplace(c, items_.size());
  items_.push_back(c);
}

template <class T>
void DrawRegistry::List<T>::Remove(T* c) {
  auto it = index_.find(c);
  if (it == index_.end()) return;
  items_[it->second] = nullptr;
  index_.erase(it);
  unordered_ = true;
}

template <class T>
const std::vector<T*>& DrawRegistry::List<T>::Live() {
  if (!unordered_) return items_;
  std::erase(items_, nullptr);
  std::sort(items_.begin(), items_.end(), [](const T* a, const T* b) { return a->instanceId() < b->instanceId(); });
  for (std::size_t i = 0; i < items_.size(); ++i) index_[items_[i]] = i;
  unordered_ = false;
  return items_;
}

template class DrawRegistry::List<MeshRenderer>;
template class DrawRegistry::List<ParticleSystem>;
template class DrawRegistry::List<BlobShadow>;
template class DrawRegistry::List<Camera>;
template class DrawRegistry::List<Light>;

}  // namespace eng
