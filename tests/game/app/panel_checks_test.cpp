// The whole game's screens checked at start-up: every panel name the game passes as a string has a
// template once the start scene is up (an unknown one is logged as an error), and no registered
// panel template wires a control with a run-time listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/gui/framework/panel_checks.h"

namespace game {
namespace {

// Screens named by the game whose templates are not written yet. Remove a name when its screen
// lands: the test fails while a listed name has a template, so the list only shrinks.
const std::set<std::string> kScreensToCome = {};

class PanelChecksAppTest : public test::AppTest {};

TEST_F(PanelChecksAppTest, EveryPanelNameHasATemplateAndNoTemplateHasRuntimeListeners) {
  eng::LogCapture log;
  StartGame();
  Step(3);

  std::set<std::string> unknown;
  for (const PanelNameUse& use : PanelChecks::UnknownNames(*world)) {
    unknown.insert(use.name);
    EXPECT_TRUE(kScreensToCome.count(use.name)) << "unknown panel name " << use.name << " used by " << use.user;
    EXPECT_EQ(log.Count("Unknown panel name " + use.name + " (used by " + use.user + ")", eng::LogType::Error), 1)
        << "the start-up reports it once";
  }
  for (const std::string& name : kScreensToCome)
    EXPECT_TRUE(unknown.count(name)) << name << " has a template now: take it off the list of screens to come";
  EXPECT_FALSE(PanelNames::declared().empty());

  EXPECT_EQ(PanelChecks::CheckTemplates(*world), std::vector<std::string>{});
  EXPECT_GE(PanelChecks::templatePaths().size(), 12u) << "the framework's and the tutorial's templates at least";
}

}  // namespace
}  // namespace game
