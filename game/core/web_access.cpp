#include "game/core/web_access.h"

#include <atomic>

#include "engine/web/web_system.h"
#include "engine/core/services.h"

namespace game {
namespace {
std::atomic<eng::HttpClient*> g_client{nullptr};
}

eng::HttpClient* WebAccess::httpClient() {
  if (eng::HttpClient* client = g_client.load()) return client;
  // Otherwise the client of the current world's web services, which its frame pumps.
  eng::WebSystem* web = eng::WebSystem::Get();
  return web ? &web->services().http() : nullptr;
}

void WebAccess::SetHttpClient(eng::HttpClient* client) { g_client.store(client); }

}  // namespace game

KV_JOIN_RESET("game HTTP client", eng::ResetOrder::Game, [] { game::WebAccess::SetHttpClient(nullptr); });
