// Localised text components: keys, ready texts, parameters, upper case and language changes.
#include "game/gui/framework/text_localization.h"

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/ui/text.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/base_canvas.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

// Replaces the shipped locale tables with two tiny ones for each test, so the expected texts are
// known here and don't depend on the game's translations. "city" has the same text in both
// languages, so any difference in its upper case comes from the language rules alone.
class TextLocalizationTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Must follow GuiTest::SetUp, which points the data path at the shipped assets; set earlier,
    // this path would be overwritten.
    eng::Files::SetDataPath(folder.path().string());
    folder.Write("Locales/locales - english.csv", "city,istanbul\nscore,{0} / {1}\nhello,Hello\nwelcome,Welcome {0}\n");
    folder.Write("Locales/locales - turkish.csv", "city,istanbul\nscore,{0} / {1}\nhello,Merhaba\nwelcome,Hoş geldin {0}\n");
    LoadScreensScene<BaseCanvas>();
  }
  template <class T = TextLocalization>
  T* Make(const std::string& key, bool uppercase = false) {
    auto* go = world->CreateGameObject<eng::RectTransform>("Label", canvasGO()->transform());
    go->AddComponent<eng::Text>();
    T* loc = go->AddComponent<T>();
    // The fields are filled in after AddComponent but before the caller's first Step, so the start
    // of the component already sees them.
    loc->key = key;
    loc->uppercase = uppercase;
    return loc;
  }
  static std::string Shown(TextLocalization* loc) { return loc->gameObject()->GetComponent<eng::Text>()->text(); }
};

TEST_F(TextLocalizationTest, KeysShowFromTheStartAndFollowLanguageChanges) {
  TextLocalization* loc = Make("hello");
  loc->SetKey("hello");
  EXPECT_EQ(Shown(loc), "") << "nothing before the start";
  Step();
  EXPECT_EQ(Shown(loc), "Hello");
  // No Step follows, so the label has to be updated within the SetLanguage call itself.
  LocalizationManager::SetLanguage(SystemLanguage::Turkish);
  EXPECT_EQ(Shown(loc), "Merhaba");

  // A ready text survives the language change; a key afterwards shows in the current language.
  loc->SetText("ready text");
  EXPECT_EQ(Shown(loc), "ready text");
  LocalizationManager::SetLanguage(SystemLanguage::English);
  EXPECT_EQ(Shown(loc), "ready text");
  loc->SetKey("hello");
  EXPECT_EQ(Shown(loc), "Hello");

  // Missing keys show themselves, no key shows nothing; an inactive label re-applies too.
  loc->SetKey("no_such_key");
  EXPECT_EQ(Shown(loc), "no_such_key");
  loc->SetKey("hello");
  // The label stays inactive through the language change and the check, so the new text can't come
  // from a frame update or from being enabled again.
  loc->gameObject()->SetActive(false);
  LocalizationManager::SetLanguage(SystemLanguage::Turkish);
  EXPECT_EQ(Shown(loc), "Merhaba");
  TextLocalization* empty = Make("");
  Step();
  EXPECT_EQ(Shown(empty), "");
}

TEST_F(TextLocalizationTest, UpperCaseFollowsTheLanguageAndNeverTouchesReadyTexts) {
  TextLocalization* loc = Make("city", true);
  Step();
  EXPECT_EQ(Shown(loc), "ISTANBUL");
  LocalizationManager::SetLanguage(SystemLanguage::Turkish);
  EXPECT_EQ(Shown(loc), "İSTANBUL");
  // In Turkish the dotless "ı" becomes "I" and the dotted "i" becomes "İ", so both letters need
  // the language's own mapping.
  EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("ılık"), "ILIK");
  // uppercase is still true on this label; the lower-case result shows that SetText bypasses it.
  loc->SetText("istanbul");
  EXPECT_EQ(Shown(loc), "istanbul");
  LocalizationManager::SetLanguage(SystemLanguage::English);
  EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("istanbul"), "ISTANBUL");
}

TEST_F(TextLocalizationTest, ParametersFormatOrFailLoudly) {
  struct Case {
    const char* key;
    std::vector<std::string> params;
    bool uppercase;
    std::string shown;
    int formatErrors;
  };
  // With only "3" given, {1} has no value, so the raw pattern stays and one error is logged. With
  // no parameters the pattern is shown as it is, without an error. "Ali" turns into "ALI", so
  // upper case covers the inserted value too.
  const Case cases[] = {
      {"score", {"3", "10"}, false, "3 / 10", 0},
      {"score", {"3"}, false, "{0} / {1}", 1},
      {"score", {}, false, "{0} / {1}", 0},
      {"welcome", {"Ali"}, true, "WELCOME ALI", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* loc = Make<TextLocalizationWithParams>(c.key, c.uppercase);
    Step();
    // Opened after the Step, so the counts below leave out anything logged while the label started
    // without parameters.
    eng::LogCapture log;
    loc->SetParams(c.params);
    EXPECT_EQ(Shown(loc), c.shown);
    // The whole line: the localised text and the number of parameters given.
    const std::string line = "Cant format text {0} / {1} whith parameters.Length=" + std::to_string(c.params.size());
    int exact = 0;
    for (const eng::LogEntry& e : log.entries()) exact += e.type == eng::LogType::Error && e.message == line;
    EXPECT_EQ(exact, c.formatErrors);
    EXPECT_EQ(log.Count("Cant format text", eng::LogType::Error), c.formatErrors);
    loc->SetText("forced");
    EXPECT_EQ(Shown(loc), "forced");
  }
  auto* three = Make<TextLocalizationWithParams>("welcome");
  three->GetTextComponent();
  // "Welcome {0}" uses one value, so "b" and "c" are surplus and are dropped without spoiling the
  // text. No Step has run for this label.
  three->SetParams("a", "b", "c");
  EXPECT_EQ(Shown(three), "Welcome a") << "shown at once once the text component is known";
}

TEST_F(TextLocalizationTest, ProjectDefinedShowsItsOwnKey) {
  auto* loc = Make<TextLocalizationProjectDefined>("");
  // The two fields hold different keys, so the shown text tells which one is used: "hello" from
  // keyKV, where keyZOR would give "istanbul".
  loc->keyZOR = "city";
  loc->keyKV = "hello";
  Step();
  EXPECT_EQ(Shown(loc), "Hello");
  LocalizationManager::SetLanguage(SystemLanguage::Turkish);
  EXPECT_EQ(Shown(loc), "Merhaba");
}

}  // namespace
}  // namespace game::test
