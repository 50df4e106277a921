// The ride's minimap: the picture pivoted on the car's point and turned by its yaw, markers placed,
// turned and faded by distance (or hidden), and the placement toggled by the key and the map.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/ride/minimap.h"
#include "game/ride/map_points_holder.h"
#include "ride_hud_test_support.h"

namespace game::test {
namespace {

class MiniMapTest : public RideScreensTestBase {
 protected:
  void Ride() {
    ReachGarage();
    StartRiding(RideMode::TIME_ATTACK, 2);
    ASSERT_NE(Panel<MiniMapPanel>(), nullptr);
    controller = MapCanvasController::Instance();
    ASSERT_NE(controller, nullptr);
    // The stand-in track has no map points: the test's own, the picture's centre at (100, 0, 50)
    // and 200 m between the corners.
    eng::GameObject* points = world->CreateGameObject("MapPoints");
    auto* holder = points->AddComponent<MapPointsHolder>();
    holder->semiCenterPoint = world->CreateGameObject("c", points->transform())->transform();
    holder->semiCenterPoint->SetPosition({100, 0, 50});
    holder->leftBottomPoint = world->CreateGameObject("lb", points->transform())->transform();
    holder->leftBottomPoint->SetPosition({0, 0, -50});
    holder->rightTopPoint = world->CreateGameObject("rt", points->transform())->transform();
    holder->rightTopPoint->SetPosition({200, 0, 150});
    controller->Start();  // takes the points
    player = world->CreateGameObject("Player")->transform();
    controller->SetPlayerTransform(player);
  }
  MapMarker* Marker(eng::Vector3 at, float yaw = 0) {
    eng::GameObject* go = world->CreateGameObject("Opponent");
    go->transform()->SetPosition(at);
    go->transform()->SetRotation(eng::Quaternion::Euler(0, yaw, 0));
    auto* m = go->AddComponent<MapMarker>();
    return m;
  }
  eng::RectTransform* road() const { return controller->roadImage->rectTransform(); }
  MapCanvasController* controller = nullptr;
  eng::Transform* player = nullptr;
};

TEST_F(MiniMapTest, ThePicturePivotsOnTheCarsPointAndTurnsWithItsHeading) {
  Ride();
  struct Case {
    eng::Vector3 at;
    float yaw;
  };
  for (const Case c : {Case{{100, 0, 50}, 0}, Case{{356, 0, 50}, 90}, Case{{-28, 3, 178}, 225}, Case{{100, 0, 306}, 359}}) {
    player->SetPosition(c.at);
    player->SetRotation(eng::Quaternion::Euler(0, c.yaw, 0));
    Step();
    const float size = controller->roadCanvasSize;
    EXPECT_NEAR(road()->pivot().x, (c.at.x - 100) * 2 / size + 0.5f, 1e-5f) << c.at;
    EXPECT_NEAR(road()->pivot().y, (c.at.z - 50) * 2 / size + 0.5f, 1e-5f) << c.at;
    EXPECT_NEAR(road()->localPosition().x, 0, 1e-4f);
    EXPECT_NEAR(road()->localPosition().y, 0, 1e-4f);
    EXPECT_NEAR(std::fmod(road()->eulerAngles().z + 360, 360), c.yaw, 1e-2f) << c.at;
  }
  // The controller is drawn below the other parts of the panel.
  EXPECT_EQ(controller->transform()->GetSiblingIndex(), 0);
}

TEST_F(MiniMapTest, MarkersFadeOrHideByDistanceAndTurnByTheYawDifference) {
  Ride();
  struct Case {
    const char* what;
    bool hideOutOfRadius;
    float radar, maxRadar, distance;
    bool visible;
    float opacity;
  };
  const Case cases[] = {{"defaults, inside", true, 10, 10, 6, true, 0.7f},
                        {"defaults, beyond 10", true, 10, 10, 10.5f, false, 0},
                        {"fading at 20", false, 10, 30, 20, true, 0.5f},
                        {"fading at 28, the least", false, 10, 30, 28, true, 0.3f},
                        {"fading, beyond 30", false, 10, 30, 31, false, 0},
                        {"fading, inside", false, 10, 30, 4, true, 0.7f}};
  player->SetPosition({0, 0, 0});
  player->SetRotation(eng::Quaternion::Euler(0, 30, 0));
  for (const Case& c : cases) {
    controller->hideOutOfRadius = c.hideOutOfRadius;
    controller->radarDistance = c.radar;
    controller->maxRadarDistance = c.maxRadar;
    MapMarker* m = Marker({0, 5, c.distance}, 30 + 90);
    m->color = eng::Color(1, 0, 0, 1);
    Step(2);
    ASSERT_NE(m->MarkerImage(), nullptr) << c.what;
    EXPECT_EQ(m->isVisible(), c.visible) << c.what;
    if (c.visible) {
      EXPECT_NEAR(m->MarkerImage()->color().a, c.opacity, 1e-5f) << c.what;
      EXPECT_EQ(m->MarkerImage()->color().r, 1) << c.what;
      // Turned by −90 for a car at the player's yaw plus 90.
      EXPECT_NEAR(m->MarkerImage()->transform()->localEulerAngles().z, 270, 1e-2f) << c.what;
      // Placed at its offset scaled by the picture's width over the points' 200 m, turned with the map.
      const eng::Vector3 expected = road()->rotation() * eng::Vector3(0, c.distance / 200 * road()->rect().width, 0);
      EXPECT_NEAR(m->MarkerImage()->transform()->localPosition().x, expected.x, 1e-3f) << c.what;
      EXPECT_NEAR(m->MarkerImage()->transform()->localPosition().y, expected.y, 1e-3f) << c.what;
    }
    world->DestroyImmediate(m->gameObject());
  }
  // Shown regardless of distance, or not at all when inactive.
  controller->hideOutOfRadius = true;
  MapMarker* far = Marker({0, 0, 500});
  far->showAlways = true;
  Step(2);
  EXPECT_TRUE(far->isVisible());
  far->isActive = false;
  Step();
  EXPECT_FALSE(far->isVisible());
  // The marker's image goes with its car.
  eng::GameObject* image = far->MarkerImage()->gameObject();
  world->DestroyImmediate(far->gameObject());
  Step();
  EXPECT_EQ(controller->markerGroup()->transform()->childCount(), 0) << image;
}

// Equal distances leave no band to fade in: a marker past them is beyond the far distance and
// hidden, so the guard against a band of no width is never reached.
TEST_F(MiniMapTest, EqualDistancesWithFadingShowInsideAndHideBeyondWithoutAnError) {
  Ride();
  controller->hideOutOfRadius = false;
  controller->radarDistance = 10;
  controller->maxRadarDistance = 10;
  MapMarker* inside = Marker({0, 0, 5});
  Step(2);
  ASSERT_TRUE(inside->isVisible());
  LogCapture log;
  inside->transform()->SetPosition({0, 0, 10.5f});
  Step(3);
  EXPECT_EQ(log.Count(eng::LogType::Error, "Max radar distance should be bigger than radar distance"), 0);
  EXPECT_FALSE(inside->isVisible());
  inside->transform()->SetPosition({0, 0, 10});
  Step();
  EXPECT_TRUE(inside->isVisible());
  EXPECT_NEAR(inside->MarkerImage()->color().a, 0.7f, 1e-6f);
}

TEST_F(MiniMapTest, TheMapTogglesItsPlacementByTheKeyAndByATap) {
  Ride();
  auto* panel = Panel<MiniMapPanel>();
  auto* rt = static_cast<eng::RectTransform*>(panel->transform());
  EXPECT_TRUE(panel->minimized);
  eng::UiTestDriver ui(*world);
  ui.Click(Named(panel->gameObject(), "RoadButton"));
  EXPECT_FALSE(panel->minimized);
  EXPECT_EQ(rt->sizeDelta(), panel->maximizedPosition.sizeDelta);
  EXPECT_EQ(rt->anchorMin(), panel->maximizedPosition.anchorMin);
  panel->OnRoadButtonClick();
  EXPECT_TRUE(panel->minimized);
  EXPECT_EQ(rt->anchoredPosition(), panel->minimizedPosition.anchoredPosition);
  // The "Minimap" key hides and shows the map through the ride's screens.
  world->input().PushButton("Minimap", true);
  world->input().PushButton("Minimap", false);
  Step();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  world->input().PushButton("Minimap", true);
  world->input().PushButton("Minimap", false);
  Step();
  EXPECT_TRUE(panel->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game::test
