// Choosing a language in `make run`'s window: on the settings screen (opened from the top bar) the
// language list, by mouse, loads German at once (the screen's texts change while it shows), the
// choice is stored, and the next start opens the garage in German. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/data/preference_store.h"

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

/// The "selectedLanguage" the game stored on the device (-1 when none).
int StoredLanguage(const fs::path& dir) {
  auto prefs = eng::PreferenceStore::Open((dir / "player" / "prefs.db").string());
  if (!prefs.ok()) return -1;
  return prefs.value()->GetInt("selectedLanguage", -1);
}

TEST(RunGameWindowTest, AGermanChosenOnTheSettingsScreenShowsAtOnceAndAfterTheNextStart) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed: window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-locales-"));
  ASSERT_TRUE(s.OpenOnHome());
  s.Pause(800);
  const WindowPicture home = s.Capture("run_lang_home.png");

  // The top bar's settings button, then the language list; its sixth row is German.
  s.Click(1874, 59, kPatientClick);
  WindowPicture english;
  bool settingsShown = false;  // a slow frame may take a while to draw it
  for (auto until = Clock::now() + std::chrono::seconds(20); !settingsShown && Clock::now() < until;) {
    s.Pause(300);
    english = s.Capture("run_lang_settings.png");
    settingsShown = english.ChangedIn(home, 400, 200, 1500, 900) > 20000;
  }
  ASSERT_TRUE(settingsShown) << "the settings screen opened\n" << s.LogTail();
  s.Pause(1000);
  english = s.Capture("run_lang_settings.png");
  s.Click(1454, 319, kPatientClick);
  // The list opens below the box (a slow frame may take a while to draw it).
  bool listShown = false;
  for (auto until = Clock::now() + std::chrono::seconds(20); !listShown && Clock::now() < until;) {
    s.Pause(300);
    listShown = s.Capture("run_lang_list.png").ChangedIn(english, 1300, 360, 1610, 900) > 3000;
  }
  ASSERT_TRUE(listShown) << "the language list opened\n" << s.LogTail();
  s.Click(1454, 633, kPatientClick);
  WindowPicture german;
  bool retexted = false;
  for (auto until = Clock::now() + std::chrono::seconds(20); !retexted && Clock::now() < until;) {
    s.Pause(300);
    german = s.Capture("run_lang_settings_german.png");
    retexted = german.ChangedIn(english, 600, 95, 1320, 170) > 500;
  }
  // The title and the left column's labels are re-texted while the screen shows.
  EXPECT_GT(german.ChangedIn(english, 600, 95, 1320, 170), 500) << "the title follows the language\n" << s.LogTail();
  EXPECT_GT(german.ChangedIn(english, 320, 200, 900, 740), 500) << "the labels follow the language";
  s.Click(1180, 925, kPatientClick);  // the screen's OK button
  s.Pause(800);

  // Started again on the same device: the stored choice, and the home in German.
  ASSERT_NO_FATAL_FAILURE(s.Restart());
  ASSERT_TRUE(s.OpenOnHome(false));
  s.Pause(1500);
  const WindowPicture again = s.Capture("run_lang_home_german.png");
  EXPECT_GT(again.ChangedIn(home, 0, 990, 1920, 1080), 300) << "the bottom bar's names are German";
  const fs::path dir = s.dir;
  PressCloseButton(s.x, s.window);
  EXPECT_EQ(WaitExit(s.guard.pid, 60.0), 0) << s.Log();
  EXPECT_EQ(StoredLanguage(dir), 15) << "German (the platform's language code 15) stored";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
