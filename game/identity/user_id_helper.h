#pragma once
// The player identity's static entry: makes the stored consent flags and the identity provider of
// the build's platform and starts it. The game director calls Initialize first thing at start; the
// game-server connection waits for the provider's `initialized` flag (or its finished event) and
// logs in with its GetUserID and GetUserPassword.
//
//   UserIDHelper::Configure({.platform = IdentityPlatform::Android});   // optional, before Initialize
//   UserIDHelper::Initialize();
//   if (auto id = UserIDHelper::GetUserID()) ...
//
// The Linux build creates UserIDStandaloneProvider (the id in the protected store, no cloud);
// IdentityPlatform::Android runs the Android flow on the desktop games service (eng::Platform::games()),
// with the identity questions on IdentityNeighbours::dialogs(). The other platforms' providers are
// complete classes for tests.
//
// Stored: the plain preferences "userConfirmedCloudSave" (default true) and
// "userWasAskedAboutCloudSave" (default false); the protected store "user_id" (Android, editor) or
// "standalone_user_id" (desktop); the iOS keychain "user_id"; the saved game's "UserId" entry. No key
// is ever deleted. Ids reach the log only masked (MaskUserIdForLog).
//
// Main thread only. Everything here is dropped by the one services reset.
#include <memory>
#include <optional>
#include <string>

#include "game/core/prefs_saved_data.h"
#include "game/identity/user_id_provider.h"

namespace game {

enum class IdentityPlatform { Desktop, Android, IOS, Editor };

struct UserIdentitySettings {
  /// Which provider CreateUserIdProvider makes.
  IdentityPlatform platform = IdentityPlatform::Desktop;
};

class UserIDHelper {
 public:
  static constexpr const char* PREF_NAME_USER_ID = "user_id";
  static constexpr const char* PREF_NAME_STANDALONE_USER_ID = "standalone_user_id";

  static void Configure(const UserIdentitySettings& settings);
  static const UserIdentitySettings& settings();

  /// Makes both consent flags (reading their stored values) and the provider, and starts it.
  static void Initialize();
  static std::unique_ptr<IUserIDProvider> CreateUserIdProvider();
  /// The provider made by Initialize; null before.
  static IUserIDProvider* GetUserIDProvider();
  /// The game director's debug id, logged as a warning (masked) on every call; none when unset.
  static std::optional<std::string> GetDebugUserID();
  /// The debug id when one is set, else the provider's; none before Initialize.
  static std::optional<std::string> GetUserID();
  /// The garage's "cloud profile" choice: loads the cloud save's id; a non-empty one is stored as
  /// the local id, the provider's Initialize runs again and the game-server connection is dropped
  /// (the next login asks for the id again). An empty or missing cloud id is logged and changes
  /// nothing: the local id stays, and neither Initialize nor the connection is touched.
  static void SaveCloudProfileToLocalAndReboot();

  /// The consent flags; null before Initialize.
  static PrefsSavedDataBool* userConfirmedCloudSave();
  static PrefsSavedDataBool* userWasAskedAboutCloudSave();

  static void Reset();
};

}  // namespace game
