/*
 * Keeps one process-wide flag behind a getter and setter, cleared on a services reset so it never
 * carries over.
 */
#include "game/gui/framework/developer_switch.h"

#include "engine/core/services.h"

namespace game {
namespace {
bool g_enabled = false;
}  // namespace

KV_JOIN_RESET("developer switch", eng::ResetOrder::Game, [] { g_enabled = false; });

bool DeveloperSwitch::enabled() { return g_enabled; }
void DeveloperSwitch::SetEnabled(bool enabled) { g_enabled = enabled; }

}  // namespace game
