#pragma once
// The providers of the engine's editor and of desktop builds: the id lives in the protected store
// ("user_id" for the editor, "standalone_user_id" on desktop). A missing key, or a stored empty
// text, gives a new random GUID text that is stored (and logged masked): an empty id would be one
// login shared by every such install. There is no cloud: the cloud operations log an error and
// answer none. Initialize finishes at once. Main thread only.
#include "game/identity/user_id_provider.h"

namespace game {

class UserIDLocalStoreProvider : public UserIDProviderBase {
 public:
  void Initialize() override;
  bool isCloudAvailable() const override { return false; }
  bool isUserIDSavedOnCloud() const override { return false; }
  void SaveUserIDOnCloud() override;
  void GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) override;
  void SetLocalProfileID(const std::string& id) override;

 protected:
  /// The protected store's key of the id.
  virtual const char* storeKey() const = 0;
};

class UserIDEditorProvider final : public UserIDLocalStoreProvider {
 public:
  std::string typeName() const override { return "UserIDEditorProvider"; }

 protected:
  const char* storeKey() const override;
};

class UserIDStandaloneProvider final : public UserIDLocalStoreProvider {
 public:
  std::string typeName() const override { return "UserIDStandaloneProvider"; }

 protected:
  const char* storeKey() const override;
};

}  // namespace game
