#pragma once
// The unfinished social-login provider; nothing creates it. Initialize looks for the FBManager and
// waits for its initialisation event, which never comes: it never sets `initialized`, never sets
// an id and never raises onInitializationFinished. Its cloud operations only log. Main thread only.
#include "game/identity/user_id_provider.h"

namespace game {

class FBManager;

class UserIDFacebookProvider final : public UserIDProviderBase {
 public:
  void Initialize() override;
  std::string GetUserPassword() override { return userPswrd; }
  bool isCloudAvailable() const override { return isCloudAvailable_; }
  bool isUserIDSavedOnCloud() const override { return isUserIDSavedOnCloud_; }
  bool shouldShowCloudIndicator() const override { return false; }
  void SaveUserIDOnCloud() override;
  void GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) override;
  void SetLocalProfileID(const std::string& id) override;
  std::string typeName() const override { return "UserIDFacebookProvider"; }

  void FbManager_onFBInitialized(bool success);
  void LoginToFBCallback() {}

  std::string userPswrd;

 private:
  FBManager* m_fbManager = nullptr;
  bool isCloudAvailable_ = false;
  bool isUserIDSavedOnCloud_ = false;
};

}  // namespace game
