#include "game/core/web_access.h"

#include <atomic>

namespace game {
namespace {
std::atomic<eng::HttpClient*> g_client{nullptr};
}
eng::HttpClient* WebAccess::httpClient() { return g_client.load(); }
void WebAccess::SetHttpClient(eng::HttpClient* client) { g_client.store(client); }
}  // namespace game
