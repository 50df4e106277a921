#include "gui_test_kit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/data/text_case.h"
#include "engine/data/files.h"
#include "engine/platform/platform.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/core/enum_table.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fonts.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/locale_table.h"
#include "game/gui/framework/panel_checks.h"
#include "game/garage/home/garage_templates.h"
#include "game/garage/store/store_screens.h"
#include "game/gui/ridechoice/ride_choice_templates.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game::test {

void PrepareCanvas(eng::GameObject* go, bool tagged) {
  go->AddComponent<eng::Canvas>();
  go->AddComponent<eng::CanvasScaler>()->referenceResolution = PanelLayout::kReferenceResolution;
  if (tagged) go->SetTag(std::string(GUIManager::MAIN_CANVAS_TAG));
}

void GuiTest::SetUp() {
  CoreTest::SetUp();
  // The shipped English table.
  eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
  eng::Screen::SetSize(1920, 1080);
  eng::Screen::SetSafeArea(eng::Rect(0, 0, 1920, 1080));
  GuiNeighbours::SetWallet(&wallet);
  GuiNeighbours::SetAds(&ads);
  GuiNeighbours::SetQuit(&quit);
  GuiNeighbours::SetChestOpenings(&chests);
  GuiNeighbours::SetConnectionEvents(&connection);
  GuiNeighbours::SetStore(&GarageStoreScreens::instance());  // as the game's start-up does
  addresses = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(addresses);  // no test starts the desktop's opener
  // A template wired with a run-time listener fails the test that builds it.
  PanelChecks::SetProblemHandler([](const std::string& problem) { ADD_FAILURE() << problem; });
  world = std::make_unique<eng::World>();
  RegisterFrameworkPanelTemplates(*world);
  RegisterGaragePanelTemplates(*world);
  RegisterRideChoicePanelTemplates(*world);
  eng::GameObject* boot = world->CreateGameObject("GUIManager");
  manager = boot->AddComponent<GUIManager>();
  world->DontDestroyOnLoad(boot);
  driver = std::make_unique<eng::UiTestDriver>(*world);
}

void GuiTest::TearDown() {
  // The driver was built on the world, so it goes first. `manager` and `render_` point into the
  // world and must not be used after its reset.
  driver.reset();
  world.reset();
  CoreTest::TearDown();
}

void GuiTest::PressBack() {
  // Press and release are both queued before the single frame, so the whole key press falls into
  // one Step.
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  Step();
}

void GuiTest::ClickNamed(eng::GameObject* root, const std::string& name) {
  eng::GameObject* target = eng::UiTestDriver::FindByName(root, name);
  // The assertion leaves this helper at once, so a null target never reaches Click.
  ASSERT_NE(target, nullptr) << name;
  ui().Click(target);
}

std::string CaptureWorld(eng::World& world, eng::RenderSystem*& render, const std::string& file, int width, int height,
                         const std::function<void()>& step) {
  // Only the first call for a world creates the device; later calls reuse the system and just
  // resize it. The caller therefore has to keep one `render` pointer per world and start it at
  // null.
  if (!render) {
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = width;
    s.height = height;
    std::unique_ptr<eng::RenderDevice> device;
    try {
      device = eng::CreateRenderDevice(s);
    } catch (const std::exception& e) {
      // `render` stays null on this path, so the next capture tries to create the device again.
      ADD_FAILURE() << "no headless GL device: " << e.what();
      return {};
    }
    // The world takes ownership; `render` is only a borrowed pointer and is valid as long as the
    // world is.
    render = world.AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
  }
  render->OnResized(width, height);
  // Kept equal to the new size: an area left at 1920x1080 would reach beyond a 1024x768 screen.
  eng::Screen::SetSafeArea(eng::Rect(0, 0, float(width), float(height)));
  // Runs after the resize, so layout and drawing both happen at the requested size.
  step();
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; both cases give "/tmp/kv_gui".
  std::filesystem::path dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_gui";
  std::filesystem::create_directories(dir);
  std::string path = (dir / file).string();
  eng::UiTestDriver ui(world);
  EXPECT_TRUE(ui.CapturePng(path)) << path;
  return path;
}

std::string GuiTest::Capture(const std::string& file, int width, int height) {
  return CaptureWorld(*world, render_, file, width, height, [this] { Step(2); });
}

const std::map<std::string, std::string>& EnglishTable() {
  // The lambda runs on the first call only. It reads from the source tree instead of the data
  // path, so tests that redirect the data path still compare against the shipped table. An
  // unreadable file leaves the table empty, which the caller checks.
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    std::ifstream f(KV_SOURCE_DIR "/assets/Locales/locales - english.csv", std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    LocaleTable::Parse(text.str(), t);
    return t;
  }();
  return table;
}

::testing::AssertionResult AllTextKeysInEnglishTable(eng::GameObject* root) {
  if (!root) return ::testing::AssertionFailure() << "no root";
  const auto& table = EnglishTable();
  // Without this check an unreadable file would be reported as a long list of missing keys.
  if (table.empty()) return ::testing::AssertionFailure() << "the English table could not be read";
  std::ostringstream missing;
  int count = 0, checked = 0;
  for (TextLocalization* loc : root->GetComponentsInChildren<TextLocalization>(true)) {
    if (loc->forcedText()) continue;  // a ready text, not a key
    std::string key = loc->key;
    // The project-defined component shows keyKV, so its inherited `key` says nothing about the
    // text on screen.
    if (auto* project = dynamic_cast<TextLocalizationProjectDefined*>(loc)) key = project->keyKV;
    if (key.empty()) continue;  // filled by the screen when it shows
    ++checked;
    // The table's keys are lower case, so a label's "Hello" is looked up as "hello".
    if (table.count(eng::AsciiToLower(key))) continue;
    ++count;
    missing << "\n  \"" << key << "\" on " << loc->gameObject()->name();
    // Lists the ancestors up to and including `root`: a label Title in Window under the root Panel
    // prints "Title < Window < Panel". When `root` has no parent the walk ends at null.
    for (eng::Transform* t = loc->transform()->parent(); t && t != root->transform()->parent(); t = t->parent())
      missing << " < " << t->gameObject()->name();
  }
  // A tree with no keys to check also passes, with "0 keys found", so the message is worth reading
  // when a screen should have texts.
  if (count == 0) return ::testing::AssertionSuccess() << checked << " keys found";
  return ::testing::AssertionFailure() << count << " of " << checked << " text keys are missing from the English table:"
                                       << missing.str();
}

::testing::AssertionResult TextsFitTheirBoxes(eng::GameObject* root) {
  if (!root) return ::testing::AssertionFailure() << "no object";
  std::ostringstream out;
  int count = 0, checked = 0;
  for (eng::Text* text : root->GetComponentsInChildren<eng::Text>()) {
    if (!text->enabled() || text->plainText().empty()) continue;
    auto* rt = text->rectTransform();
    if (!rt) continue;
    ++checked;
    const eng::TextLayout& layout = text->layout();
    const float boxW = rt->size().x * text->PixelsPerUnit(nullptr);
    const bool tooWide = layout.width > boxW + 2.0f;
    const bool cut = text->lineCount() < int(layout.lines.size());
    if (!tooWide && !cut) continue;
    ++count;
    std::string path = text->gameObject()->name();
    for (eng::Transform* t = text->transform()->parent(); t && t->gameObject() != root; t = t->parent())
      path = t->gameObject()->name() + "/" + path;
    out << "\n  " << path << " \"" << text->plainText() << "\": ";
    if (tooWide) out << "lines " << layout.width << " px wide in a " << boxW << " px box";
    if (cut) out << (tooWide ? ", " : "") << text->lineCount() << " of " << layout.lines.size() << " lines shown";
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " of " << checked << " texts do not fit their boxes:" << out.str();
}

void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root, const std::function<void()>& step,
                                  const std::function<void(const std::string& file, int width, int height)>& capture) {
  LocalizationManager::SetLanguage(SystemLanguage::English);
  step();
  std::map<TextLocalization*, std::string> english;
  for (TextLocalization* t : root->GetComponentsInChildren<TextLocalization>())
    if (eng::Text* text = t->GetTextComponent(); text && !t->key.empty()) english[t] = text->text();
  const std::map<std::string, std::string> englishTable = LocalizationManager::locales();
  // Texts the screens write from code: an active text without a key whose words are one table
  // text (or its upper case) of exactly one key. Each must follow the language as keyed texts do.
  std::map<std::string, std::vector<std::string>> keysOfText;
  for (const auto& [key, text] : englishTable) {
    if (text.size() < 2) continue;
    keysOfText[text].push_back(key);
    const std::string upper = ExtensionsCommon::ToUpperLocalized(text);
    if (upper != text) keysOfText[upper].push_back(key);
  }
  struct CodeText {
    eng::Text* text;
    std::string key;
    bool upper;
    std::string shown;
  };
  std::vector<CodeText> codeTexts;
  for (eng::Text* text : root->GetComponentsInChildren<eng::Text>()) {
    if (!text->enabled() || !text->gameObject()->activeInHierarchy()) continue;
    if (text->gameObject()->GetComponent<TextLocalization>()) continue;
    auto it = keysOfText.find(text->text());
    if (it == keysOfText.end() || it->second.size() != 1) continue;
    const std::string& key = it->second.front();
    codeTexts.push_back({text, key, englishTable.at(key) != text->text(), text->text()});
  }
  for (const auto& [language, displayName] : LocalizationManager::supportedLanguages()) {
    const std::string name = eng::AsciiToLower(std::string(eng::EnumToString(language)));
    SCOPED_TRACE(screen + " in " + name);
    LocalizationManager::SetLanguage(language);
    step();
    int followed = 0;
    for (const auto& [t, shownInEnglish] : english) {
      auto it = englishTable.find(eng::AsciiToLower(t->key));
      if (it == englishTable.end() || LocalizationManager::GetLocale(t->key) == it->second) continue;
      if (t->GetTextComponent()->text() != shownInEnglish) ++followed;
      else ADD_FAILURE() << t->gameObject()->name() << " still shows \"" << shownInEnglish << "\"";
    }
    if (language != SystemLanguage::English) {
      EXPECT_GT(followed, 0) << "no text of the screen follows the language";
    }
    for (const CodeText& c : codeTexts) {
      std::string expected = LocalizationManager::GetLocale(c.key);
      if (c.upper) expected = ExtensionsCommon::ToUpperLocalized(expected);
      if (expected == c.shown) continue;
      EXPECT_EQ(c.text->text(), expected) << c.text->gameObject()->name() << " (written from code, key \"" << c.key
                                          << "\") does not follow the language";
    }
    const int missingBefore = eng::UiFonts::Default().missingGlyphCount();
    for (const CaptureSize& size : CaptureSizes()) {
      capture("locale_" + name + "_" + screen + "_" + size.Suffix() + ".png", size.width, size.height);
      EXPECT_TRUE(TextsFitTheirBoxes(root)) << "at " << size.Suffix();
    }
    EXPECT_EQ(eng::UiFonts::Default().missingGlyphCount(), missingBefore) << "glyphs no shipped font has";
  }
  LocalizationManager::SetLanguage(SystemLanguage::English);
}

::testing::AssertionResult GuiTest::InsideScreen(eng::GameObject* go) {
  if (!go) return ::testing::AssertionFailure() << "no object";
  const eng::Rect r = ui().ScreenRect(go);
  // The size is read at the time of the call, so after a capture it's the captured size that
  // counts. An edge at -0.4 passes, one at -0.6 fails; the slack absorbs rounding from canvas
  // scaling.
  const float w = float(eng::Screen::width()), h = float(eng::Screen::height()), slack = 0.5f;
  if (r.xMin() >= -slack && r.yMin() >= -slack && r.xMax() <= w + slack && r.yMax() <= h + slack)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << go->name() << " spans x " << r.xMin() << ".." << r.xMax() << " y " << r.yMin()
                                       << ".." << r.yMax() << " pixels, outside the " << w << "x" << h << " screen";
}

std::vector<std::string> GuiTest::CaptureScreens(const std::string& name, eng::GameObject* window) {
  std::vector<std::string> paths;
  for (const CaptureSize& size : CaptureSizes()) {
    paths.push_back(Capture(name + "_" + size.Suffix() + ".png", size.width, size.height));
    // Chosen anew for each size, since the frames run by Capture may change which panel is shown.
    eng::GameObject* box = window;
    if (!box) {
      const std::vector<BaseGUIPanel*> panels = manager->panelsInstances();
      // Walks from the back of the list, where the newest panel is, and skips hidden ones. If no
      // panel is shown, `box` stays null and InsideScreen reports "no object".
      for (auto it = panels.rbegin(); it != panels.rend() && !box; ++it) {
        if (!(*it)->gameObject()->activeInHierarchy()) continue;
        box = eng::UiTestDriver::FindByName((*it)->gameObject(), "Window");
        if (!box) box = (*it)->gameObject();
      }
    }
    EXPECT_TRUE(InsideScreen(box)) << "at " << size.Suffix();
  }
  return paths;
}

void GuiTest::ExpectScreensMatchReferences(const std::string& name, eng::GameObject* window,
                                           const ImageTolerance& tolerance) {
  const std::vector<std::string> paths = CaptureScreens(name, window);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A failed capture has already been reported. Going on would add a second failure, or make the
    // file copy throw when references are being updated.
    if (paths[i].empty()) continue;
    // CaptureScreens returns its paths in CaptureSizes() order, so the same index gives the suffix
    // of the matching reference.
    EXPECT_TRUE(MatchesReferencePng(paths[i], ReferencePngPath(name + "_" + CaptureSizes()[i].Suffix() + ".png"), tolerance));
  }
}

}  // namespace game::test
