/*
 * Puts each ride test on a 1920x1080 screen whose safe area is the whole screen, finds active
 * objects by name, and captures the world to one image or one per reference size.
 */
#include "ride_hud_test_support.h"

#include "engine/core/screen.h"
#include "gui_test_kit.h"

namespace game::test {

void RideScreensTestBase::SetUp() {
  RideTest::SetUp();
  eng::Screen::SetSize(1920, 1080);
  eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
}

eng::GameObject* RideScreensTestBase::Named(eng::GameObject* root, const std::string& name) const {
  eng::GameObject* go = nullptr;
  // A null root skips the search and fails like a missing name; the null is still returned, so
  // callers check it.
  if (root)
    for (eng::Transform* t : root->GetComponentsInChildren<eng::Transform>(false))
      if (t->gameObject()->name() == name) {
        go = t->gameObject();
        break;
      }
  EXPECT_NE(go, nullptr) << "no active " << name;
  return go;
}

std::string RideScreensTestBase::Capture(const std::string& file, int width, int height) {
  // The callback lets CaptureWorld advance this test's world two frames.
  return CaptureWorld(*world, render_, file, width, height, [this] { Step(2); });
}

std::vector<std::string> RideScreensTestBase::CaptureBoth(const std::string& name) {
  std::vector<std::string> paths;
  for (const CaptureSize& size : CaptureSizes())
    paths.push_back(Capture(name + "_" + size.Suffix() + ".png", size.width, size.height));
  return paths;
}

}  // namespace game::test
