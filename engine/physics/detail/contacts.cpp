// Touching pairs after a step, and the trigger and collision callbacks they raise.
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/rigidbody.h"

namespace eng::detail {
namespace {

enum class Phase { Enter, Stay, Exit };

struct Event {
  Phase phase;
  const PairState* pair;
};

/// The objects whose components hear about one side of a pair: the collider's object and, when
/// different, its rigid body's object.
int Receivers(Collider* self, Rigidbody* body, GameObject* out[2]) {
  int n = 0;
  out[n++] = self->gameObject();
  if (body && body->gameObject() && body->gameObject() != self->gameObject()) out[n++] = body->gameObject();
  return n;
}

/// Calls `fn` on every active and enabled component of the receivers. Components that a callback
/// destroys or disables are skipped; an exception is logged and the others still run.
template <class Fn>
void ForEachReceiver(Collider* self, Rigidbody* body, Fn&& fn) {
  GameObject* objects[2];
  int n = Receivers(self, body, objects);
  for (int k = 0; k < n; ++k) {
    struct Entry {
      Component* component;
      std::shared_ptr<ObjectLife> life;
    };
    std::vector<Entry> snapshot;
    for (auto& c : objects[k]->components()) snapshot.push_back({c.get(), c->life()});
    for (auto& e : snapshot) {
      if (!e.life->alive || !e.component->isActiveAndEnabled()) continue;
      try {
        fn(e.component);
      } catch (const std::exception& ex) {
        Log::Exception(ex);
      } catch (...) {
        Log::Exception(std::current_exception());
      }
    }
  }
}

void SendTrigger(Phase phase, Collider* self, Rigidbody* body, Collider* other) {
  ForEachReceiver(self, body, [&](Component* c) {
    switch (phase) {
      case Phase::Enter: c->OnTriggerEnter(other); break;
      case Phase::Stay: c->OnTriggerStay(other); break;
      case Phase::Exit: c->OnTriggerExit(other); break;
    }
  });
}

/// The collision record for one side; `sideA` picks the pair's lower-id side.
Collision MakeCollision(const PairState& p, bool sideA, Phase phase) {
  Collision c;
  Collider* self = sideA ? p.a.get() : p.b.get();
  Collider* other = sideA ? p.b.get() : p.a.get();
  c.SetOther(other, sideA ? p.bodyB.get() : p.bodyA.get());
  c.relativeVelocity = sideA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
  if (phase == Phase::Exit) return c;
  c.impulse = sideA ? p.impulseOnA : -p.impulseOnA;
  c.contacts.reserve(p.points.size());
  for (const PairState::Point& pt : p.points) {
    ContactPoint cp;
    cp.point = pt.point;
    cp.normal = sideA ? pt.normalTowardsA : -pt.normalTowardsA;
    cp.separation = pt.separation;
    cp.SetColliders(self, other);
    c.contacts.push_back(cp);
  }
  return c;
}

void SendCollision(Phase phase, Collider* self, Rigidbody* body, const Collision& collision) {
  ForEachReceiver(self, body, [&](Component* c) {
    switch (phase) {
      case Phase::Enter: c->OnCollisionEnter(collision); break;
      case Phase::Stay: c->OnCollisionStay(collision); break;
      case Phase::Exit: c->OnCollisionExit(collision); break;
    }
  });
}

}  // namespace

ColliderRec* PhysicsWorldImpl::ColliderOfContact(const ObjectRec* rec, int index) const {
  if (!rec) return nullptr;
  if (rec->collider) return rec->collider;
  if (!rec->body) return nullptr;
  const auto& children = rec->body->children;
  if (index >= 0 && index < int(children.size())) return children[index];
  return children.size() == 1 ? children[0] : nullptr;
}

void PhysicsWorldImpl::CollectPairs(std::map<PairKey, PairState>& out) {
  int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    auto* r0 = static_cast<const ObjectRec*>(m->getBody0()->getUserPointer());
    auto* r1 = static_cast<const ObjectRec*>(m->getBody1()->getUserPointer());
    if (!r0 || !r1) continue;
    bool trigger = r0->trigger || r1->trigger;
    float limit = trigger ? 0.0f : kContactOffset;
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Touching: close enough, or pushed on by this step's solver (an impact is resolved while
      // the surfaces are still a little apart).
      if (pt.getDistance() > limit && !(pt.getAppliedImpulse() > 0.0f)) continue;
      ColliderRec* c0 = ColliderOfContact(r0, pt.m_index0);
      ColliderRec* c1 = ColliderOfContact(r1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool swap = c1->id < c0->id;
      ColliderRec* a = swap ? c1 : c0;
      ColliderRec* b = swap ? c0 : c1;
      auto [it, inserted] = out.try_emplace(PairKey{a->id, b->id});
      PairState& p = it->second;
      if (inserted) {
        p.a = a->collider;
        p.b = b->collider;
        p.bodyA = a->body ? a->body->rb : nullptr;
        p.bodyB = b->body ? b->body->rb : nullptr;
        p.trigger = trigger;
        p.velocityA = a->body ? a->body->preVelocity : Vector3::zero;
        p.velocityB = b->body ? b->body->preVelocity : Vector3::zero;
      }
      if (trigger) continue;
      // Bullet's normal points from body 1 towards body 0.
      Vector3 n = FromBt(pt.m_normalWorldOnB);
      Vector3 towardsA = swap ? -n : n;
      Vector3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
      p.points.push_back(PairState::Point{point, towardsA, pt.getDistance()});
      p.impulseOnA += towardsA * pt.getAppliedImpulse();
    }
  }
}

void PhysicsWorldImpl::Dispatch(const std::map<PairKey, PairState>& before,
                                const std::map<PairKey, PairState>& after) {
  std::vector<Event> triggers, collisions;
  auto add = [&](Phase phase, const PairState& p) { (p.trigger ? triggers : collisions).push_back({phase, &p}); };
  auto i = before.begin();
  auto j = after.begin();
  while (i != before.end() || j != after.end()) {
    if (j == after.end() || (i != before.end() && i->first < j->first)) {
      add(Phase::Exit, i->second);
      ++i;
    } else if (i == before.end() || j->first < i->first) {
      add(Phase::Enter, j->second);
      ++j;
    } else {
      // The same two colliders touch again; a pair that switched kind counts as new.
      if (i->second.trigger == j->second.trigger) {
        add(Phase::Stay, j->second);
      } else {
        add(Phase::Exit, i->second);
        add(Phase::Enter, j->second);
      }
      ++i;
      ++j;
    }
  }
  for (const Event& e : triggers) {
    // Both colliders must still exist: a destroyed one cannot be handed to the other side.
    if (!e.pair->a.get() || !e.pair->b.get()) continue;
    SendTrigger(e.phase, e.pair->a.get(), e.pair->bodyA.get(), e.pair->b.get());
    if (!e.pair->a.get() || !e.pair->b.get()) continue;
    SendTrigger(e.phase, e.pair->b.get(), e.pair->bodyB.get(), e.pair->a.get());
  }
  for (const Event& e : collisions) {
    if (!e.pair->a.get() || !e.pair->b.get()) continue;
    SendCollision(e.phase, e.pair->a.get(), e.pair->bodyA.get(), MakeCollision(*e.pair, true, e.phase));
    if (!e.pair->a.get() || !e.pair->b.get()) continue;
    SendCollision(e.phase, e.pair->b.get(), e.pair->bodyB.get(), MakeCollision(*e.pair, false, e.phase));
  }
}

}  // namespace eng::detail
