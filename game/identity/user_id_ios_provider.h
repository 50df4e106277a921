#pragma once
// The iOS provider: the id lives in the keychain under "user_id" (IdentityNeighbours::keychain()),
// a new random GUID text when it holds none. No cloud: it never signs in and never reads or writes
// a saved game. Initialize finishes at once. Main thread only.
#include "game/identity/user_id_provider.h"

namespace game {

class UserIDiOSProvider final : public UserIDProviderBase {
 public:
  void Initialize() override;
  bool isCloudAvailable() const override { return isCloudAvailable_; }
  bool isUserIDSavedOnCloud() const override { return isUserIDSavedOnCloud_; }
  void SaveUserIDOnCloud() override {}
  void GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) override;
  void SetLocalProfileID(const std::string& id) override { SaveLocalUserId(id); }
  std::string typeName() const override { return "UserIDiOSProvider"; }

  std::optional<std::string> GetCloudUserId() const { return std::nullopt; }
  std::string GenerateNewUserId() const;
  void SaveUserIdOnCloud(const std::string&) {}
  void SaveLocalUserId(const std::string& id);

 private:
  bool isCloudAvailable_ = false;
  bool isUserIDSavedOnCloud_ = false;
};

}  // namespace game
