#include "tools/drive_scenario/test_track.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"

namespace game {

TestTrack TestTrack::Layout() {
  TestTrack t;
  const float f = kFenceHalfSize;
  const float thick = 1;
  t.walls = {
      {0, f + thick / 2, 2 * f + 2 * thick, thick},   // north fence
      {0, -f - thick / 2, 2 * f + 2 * thick, thick},  // south fence
      {f + thick / 2, 0, thick, 2 * f},               // east fence
      {-f - thick / 2, 0, thick, 2 * f},              // west fence
      {0, 45, 80, 1},                                  // barrier across the north of the centre
      {92, -20, 6, 40},                                // block east of the centre
      {-128, -50, 1, 220},                             // pit wall along the west straight
  };
  return t;
}

TestTrack TestTrack::Build() {
  TestTrack t = Layout();
  eng::GameObject* ground = eng::GameObject::Create("TestGround");
  ground->SetTag("surface_asphalt");
  auto* box = ground->AddComponent<eng::BoxCollider>();
  box->SetSize({2 * kGroundHalfSize, 2, 2 * kGroundHalfSize});
  box->SetCenter({0, -1, 0});
  int n = 0;
  for (const TrackWall& w : t.walls) {
    eng::GameObject* wall = eng::GameObject::Create("Wall" + std::to_string(n++));
    wall->SetTag("wall");
    auto* collider = wall->AddComponent<eng::BoxCollider>();
    collider->SetSize({w.sizeX, w.height, w.sizeZ});
    wall->transform()->SetPosition({w.centerX, w.height / 2, w.centerZ});
  }
  return t;
}

}  // namespace game
