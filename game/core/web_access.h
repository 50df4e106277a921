#pragma once
// The HTTP client that the game's own web helpers (web text, geo-IP lookup) send through. The
// application's start-up sets it to the engine's client, whose Pump the frame loop drives; with
// none set, those helpers fail at once (logged).
namespace eng {
class HttpClient;
}

namespace game {

class WebAccess {
 public:
  static eng::HttpClient* httpClient();
  static void SetHttpClient(eng::HttpClient* client);
};

}  // namespace game
