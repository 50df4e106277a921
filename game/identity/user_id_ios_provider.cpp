/*
 * Decides the id from the keychain within a single Initialize call, making and storing a new one
 * when the keychain gives an empty text. The cloud side has fixed answers.
 */
#include "game/identity/user_id_ios_provider.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/data/digest.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_helper.h"

namespace game {

void UserIDiOSProvider::Initialize() {
  eng::Log::Info("UserIDiOSProvider Initialize");
  isCloudAvailable_ = false;
  eng::Log::Info("isCloudAvailable =False");
  std::string local = IdentityNeighbours::keychain().GetString(UserIDHelper::PREF_NAME_USER_ID);
  if (local.empty()) {
    eng::Log::Info("localUserId is null use localUserId generatubg new userId!");
    userId_ = GenerateNewUserId();
    // Stored before the finished event is raised; without this each start would make a different
    // id.
    SaveLocalUserId(userId_);
  } else {
    eng::Log::Info("localUserId is NOT null use localUserId!");
    userId_ = std::move(local);
  }
  isUserIDSavedOnCloud_ = false;
  FinishInitialization();
}

void UserIDiOSProvider::GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) {
  // Answers none before returning, so callers must expect the callback to run inside their own
  // call.
  eng::SafeCall(callback, std::optional<std::string>());
}

std::string UserIDiOSProvider::GenerateNewUserId() const { return eng::NewGuid(); }

// Leaves `userId_` alone: an id set through SetLocalProfileID is used only after Initialize reads
// it back.
void UserIDiOSProvider::SaveLocalUserId(const std::string& id) {
  IdentityNeighbours::keychain().SetString(UserIDHelper::PREF_NAME_USER_ID, id);
}

}  // namespace game
