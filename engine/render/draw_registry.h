#pragma once
// What the world can draw, kept up to date by notices instead of searched for every frame: mesh
// renderers, particle systems, blob shadows, cameras and lights enter their list when they become
// active and enabled (their OnEnable) and leave it when they stop (their OnDisable, which also comes
// before a destroy and when an ancestor is deactivated or an object moves under an inactive parent).
// Templates are never enabled, so they are never listed. Each list reads in creation order (instance
// id), as the world's searches did, so ties in the draw order stay as they were.
// Contract: one registry per world, made on first use by Of(); main thread only. A subclass of a
// listed type that overrides OnEnable or OnDisable calls the base's.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"

namespace eng {

class BlobShadow;
class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

class DrawRegistry : public WorldSystem {
 public:
  DrawRegistry() : WorldSystem(SystemPhase::Render) {}

  /// The world's registry, added on first use.
  static DrawRegistry& Of(World& world);
  /// The world's registry if it has one.
  static DrawRegistry* Find(const World& world);

  /// The active and enabled ones, in creation order.
  const std::vector<MeshRenderer*>& meshRenderers() { return meshes_.Live(); }
  const std::vector<ParticleSystem*>& particleSystems() { return particles_.Live(); }
  const std::vector<BlobShadow*>& blobShadows() { return shadows_.Live(); }
  const std::vector<Camera*>& cameras() { return cameras_.Live(); }
  const std::vector<Light*>& lights() { return lights_.Live(); }

  void Add(MeshRenderer* r) { meshes_.Add(r); }
  void Remove(MeshRenderer* r) { meshes_.Remove(r); }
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

 private:
  // Kept in creation order for the read without a sort of the whole list each time something is
  // switched on again. Entries carry their instance id; the first `sorted_` entries are in id order
  // (a removed one stays there as a hole, id kept, so the part can be searched by id), the rest are
  // appends out of order since the last read. An enable in creation order (a new object) extends
  // the ordered part and the list read; a removal or an enable again (a wheel's rim swapped, a
  // camera switched) is O(log n) and the next read settles them in O(n + k log k) for k appends.
  // Main thread only.
  template <class T>
  class List {
   public:
    void Add(T* c);
    void Remove(T* c);
    const std::vector<T*>& Live();

   private:
    struct Entry {
      std::int64_t id;
      T* item;  ///< null: removed since the last read
    };
    static constexpr std::size_t kNone = std::size_t(-1);
    /// The entry of `c` (listed, or a hole it left in the ordered part), or kNone.
    std::size_t Find(const T* c, std::int64_t id) const;

    std::vector<Entry> entries_;
    std::size_t sorted_ = 0;
    /// Where each out-of-order append is (emptied by every read).
    std::unordered_map<const T*, std::size_t> appended_;
    /// The items of the entries in order, as read; stale while `dirty_`.
    std::vector<T*> live_;
    bool dirty_ = false;
  };

  List<MeshRenderer> meshes_;
  List<ParticleSystem> particles_;
  List<BlobShadow> shadows_;
  List<Camera> cameras_;
  List<Light> lights_;
};

}  // namespace eng
