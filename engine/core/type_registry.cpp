#include "engine/core/type_registry.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace eng {
namespace {

struct Registry {
  std::mutex mutex;
  // Owns the records. Each sits in its own heap block, so growth of this vector leaves the
  // pointers in the two maps valid.
  std::vector<std::unique_ptr<ComponentType>> types;  // registration order
  std::map<std::string, const ComponentType*, std::less<>> byName;
  std::map<std::type_index, const ComponentType*> byType;
};

Registry& R() {
  static Registry* r = new Registry();  // filled from static initialisers; never destroyed
  return *r;
}

// Adds two addresses per object and component, as the Object base may lie at another address than
// the whole object; the set drops duplicates.
void CollectAddresses(const GameObject& go, std::set<std::uintptr_t>& out) {
  out.insert(reinterpret_cast<std::uintptr_t>(&go));
  out.insert(reinterpret_cast<std::uintptr_t>(static_cast<const Object*>(&go)));
  for (auto& c : go.components()) {
    out.insert(reinterpret_cast<std::uintptr_t>(c.get()));
    out.insert(reinterpret_cast<std::uintptr_t>(static_cast<const Object*>(c.get())));
  }
  for (Transform* child : go.transform()->children()) CollectAddresses(*child->gameObject(), out);
}

}  // namespace

bool TypeRegistry::Register(ComponentType type) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto named = r.byName.find(type.name);
  if (named != r.byName.end()) {
    // Registering the same pair of name and type again succeeds and keeps the first record.
    if (named->second->type == type.type) return true;
    Log::Error("Component type name '" + type.name + "' is already registered for another type");
    return false;
  }
  auto owned = std::make_unique<ComponentType>(std::move(type));
  // The key is read from the stored record, because the parameter has been moved from.
  r.byName[owned->name] = owned.get();
  // A type registered under a second name keeps its first record here, so Of returns the first
  // while Find knows both.
  r.byType.emplace(owned->type, owned.get());
  r.types.push_back(std::move(owned));
  return true;
}

const ComponentType* TypeRegistry::Find(std::string_view name) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Of(const Component& c) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  // typeid of a reference gives the object's dynamic type, so an unregistered derived class yields
  // null, not its base's record.
  auto it = r.byType.find(std::type_index(typeid(c)));
  return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> TypeRegistry::all() {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  std::vector<const ComponentType*> out;
  for (auto& t : r.types) out.push_back(t.get());
  return out;
}

std::vector<std::size_t> FindPointersIntoSource(const ComponentType& type, const Component& clone,
                                                const GameObject& sourceRoot) {
  std::set<std::uintptr_t> source;
  CollectAddresses(sourceRoot, source);
  std::vector<std::size_t> hits;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&clone);
  // The object name's inline buffer (a short name lives inside the string) holds whatever bytes
  // were there before past the name's end: stale heap words that can look like addresses.
  const auto* nameData = reinterpret_cast<const unsigned char*>(clone.name().data());
  const bool inlineName = nameData >= bytes && nameData < bytes + type.size;
  const std::size_t nameBegin = inlineName ? std::size_t(nameData - bytes) : 0;
  // One more than the capacity covers the terminator: a buffer at offset 32 with capacity 15
  // excludes bytes 32 to 47.
  const std::size_t nameEnd = inlineName ? nameBegin + clone.name().capacity() + 1 : 0;
  // Steps through aligned positions that hold a whole word: with 8-byte pointers and a size of 24,
  // offsets 0, 8 and 16.
  for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= type.size; at += alignof(std::uintptr_t)) {
    if (at + sizeof(std::uintptr_t) > nameBegin && at < nameEnd) continue;
    std::uintptr_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    if (source.count(word)) hits.push_back(at);
  }
  return hits;
}

std::string CheckCloneSafety(World& world, const ComponentType& type) {
  if (!type.add) return type.name + ": no factory";
  // A transform kind is the kind of the root's transform; other types are added to a plain root.
  GameObject* root = type.create ? type.create(world, "clone-check", nullptr) : world.CreateGameObject("clone-check");
  world.CreateGameObject("child", root->transform());
  Component* original = type.add(*root);
  if (!original) {
    world.DestroyImmediate(root);
    return type.name + ": the factory made nothing";
  }
  std::size_t index = 0;
  while (root->components()[index].get() != original) ++index;
  GameObject* clone = world.Instantiate(root);
  std::string report;
  Component* copy = clone && index < clone->components().size() ? clone->components()[index].get() : nullptr;
  if (!copy || std::type_index(typeid(*copy)) != type.type) {
    report = type.name + ": the clone has no component of the type";
  } else {
    for (std::size_t at : FindPointersIntoSource(type, *copy, *root))
      report += type.name + ": bytes at offset " + std::to_string(at) + " point into the source tree\n";
    std::set<std::uintptr_t> source;
    CollectAddresses(*root, source);
    for (const ComponentField& f : type.fields) {
      if (!f.reference) continue;
      Object* target = f.reference(*copy)->object();
      if (target && source.count(reinterpret_cast<std::uintptr_t>(target)))
        report += type.name + ": reference '" + f.name + "' points into the source tree\n";
    }
  }
  if (clone) world.DestroyImmediate(clone);
  world.DestroyImmediate(root);
  return report;
}

KV_COMPONENT(Transform, "Transform");

}  // namespace eng
