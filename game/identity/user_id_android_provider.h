#pragma once
// The Android provider: the id lives in the protected store ("user_id") and is backed up in (and
// can be restored from) the games service's saved game (GamesServiceCloudSaver), so a player who
// reinstalls or changes device gets the same account back.
//
// Initialize, once the games service is activated:
//   1. The first time ever, the player is asked whether the id may be kept in the cloud (the
//      answer is stored in UserIDHelper's consent flags and never asked again).
//   2. With consent, the local player is signed in; a failed sign-in clears the consent.
//   3. Signed in: the saved game's id and the local id are reconciled (OnGetCloudUserIdOnInitialization):
//        cloud empty, local empty  -> a new id (the device's unique identifier), saved to the cloud, stored
//        cloud empty, local set    -> the local id, saved to the cloud
//        cloud set,   local empty  -> the cloud id, stored
//        cloud set,   local equal  -> the cloud id
//        cloud set,   local differs-> the player chooses the local profile (saved to the cloud) or the
//                                     cloud profile (stored); until then `initialized` stays as it was
//      then finishes with the id counted as saved on the cloud.
//   4. Otherwise the local id decides (a new one when there is none) and it finishes locally.
// Every wait (the question, the sign-in, the saved game, the choice) lasts until its answer comes.
// Answers that arrive after the provider is gone do nothing. Main thread only.
#include <memory>

#include "game/identity/user_id_provider.h"

namespace game {

class UserIDAndroidProvider final : public UserIDProviderBase {
 public:
  UserIDAndroidProvider();
  void Initialize() override;
  bool isCloudAvailable() const override { return isCloudAvailable_; }
  bool isUserIDSavedOnCloud() const override { return isUserIDSavedOnCloud_; }
  void SaveUserIDOnCloud() override;
  /// Signed in: the saved game's "UserId" entry once it has been read (or failed to be); not signed
  /// in: logs an error and calls back with none, leaving `initialized` as it is.
  void GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) override;
  void SetLocalProfileID(const std::string& id) override;
  std::string typeName() const override { return "UserIDAndroidProvider"; }

  std::string GetLocalProfileID() const;
  std::string GenerateNewUserId() const;
  void SaveUserIdOnCloud(const std::string& id);

  // The steps of Initialize, in flow order.
  void OnCloudSaveConfirmationConfirmed();
  void OnCloudSaveConfirmationRejected();
  void ProcessInitializationIfUserWasAskedAboutCloudSave();
  void OnGamesServiceAuthenticate(bool success);
  void OnGetCloudUserIdOnInitialization(const std::optional<std::string>& cloudUserId);
  void ProcessLocalProfileIdInitialization();

 private:
  void FinishWithCloud();

  bool isCloudAvailable_ = false;
  bool isUserIDSavedOnCloud_ = false;
  /// Held weakly by the answers this provider waits for.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
