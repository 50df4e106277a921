/*
 * Finds panel names without a template and template controls whose listeners a clone would lose.
 * Registered paths and an optional problem handler sit in one shared state that the services reset
 * empties. Registration notes a path, building a template audits it, and CheckTemplates walks the
 * noted paths to build and inspect what the given world has.
 */
#include "game/gui/framework/panel_checks.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/ui/listener_audit.h"
#include "game/gui/framework/gui_manager.h"

namespace game {
namespace {

struct TemplateState {
  std::vector<std::string> paths;
  std::function<void(const std::string&)> handler;
};

TemplateState& state() {
  // Created on first use, so it is ready whenever the first caller comes, whatever the order of
  // static initialisation.
  static TemplateState s;
  return s;
}

}  // namespace

KV_JOIN_RESET("panel checks", eng::ResetOrder::Game, [] { state() = TemplateState{}; });

std::vector<PanelNameUse> PanelChecks::UnknownNames(const eng::World& world) {
  std::vector<PanelNameUse> out;
  // A declared name such as "Shop" is looked up with the panels' resource path put in front.
  for (const PanelNameUse& use : PanelNames::declared())
    if (!world.HasTemplate(std::string(GUIManager::GUI_PANELS_RESOURCES_PATH) + use.name)) out.push_back(use);
  return out;
}

int PanelChecks::CheckNames(const eng::World& world) {
  const std::vector<PanelNameUse> unknown = UnknownNames(world);
  for (const PanelNameUse& use : unknown) eng::Log::Error("Unknown panel name " + use.name + " (used by " + use.user + ")");
  return int(unknown.size());
}

void PanelChecks::NoteTemplate(const std::string& path) {
  auto& paths = state().paths;
  // Registering a path again, for example for a second world, leaves a single entry.
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

const std::vector<std::string>& PanelChecks::templatePaths() { return state().paths; }

std::vector<std::string> PanelChecks::AuditTemplate(const std::string& path, eng::GameObject* root) {
  std::vector<std::string> problems;
  for (const eng::RuntimeListenerUse& use : eng::FindRuntimeListeners(root))
    problems.push_back("Panel template " + path + ": run-time listener on " + use.path + " (" + use.event +
                       ") is not cloned; bind a persistent listener");
  for (const std::string& p : problems) {
    eng::Log::Error(p);
    if (state().handler) state().handler(p);
  }
  return problems;
}

std::vector<std::string> PanelChecks::CheckTemplates(eng::World& world) {
  std::vector<std::string> problems;
  // A copy, because building a template inside the loop could note further paths and invalidate
  // iteration over the shared vector.
  const std::vector<std::string> paths = state().paths;
  for (const std::string& path : paths) {
    // The noted paths are not kept per world, so one may belong to a world other than this.
    if (!world.HasTemplate(path)) continue;
    // Building runs the audit (RegisterPanelTemplate's wrapper); a template built before is audited again.
    eng::GameObject* root = world.GetTemplate(path);
    if (!root) {
      problems.push_back("Panel template " + path + " builds nothing");
      continue;
    }
    // Problems found here are only returned; logging and the handler belong to AuditTemplate.
    for (const eng::RuntimeListenerUse& use : eng::FindRuntimeListeners(root))
      problems.push_back("Panel template " + path + ": run-time listener on " + use.path + " (" + use.event + ")");
  }
  return problems;
}

void PanelChecks::SetProblemHandler(std::function<void(const std::string&)> handler) { state().handler = std::move(handler); }

}  // namespace game
