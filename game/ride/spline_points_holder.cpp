#include "game/ride/spline_points_holder.h"

#include "engine/core/game_object.h"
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

}  // namespace game

KV_COMPONENT(game::SplinePointsHolder, "SplinePointsHolder");
