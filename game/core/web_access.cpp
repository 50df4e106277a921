/*
 * Holds two process-wide override pointers, one for the HTTP client and one for the background
 * queue; each getter prefers its override, then asks the current world's web system, and the reset
 * hook clears both overrides.
 */
#include "game/core/web_access.h"

#include <atomic>

#include "engine/web/web_system.h"
#include "engine/core/services.h"

namespace game {
namespace {
// Neither pointer owns its target, so whoever sets one must clear it before that object is
// destroyed.
std::atomic<eng::HttpClient*> g_client{nullptr};
std::atomic<eng::BackgroundQueue*> g_queue{nullptr};
}

eng::HttpClient* WebAccess::httpClient() {
  if (eng::HttpClient* client = g_client.load()) return client;
  // Otherwise the client of the current world's web services, which its frame pumps.
  eng::WebSystem* web = eng::WebSystem::Get();
  return web ? &web->services().http() : nullptr;
}

void WebAccess::SetHttpClient(eng::HttpClient* client) { g_client.store(client); }

eng::BackgroundQueue* WebAccess::backgroundQueue() {
  if (eng::BackgroundQueue* queue = g_queue.load()) return queue;
  eng::WebSystem* web = eng::WebSystem::Get();
  return web ? &web->services().background() : nullptr;
}

void WebAccess::SetBackgroundQueue(eng::BackgroundQueue* queue) { g_queue.store(queue); }

}  // namespace game

KV_JOIN_RESET("game HTTP client", eng::ResetOrder::Game, [] {
  game::WebAccess::SetHttpClient(nullptr);
  game::WebAccess::SetBackgroundQueue(nullptr);
});
