/*
 * Holds the process's one set of lighting values; callers edit it in place through the reference
 * from current().
 */
#include "engine/render/render_settings.h"

#include "engine/core/services.h"

namespace eng {
namespace {
RenderSettingsData g_settings;
}

RenderSettingsData& RenderSettings::current() { return g_settings; }
void RenderSettings::Reset() { g_settings = RenderSettingsData{}; }

KV_JOIN_RESET("render settings", ResetOrder::Engine, [] { RenderSettings::Reset(); });

}  // namespace eng
