#pragma once
// The HTTP client that the game's own web helpers (web text, geo-IP lookup) send through: the one
// set here, else the client of the current world's web services (pumped by the frame); with
// neither, those helpers fail at once (logged).
namespace eng {
class BackgroundQueue;
class HttpClient;
}

namespace game {

class WebAccess {
 public:
  static eng::HttpClient* httpClient();
  static void SetHttpClient(eng::HttpClient* client);
  /// The queue that bundle files and assets load on: the one set here, else the current world's
  /// web services' queue (pumped by the frame); none without either.
  static eng::BackgroundQueue* backgroundQueue();
  static void SetBackgroundQueue(eng::BackgroundQueue* queue);
};

}  // namespace game
