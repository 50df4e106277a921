#include "game/core/states/assets_from_server.h"

#include "engine/core/services.h"

namespace game::AssetsFromServer {
namespace {

bool g_loading = false;
KV_JOIN_RESET("assets from server", eng::ResetOrder::Game, [] { g_loading = false; });

}  // namespace

bool loading() { return g_loading; }
void SetLoading(bool value) { g_loading = value; }

}  // namespace game::AssetsFromServer
