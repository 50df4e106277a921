#pragma once
// What the world can draw, kept up to date by notices instead of searched for every frame: mesh
// renderers, particle systems, blob shadows, cameras and lights enter their list when they become
// active and enabled (their OnEnable) and leave it when they stop (their OnDisable, which also comes
// before a destroy and when an ancestor is deactivated or an object moves under an inactive parent).
// Templates are never enabled, so they are never listed. Each list reads in creation order (instance
// id), as the world's searches did, so ties in the draw order stay as they were. Cull groups are
// listed too, and each mesh renderer carries its group (the nearest at or above its object), found
// again when its object or an ancestor gets another parent and, for all, when a group comes or goes.
// Contract: one registry per world, made on first use by Of(); main thread only. A subclass of a
// listed type that overrides OnEnable or OnDisable (or a mesh renderer's OnTransformParentChanged)
// calls the base's.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"

namespace eng {

class BlobShadow;
class Camera;
class CullGroup;
class Light;
class MeshRenderer;
class ParticleSystem;
class Transform;

class DrawRegistry : public WorldSystem {
 public:
  DrawRegistry() : WorldSystem(SystemPhase::Render) {}

  /// The world's registry, added on first use.
  static DrawRegistry& Of(World& world);
  /// The world's registry if it has one.
  static DrawRegistry* Find(const World& world);

  /// The active and enabled ones, in creation order.
  const std::vector<MeshRenderer*>& meshRenderers() {
    SettleGroups();
    return meshes_.Live();
  }
  /// The cull group of each of meshRenderers(), in the same order (null: none).
  const std::vector<CullGroup*>& meshGroups() {
    SettleGroups();
    return meshes_.LiveGroups();
  }
  const std::vector<CullGroup*>& cullGroups() { return groups_.Live(); }
  const std::vector<ParticleSystem*>& particleSystems() { return particles_.Live(); }
  const std::vector<BlobShadow*>& blobShadows() { return shadows_.Live(); }
  const std::vector<Camera*>& cameras() { return cameras_.Live(); }
  const std::vector<Light*>& lights() { return lights_.Live(); }

  void Add(MeshRenderer* r) { meshes_.Add(r, groupsStale_ ? nullptr : GroupOf(*r)); }
  void Remove(MeshRenderer* r) { meshes_.Remove(r); }
  /// The renderer's object or an ancestor got another parent: its group is found again.
  void Reparented(MeshRenderer* r) {
    if (!groupsStale_) meshes_.SetGroup(r, GroupOf(*r));
  }
  void Add(CullGroup* g) {
    groups_.Add(g);
    groupsStale_ = true;
  }
  void Remove(CullGroup* g) {
    groups_.Remove(g);
    groupsStale_ = true;
  }
  void Add(ParticleSystem* p) { particles_.Add(p); }
  void Remove(ParticleSystem* p) { particles_.Remove(p); }
  void Add(BlobShadow* b) { shadows_.Add(b); }
  void Remove(BlobShadow* b) { shadows_.Remove(b); }
  void Add(Camera* c) { cameras_.Add(c); }
  void Remove(Camera* c) { cameras_.Remove(c); }
  void Add(Light* l) { lights_.Add(l); }
  void Remove(Light* l) { lights_.Remove(l); }

  /// A component enters the world's list on enable and leaves it on disable (the listed types' hooks).
  template <class T>
  static void Enabled(T* c) {
    if (GameObject* go = c->gameObject(); go && go->world()) Of(*go->world()).Add(c);
  }
  template <class T>
  static void Disabled(T* c) {
    if (GameObject* go = c->gameObject(); go && go->world())
      if (DrawRegistry* r = Find(*go->world())) r->Remove(c);
  }
  template <class T>
  static void ParentChanged(T* c) {
    if (GameObject* go = c->gameObject(); go && go->world())
      if (DrawRegistry* r = Find(*go->world())) r->Reparented(c);
  }

 private:
  // Kept in creation order for the read without a sort of the whole list each time something is
  // switched on again. Entries carry their instance id; the first `sorted_` entries are in id order
  // (a removed one stays there as a hole, id kept, so the part can be searched by id), the rest are
  // appends out of order since the last read. An enable in creation order (a new object) extends
  // the ordered part and the list read; a removal or an enable again (a wheel's rim swapped, a
  // camera switched) is O(log n) and the next read settles them in O(n + k log k) for k appends.
  // Main thread only.
  // Each entry also carries a cull group (meshes only; null elsewhere), read alongside the items.
  template <class T>
  class List {
   public:
    void Add(T* c, CullGroup* group = nullptr);
    void Remove(T* c);
    const std::vector<T*>& Live();
    /// The group of each of Live(), in its order.
    const std::vector<CullGroup*>& LiveGroups() {
      Live();
      return liveGroups_;
    }
    /// The group of a listed item (nothing when it is not listed).
    void SetGroup(const T* c, CullGroup* group);
    /// Every entry's group, `of(item)`.
    template <class F>
    void Regroup(F&& of) {
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.group = e.item ? of(*e.item) : nullptr;
        if (!dirty_) liveGroups_[i] = e.group;
      }
    }

   private:
    struct Entry {
      std::int64_t id;
      T* item;  ///< null: removed since the last read
      CullGroup* group;
    };
    static constexpr std::size_t kNone = std::size_t(-1);
    /// The entry of `c` (listed, or a hole it left in the ordered part), or kNone.
    std::size_t Find(const T* c, std::int64_t id) const;

    std::vector<Entry> entries_;
    std::size_t sorted_ = 0;
    /// Where each out-of-order append is (emptied by every read).
    std::unordered_map<const T*, std::size_t> appended_;
    /// The items of the entries in order, as read, and their groups; stale while `dirty_` (when
    /// not, entry i is live_[i]).
    std::vector<T*> live_;
    std::vector<CullGroup*> liveGroups_;
    bool dirty_ = false;
  };

  /// The group of a renderer: the first enabled group met from its object upwards.
  CullGroup* GroupOf(const MeshRenderer& r) const;
  /// Finds every renderer's group again after a group came or went.
  void SettleGroups() {
    if (groupsStale_) RegroupAll();
  }
  void RegroupAll();

  List<MeshRenderer> meshes_;
  List<CullGroup> groups_;
  /// The enabled groups by their object's transform (the first one of an object); stale, and the
  /// renderers' groups with it, while `groupsStale_`.
  std::unordered_map<const Transform*, CullGroup*> groupAt_;
  bool groupsStale_ = false;
  List<ParticleSystem> particles_;
  List<BlobShadow> shadows_;
  List<Camera> cameras_;
  List<Light> lights_;
};

}  // namespace eng
