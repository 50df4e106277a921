#pragma once
// The developer tools of a run: the screens' templates (registered in every run, reached only with
// the developer switch on) and the tools placed in a developer run (switch on): the corner box
// with the immediate-mode pass (developer_gui.h), the log capture with its "LOGS" button, the
// screenshot and camera keys (K, J) and the frame-rate toggles. Main thread only.
#include "engine/core/world.h"

namespace game {

/// The tuning, log viewer, server test, ride cheats and replay screens.
void RegisterDeveloperPanelTemplates(eng::World& world);
/// Places the developer run's tools (once per world).
void InstallDeveloperTools(eng::World& world);

}  // namespace game
