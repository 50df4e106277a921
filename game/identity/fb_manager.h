#pragma once
// The social-login manager. Social login is not built in: the manager never initialises and
// answers empty values; its access token goes (empty) into every game-server login ("fb_token").
// `wasNameAutoChangedForFB` is made when the object wakes and nothing else reads or writes it.
// The two records describe a social-login service's answers and have no users. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/prefs_saved_data.h"

namespace game {

class FBManager : public eng::Component {
 public:
  struct FBLoginResult {
    std::string permissions;
    std::int64_t expiration_timestamp = 0;
    std::string access_token;
    std::string user_id;
  };
  struct FBUserData {
    std::string id;
    std::string name;
  };

  void Awake() override;

  bool initialized() const { return false; }
  std::string GetSessionAccessToken() const { return {}; }
  std::string GetSessionFBUserId() const { return {}; }
  /// Never raised.
  eng::Event<bool> onFBInitialized;
  /// "wasNameAutoChangedForFB", default false; none before Awake.
  std::unique_ptr<PrefsSavedDataBool> wasNameAutoChangedForFB;
};

}  // namespace game
