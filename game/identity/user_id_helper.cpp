/*
 * Keeps the identity settings, the provider and both consent flags in one shared state that the
 * static calls read. Configure only stores settings; Initialize picks the provider class from
 * them, so a later Configure has no effect until the next Initialize. The state owns the provider
 * and the flags: the raw pointers handed out last until the next Initialize or Reset.
 */
#include "game/identity/user_id_helper.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_android_provider.h"
#include "game/identity/user_id_ios_provider.h"
#include "game/identity/user_id_local_providers.h"

namespace game {
namespace {

struct State {
  UserIdentitySettings settings;
  std::unique_ptr<IUserIDProvider> provider;
  std::unique_ptr<PrefsSavedDataBool> confirmed;
  std::unique_ptr<PrefsSavedDataBool> asked;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

KV_JOIN_RESET("user id helper", eng::ResetOrder::Game, [] { UserIDHelper::Reset(); });

void UserIDHelper::Configure(const UserIdentitySettings& settings) { S().settings = settings; }
const UserIdentitySettings& UserIDHelper::settings() { return S().settings; }

void UserIDHelper::Initialize() {
  S().confirmed = std::make_unique<PrefsSavedDataBool>("userConfirmedCloudSave", true);
  S().asked = std::make_unique<PrefsSavedDataBool>("userWasAskedAboutCloudSave", false);
  // Stored before it is started, so code run from inside Initialize can already reach it. The
  // desktop, editor and iOS providers finish within that call; whoever subscribes to the event
  // afterwards has missed it and must check `initialized`.
  S().provider = CreateUserIdProvider();
  S().provider->Initialize();
}

std::unique_ptr<IUserIDProvider> UserIDHelper::CreateUserIdProvider() {
  switch (S().settings.platform) {
    case IdentityPlatform::Android: return std::make_unique<UserIDAndroidProvider>();
    case IdentityPlatform::IOS: return std::make_unique<UserIDiOSProvider>();
    case IdentityPlatform::Editor: return std::make_unique<UserIDEditorProvider>();
    // Desktop shares the return below with any value outside the enum, so the result is never
    // null.
    case IdentityPlatform::Desktop: break;
  }
  return std::make_unique<UserIDStandaloneProvider>();
}

IUserIDProvider* UserIDHelper::GetUserIDProvider() { return S().provider.get(); }

std::optional<std::string> UserIDHelper::GetDebugUserID() {
  std::string id = IdentityNeighbours::director().debugUserId();
  if (id.empty()) return std::nullopt;
  eng::Log::Warning("Using debug user id = " + MaskUserIdForLog(id));
  return id;
}

std::optional<std::string> UserIDHelper::GetUserID() {
  // Asked before the null check, so a debug id is answered even when no provider exists.
  if (std::optional<std::string> debug = GetDebugUserID()) return debug;
  if (!S().provider) return std::nullopt;
  return S().provider->GetUserID();
}

void UserIDHelper::SaveCloudProfileToLocalAndReboot() {
  IUserIDProvider* provider = S().provider.get();
  if (!provider) {
    eng::Log::Error("SaveCloudProfileToLocalAndReboot: no user id provider");
    return;
  }
  provider->GetUserIDFromCloud([provider](std::optional<std::string> cloudId) {
    // The provider may have been replaced by a reset while the saved game was read.
    if (S().provider.get() != provider) return;
    if (!cloudId || cloudId->empty()) {
      eng::Log::Warning("SaveCloudProfileToLocalAndReboot: the cloud holds no user id; the local one is kept");
      return;
    }
    // Store first, then Initialize, so that it decides again with the new local id in place. The
    // connection goes last, once the provider has been restarted.
    provider->SetLocalProfileID(*cloudId);
    provider->Initialize();
    IdentityNeighbours::DropServerConnection();
  });
}

PrefsSavedDataBool* UserIDHelper::userConfirmedCloudSave() { return S().confirmed.get(); }
PrefsSavedDataBool* UserIDHelper::userWasAskedAboutCloudSave() { return S().asked.get(); }

// Also puts the settings back to Desktop, so another platform needs Configure again before the
// next Initialize.
void UserIDHelper::Reset() { S() = State{}; }

}  // namespace game
