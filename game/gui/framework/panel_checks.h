#pragma once
// Start-up checks of the game's screens.
//
// Names. Code that names a panel type by a string declares those names next to their use
// (game/core/panel_names.h). When the game has registered its start-up templates (the end of the
// start scene's set-up, game/app/app_setup.cpp) every declared name is looked up as a template
// "GUI/Panels/<name>"; an unknown one logs the error "Unknown panel name <name> (used by <user>)".
// tests/game/app/panel_checks_test.cpp runs the check over the whole game's start-up.
//
// Templates. A control inside a panel template must be wired with a persistent listener: a clone
// copies no run-time listener (a lambda), so the screen the registry shows would never answer.
// `RegisterPanelTemplate` audits each template when it is built and logs
// "Panel template <path>: run-time listener on <object path> (<event>) is not cloned; bind a
// persistent listener"; a problem handler set by the tests (the screen test kit sets one that fails
// the test) is called with the same text. `CheckTemplates` builds every panel template registered
// so far and returns the problems.
//
// The declared names are constant; the registered template paths and the problem handler join the
// services reset. Main thread only (declarations run at static initialisation).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/panel_names.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class PanelChecks {
 public:
  /// The declared names that have no panel template on the world.
  static std::vector<PanelNameUse> UnknownNames(const eng::World& world);
  /// Logs one error per unknown name; returns how many.
  static int CheckNames(const eng::World& world);

  /// Remembers a registered panel template (RegisterPanelTemplate does).
  static void NoteTemplate(const std::string& path);
  static const std::vector<std::string>& templatePaths();
  /// The problems of one built template: its run-time listeners. Each is logged and passed to the
  /// problem handler.
  static std::vector<std::string> AuditTemplate(const std::string& path, eng::GameObject* root);
  /// Builds every panel template noted on this world and returns the problems found.
  static std::vector<std::string> CheckTemplates(eng::World& world);
  /// Called with each problem's text (tests fail on it); null: only the log.
  static void SetProblemHandler(std::function<void(const std::string&)> handler);
};

}  // namespace game

