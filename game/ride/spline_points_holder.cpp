/*
 * Builds and caches the track curve from the knot objects below this one, and holds the authoring
 * tools that edit those knots. GetSpline returns a pointer into the component's own cache, so the
 * curve stays owned here. The tools change only the scene objects and leave a cached curve as it
 * is.
 */
#include "game/ride/spline_points_holder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics.h"

namespace game {

BezierSplineNM* SplinePointsHolder::GetSpline() {
  if (!m_bSpline.spline) ReinitSpline();
  return &*m_bSpline.spline;
}

void SplinePointsHolder::ReinitSpline() { m_bSpline.spline.emplace(transform(), false); }

std::string SplinePointsHolder::DescribeFault() const { return BezierSplineNM::DescribeHierarchyFault(transform()); }

// The ray reaches 1500 m below the knot's old height. A knot without a hit stays where it is, but
// its handles are still flattened, to the knot's own local plane and not to the ground below them.
void SplinePointsHolder::DropKnotsToGround() {
  for (eng::Transform* knot : transform()->children()) {
    const eng::Vector3 p = knot->position();
    if (auto hit = eng::Physics::Raycast(p + eng::Vector3(0, 500, 0), eng::Vector3::down, 2000.0f)) knot->SetPosition(hit->point);
    std::vector<eng::Transform*> stack(knot->children().begin(), knot->children().end());
    while (!stack.empty()) {
      eng::Transform* h = stack.back();
      stack.pop_back();
      eng::Vector3 lp = h->localPosition();
      lp.y = 0;
      h->SetLocalPosition(lp);
      stack.insert(stack.end(), h->children().begin(), h->children().end());
    }
  }
}

// Takes the first child of each name. Clearing both references first lets Apply call it again
// after the names have changed.
void SplinePointsHolder::SplinePointHolder::Find() {
  fwd = nullptr;
  back = nullptr;
  eng::Transform* p = point.get();
  if (!p) return;
  for (eng::Transform* c : p->children()) {
    if (!fwd && c->gameObject()->name() == "fwd") fwd = c;
    if (!back && c->gameObject()->name() == "back") back = c;
  }
  if (!fwd) eng::Log::Error("Cant find fwd");
  if (!back) eng::Log::Error("Cant find back");
}

void SplinePointsHolder::SplinePointHolder::Apply() {
  if (!newSiblingIndexToApply) {
    eng::Log::Error("newSiblingIndexToApply == null!");
    return;
  }
  eng::Transform* p = point.get();
  if (!p) return;
  p->SetSiblingIndex(*newSiblingIndexToApply);
  p->gameObject()->SetName("p" + std::to_string(*newSiblingIndexToApply + 1));
  // Clearing the index makes a second Apply log an error instead of swapping the handles back.
  newSiblingIndexToApply.reset();
  eng::Transform* oldFwd = fwd.get();
  eng::Transform* oldBack = back.get();
  if (oldFwd) oldFwd->gameObject()->SetName("back");
  if (oldBack) oldBack->gameObject()->SetName("fwd");
  Find();
}

// All target indices are worked out before the first knot moves, because moving one shifts its
// siblings and would disturb the list being walked. Of 4 knots, the one at index 0 gets 4 - 1 - 0
// = 3 and becomes "p4".
void SplinePointsHolder::ReverseSpline() {
  std::vector<SplinePointHolder> knots;
  const int n = transform()->childCount();
  for (eng::Transform* c : transform()->children()) {
    SplinePointHolder h;
    h.point = c;
    h.Find();
    h.newSiblingIndexToApply = n - 1 - c->GetSiblingIndex();
    knots.push_back(std::move(h));
  }
  for (SplinePointHolder& h : knots) h.Apply();
  eng::Log::Info("ReverseSpline done!");
}

}  // namespace game

KV_COMPONENT(game::SplinePointsHolder, "SplinePointsHolder");
