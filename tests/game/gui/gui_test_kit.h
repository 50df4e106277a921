#pragma once
// The screen test kit: a headless world with the panel registry on a kept boot object, a scene
// "Screens" whose main canvas (tagged "MAIN_CANVAS", 1920x1080 reference) holds the panels, the
// framework's and the garage's templates, the English texts of the shipped table, and fakes of the neighbouring
// services (wallet, ads, quit, chest openings, connection loss) installed in GuiNeighbours, and a
// recording address opener as the platform's. Screens
// are driven through the event system with `ui()` (clicks, taps, keys) and the back key with
// `PressBack()`; `Capture` renders the canvas headless to PNG at a given screen size.
//
// Later screen tests derive from GuiTest and register their own templates in SetUp. A screen's
// usual checks, after showing it:
//
//   EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));      // every key has an English text
//   ExpectScreensMatchReferences("MyPanel");                           // both sizes, window inside,
//                                                                       // against tests/game/gui/reference/
//
// References are written from the captures with KV_UPDATE_REFERENCES=1 (look at them before
// committing); image_compare.h holds the comparison and its tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/address_opener.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_test_driver.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "core_test_support.h"
#include "image_compare.h"

namespace eng {
class RenderSystem;
}

namespace game::test {

/// Canvas, scaler at the 1920x1080 reference resolution and the "MAIN_CANVAS" tag on the object.
void PrepareCanvas(eng::GameObject* go, bool tagged = true);

/// A screen size a screen is captured at.
struct CaptureSize {
  int width = 0, height = 0;
  /// "1920x1080".
  std::string Suffix() const { return std::to_string(width) + "x" + std::to_string(height); }
};
/// The sizes every screen is checked at: the reference 16:9 and a 4:3 tablet.
inline const std::vector<CaptureSize>& CaptureSizes() {
  static const std::vector<CaptureSize> sizes{{1920, 1080}, {1024, 768}};
  return sizes;
}
/// Renders `world` headless at `width` x `height` pixels (the render system is added to the world
/// on first use and kept in `render`), runs `step` to draw, and writes "$TMPDIR/kv_gui/<file>";
/// returns the path (empty, with a failure, without a headless device).
std::string CaptureWorld(eng::World& world, eng::RenderSystem*& render, const std::string& file, int width, int height,
                         const std::function<void()>& step);
/// Where reference PNGs live in the repository.
inline std::string ReferencePngPath(const std::string& file) { return KV_SOURCE_DIR "/tests/game/gui/reference/" + file; }

/// Every localisation key shown under `root` (TextLocalization components, inactive ones too, that
/// show a key rather than a ready text; `keyKV` of the project-defined ones) is a key of the shipped
/// English table "assets/Locales/locales - english.csv". The failure lists the missing keys and the
/// objects that use them.
::testing::AssertionResult AllTextKeysInEnglishTable(eng::GameObject* root);
/// The keys of the English table, lower case (read once).
const std::map<std::string, std::string>& EnglishTable();
/// Every shown text under `root` fits its box as it is laid out now: no line wider than the box
/// (a word that cannot wrap, or an unwrapped line), and no line cut off at the box's bottom. The
/// failure lists each text that does not fit, with its object and the sizes in pixels.
::testing::AssertionResult TextsFitTheirBoxes(eng::GameObject* root);
/// In each supported language (set while the screen shows, after `step`): the keyed texts under
/// `root` whose text differs from the English one change at once, and at each of CaptureSizes()
/// (`capture` draws "locale_<language>_<screen>_<w>x<h>.png" at that size) no glyph is missing and
/// every text fits its box. Leaves English loaded.
void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root, const std::function<void()>& step,
                                  const std::function<void(const std::string& file, int width, int height)>& capture);

class GuiTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Loads (single) a scene of that name with a main canvas of kind C (a BaseCanvas).
  template <class C>
  void LoadScreensScene(const std::string& name = "Screens");
  /// The main canvas object of the current screens scene.
  eng::GameObject* canvasGO() const { return manager->GetAnyCanvasGO(); }

  void Step(int frames = 1) { world->StepFrames(frames); }
  /// The "Cancel" button pressed and released (the device back key), then a frame.
  void PressBack();
  /// Clicks the object under `root` named `name` (depth first); fails the test when absent.
  void ClickNamed(eng::GameObject* root, const std::string& name);
  /// Renders the canvas at `width` x `height` pixels to "$TMPDIR/kv_gui/<file>"; returns the path
  /// (empty when no headless device could be made, with a test failure).
  std::string Capture(const std::string& file, int width, int height);
  /// Captures the canvas at every size of CaptureSizes() to "<name>_<w>x<h>.png" and checks at each
  /// that the box of `window` lies inside the screen (default: the newest shown panel's child named
  /// "Window", or the panel itself when it has none). Returns the paths in CaptureSizes() order.
  std::vector<std::string> CaptureScreens(const std::string& name, eng::GameObject* window = nullptr);
  /// CaptureScreens, then each capture against ReferencePngPath("<name>_<w>x<h>.png").
  void ExpectScreensMatchReferences(const std::string& name, eng::GameObject* window = nullptr,
                                    const ImageTolerance& tolerance = {});
  /// The box of `go` lies inside the current screen (half a pixel of slack).
  ::testing::AssertionResult InsideScreen(eng::GameObject* go);

  std::unique_ptr<eng::World> world;
  GUIManager* manager = nullptr;
  FakeWallet wallet;
  FakeRewardedAds ads;
  RecordingQuit quit;
  RecordingChestOpenings chests;
  ManualConnectionEvents connection;
  /// The platform's address opener during the test.
  std::shared_ptr<eng::RecordingAddressOpener> addresses;
  std::unique_ptr<eng::UiTestDriver> driver;
  eng::UiTestDriver& ui() { return *driver; }

 private:
  eng::RenderSystem* render_ = nullptr;
};

template <class C>
void GuiTest::LoadScreensScene(const std::string& name) {
  world->RegisterScene(name, [name](eng::Scene&) {
    eng::GameObject* go = eng::World::current().CreateGameObject<eng::RectTransform>(name + "Canvas");
    PrepareCanvas(go);
    go->AddComponent<C>();
  });
  world->LoadScene(name);
}

}  // namespace game::test
