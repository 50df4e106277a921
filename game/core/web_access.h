#pragma once
// The HTTP client that the game's own web helpers (web text, geo-IP lookup) send through: the one
// set here, else the client of the current world's web services (pumped by the frame); with
// neither, those helpers fail at once (logged).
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
