/*
 * Runs one id flow for both the editor and desktop providers, which differ only in their store key
 * and logged name. Initialize reads or makes the id, keeps it in memory and raises the finished
 * event before it returns.
 */
#include "game/identity/user_id_local_providers.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/data/digest.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/identity/user_id_helper.h"

namespace game {

void UserIDLocalStoreProvider::Initialize() {
  const char* key = storeKey();
  std::string stored = TryCatchProtectedPrefs::HasKey(key) ? TryCatchProtectedPrefs::GetString(key) : std::string();
  if (stored.empty()) {
    // A stored empty text counts as missing: it would be one login shared by every such install.
    stored = eng::NewGuid();
    // Written at once, before the id is handed out, so the next start logs in with the same one.
    TryCatchProtectedPrefs::SetStringAndSave(key, stored);
    eng::Log::Info(typeName() + " new userId = " + MaskUserIdForLog(stored));
  }
  userId_ = std::move(stored);
  FinishInitialization();
}

void UserIDLocalStoreProvider::SaveUserIDOnCloud() {
  eng::Log::Error(typeName() + " SaveUserIdOnCloud is not implemented yet!");
}

void UserIDLocalStoreProvider::GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) {
  eng::Log::Error(typeName() + " GetUserIdFromCloud is not implemented yet!");
  // The callback still runs, with none, so a caller waiting for the answer is not left hanging.
  eng::SafeCall(callback, std::optional<std::string>());
}

void UserIDLocalStoreProvider::SetLocalProfileID(const std::string& id) {
  // Changes the store only; GetUserID keeps giving the old id until Initialize runs again.
  TryCatchProtectedPrefs::SetStringAndSave(storeKey(), id);
}

const char* UserIDEditorProvider::storeKey() const { return UserIDHelper::PREF_NAME_USER_ID; }
const char* UserIDStandaloneProvider::storeKey() const { return UserIDHelper::PREF_NAME_STANDALONE_USER_ID; }

}  // namespace game
