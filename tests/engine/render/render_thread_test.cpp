// The device's render thread: jobs in order, errors handed back to the owner, and the frame split
// into a half that reads the scene and a half that only draws, so that the scene may change while
// a frame's draw calls run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/render_thread.h"
#include "engine/render/scene_collector.h"
#include "render_fixture.h"

namespace eng {
namespace {

using testing::RenderTest;

TEST(RenderThreadTest, RunsJobsInOrderAndHandsTheirErrorsToTheOwner) {
  gl::RenderThread thread;
  std::vector<int> order;  // written on the render thread only, read after a Run or Sync
  for (int i = 0; i < 3; ++i)
    thread.Post([&order, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      order.push_back(i);
    });
  thread.Run([&order] { order.push_back(3); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(thread.finished(), 4u);

  // A waited-for job's error comes back from Run itself, and is not kept.
  EXPECT_THROW(thread.Run([] { throw std::runtime_error("run"); }), std::runtime_error);
  EXPECT_NO_THROW(thread.Sync());

  // A posted job's error comes back once, from the owner's next call; the jobs after it still run.
  thread.Post([] { throw std::runtime_error("first"); });
  thread.Post([] { throw std::runtime_error("second"); });
  thread.Post([&order] { order.push_back(4); });
  try {
    thread.Sync();
    ADD_FAILURE() << "the posted job's error was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_NO_THROW(thread.Sync());
  EXPECT_EQ(order.back(), 4);

  // Stopping runs what is queued, drops a kept error, and refuses work after.
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i)
    thread.Post([&ran] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++ran;
    });
  thread.Post([] { throw std::runtime_error("late"); });
  thread.Stop();
  EXPECT_EQ(ran.load(), 5);
  EXPECT_THROW(thread.Post([] {}), std::logic_error);
  thread.Stop();
}

// Submit draws the frame as Gather found it: a mesh moved, a material recoloured and the last
// reference to another mesh dropped in between change nothing in that frame, and show in the next.
TEST_F(RenderTest, TheFrameDrawsTheSceneAsItsFirstHalfFoundIt) {
  OrthoCamera(5, Color::black);
  auto quad = ProceduralMesh::Quad(2, 2);
  MeshRenderer* moving = Show("moving", quad, Color::green, {0, 0, 0});
  auto gone = ProceduralMesh::Quad(2, 2);
  MeshRenderer* dropped = Show("dropped", gone, Color::blue, {3, 3, 0});
  gone.reset();

  gl::GlDevice device(gl::CreateEglContext(160, 120));
  Texture2D shot(1, 1);
  auto draw = [&] {
    FrameDrawList frame = SceneCollector::BuildFrame(*world_, 160, 120);
    device.Gather(frame, true, 160, 120);
    return frame;
  };

  FrameDrawList frame = draw();
  std::vector<Vector3> left = quad->vertices();
  for (Vector3& v : left) v.x -= 3;
  quad->SetVertices(left);
  quad->RecalculateBounds();
  moving->sharedMaterial()->SetColor(Color::red);
  Destroy(dropped->gameObject());
  world_->StepFrame(1.0f / 60, 1.0f / 60);  // the destroyed object goes
  device.Submit(frame);
  frame = {};  // the last reference to the dropped quad's mesh
  ASSERT_TRUE(device.ReadScreen(shot));
  Save(shot, "halves_first");
  // 2 m quads at 12 pixels a metre: 24 x 24 pixels each, where they were.
  EXPECT_EQ(CountNear(shot, Color32(0, 255, 0, 255), 3, 68, 48, 92, 72), 24 * 24);
  EXPECT_EQ(CountNear(shot, Color32(0, 0, 255, 255)), 24 * 24);
  EXPECT_EQ(CountNear(shot, Color32(255, 0, 0, 255)), 0);

  frame = draw();
  device.Submit(frame);
  ASSERT_TRUE(device.ReadScreen(shot));
  Save(shot, "halves_next");
  EXPECT_EQ(CountNear(shot, Color32(255, 0, 0, 255), 3, 32, 48, 56, 72), 24 * 24);
  EXPECT_EQ(CountNear(shot, Color32(0, 255, 0, 255)), 0);
  EXPECT_EQ(CountNear(shot, Color32(0, 0, 255, 255)), 0);
}

// Through the device itself: what Draw was given shows, however soon after it the scene changes,
// and the device reads back every frame given before it.
TEST_F(RenderTest, TheSceneMayChangeAsSoonAsDrawReturns) {
  OrthoCamera(5, Color::black);
  auto quad = ProceduralMesh::Quad(2, 2);
  MeshRenderer* r = Show("quad", quad, Color::green, {0, 0, 0});
  for (int i = 0; i < 20; ++i) {
    world_->StepFrame(1.0f / 60, 1.0f / 60);  // draws and presents
    const Color was = i % 2 ? Color::red : Color::green;
    r->sharedMaterial()->SetColor(i % 2 ? Color::green : Color::red);
    std::vector<Vector3> v = quad->vertices();
    for (Vector3& p : v) p.x += i % 2 ? -1.0f : 1.0f;
    quad->SetVertices(v);
    quad->RecalculateBounds();
    auto shot = render_->CaptureScreen();
    ASSERT_TRUE(shot);
    const int x0 = i % 2 ? 80 : 68;  // the frame drawn had the quad 1 m right on odd frames
    EXPECT_EQ(CountNear(*shot, Color32(was), 3, x0, 48, x0 + 24, 72), 24 * 24) << "frame " << i;
    EXPECT_EQ(render_->device()->lastStats().passes, 1);
  }
}

}  // namespace
}  // namespace eng
