/*
 * Settles the user id through a chain of steps that may each wait for an answer: consent, sign-in,
 * reading the saved game, and comparing it with the local id. Consent is passed between steps
 * through the stored flags, while the ids travel as arguments and captures. The branches set
 * userId_ and isUserIDSavedOnCloud_ before they reach FinishInitialization, so that whoever is
 * waiting for the end finds both decided. Callbacks that use the provider are wrapped in
 * WhileAlive.
 */
#include "game/identity/user_id_android_provider.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/platform/device_identifier.h"
#include "engine/platform/platform.h"
#include "game/core/dependency_injector.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/identity/games_service_cloud_saver.h"
#include "game/identity/games_service_manager.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_helper.h"

namespace game {
namespace {

// Both forms of "no id" occur: none when nobody is signed in, and empty text when the saver has no
// value for the key.
bool Empty(const std::optional<std::string>& id) { return !id || id->empty(); }

/// A callback that runs `f` only while the provider that made it is alive.
template <class F>
auto WhileAlive(const std::shared_ptr<int>& alive, F f) {
  // The callback holds the token weakly; a strong copy would keep it alive by itself and the check
  // would always pass. The check comes before f runs because f uses the provider's this pointer.
  return [weak = std::weak_ptr<int>(alive), f = std::move(f)](auto&&... args) mutable {
    if (!weak.expired()) f(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

UserIDAndroidProvider::UserIDAndroidProvider() = default;

void UserIDAndroidProvider::Initialize() {
  eng::Log::Info("UserIDAndroidProvider Initialize");
  // With a manager, its own flag prevents a second activation. Without one, the service is asked
  // directly whether it is already activated.
  if (auto* manager = DI::DependencyInjector::Resolve<GamesServiceManager>()) {
    manager->InitializaeIfNeed();
  } else if (!eng::Platform::games().activated()) {
    eng::Log::Warning("UserIDAndroidProvider: no GamesServiceManager; activating the games service directly");
    eng::Platform::games().Activate(true);
  }
  if (UserIDHelper::userWasAskedAboutCloudSave()->GetValue()) {
    ProcessInitializationIfUserWasAskedAboutCloudSave();
    return;
  }
  IdentityNeighbours::dialogs().ShowSaveOnCloudConfirmation(
      WhileAlive(alive_, [this] { OnCloudSaveConfirmationRejected(); }),
      WhileAlive(alive_, [this] { OnCloudSaveConfirmationConfirmed(); }));
}

void UserIDAndroidProvider::OnCloudSaveConfirmationConfirmed() {
  // The flag is stored when the answer comes, not when the dialog is shown, so a game closed with
  // the question still open asks again at the next start.
  UserIDHelper::userWasAskedAboutCloudSave()->SetValue(true);
  UserIDHelper::userConfirmedCloudSave()->SetValue(true);
  ProcessInitializationIfUserWasAskedAboutCloudSave();
}

void UserIDAndroidProvider::OnCloudSaveConfirmationRejected() {
  UserIDHelper::userWasAskedAboutCloudSave()->SetValue(true);
  UserIDHelper::userConfirmedCloudSave()->SetValue(false);
  ProcessInitializationIfUserWasAskedAboutCloudSave();
}

void UserIDAndroidProvider::ProcessInitializationIfUserWasAskedAboutCloudSave() {
  // Consent is read back from the stored flag, so a fresh answer and a later start with a
  // remembered answer follow the same path.
  if (!UserIDHelper::userConfirmedCloudSave()->GetValue()) {
    ProcessLocalProfileIdInitialization();
    return;
  }
  eng::Platform::games().Authenticate(WhileAlive(alive_, [this](bool success) { OnGamesServiceAuthenticate(success); }));
}

void UserIDAndroidProvider::OnGamesServiceAuthenticate(bool success) {
  eng::Log::Info("UserIDAndroidProvider OnGamesServiceAuthenticate");
  isCloudAvailable_ = success;
  // The asked flag stays true while consent turns false. Later starts therefore go straight to the
  // local profile, without the question and without another sign-in attempt from this flow.
  if (!success) UserIDHelper::userConfirmedCloudSave()->SetValue(false);
  eng::Log::Info(std::string("isCloudAvailable =") + (isCloudAvailable_ ? "True" : "False"));
  if (isCloudAvailable_) {
    GetUserIDFromCloud(
        WhileAlive(alive_, [this](std::optional<std::string> id) { OnGetCloudUserIdOnInitialization(id); }));
  } else {
    ProcessLocalProfileIdInitialization();
  }
}

void UserIDAndroidProvider::ProcessLocalProfileIdInitialization() {
  std::string local = GetLocalProfileID();
  if (local.empty()) {
    eng::Log::Info("localUserId is null use localUserId generatubg new userId!");
    userId_ = GenerateNewUserId();
    SetLocalProfileID(userId_);
  } else {
    eng::Log::Info("localUserId is NOT null use localUserId!");
    userId_ = std::move(local);
  }
  // This path does not consult the saved game, so the id counts as local even if a copy exists
  // there.
  isUserIDSavedOnCloud_ = false;
  FinishInitialization();
}

void UserIDAndroidProvider::OnGetCloudUserIdOnInitialization(const std::optional<std::string>& cloudUserId) {
  const std::string local = GetLocalProfileID();
  // A failed load delivers the id held in the saver's memory, which is empty in a fresh instance,
  // so it is handled here like a saved game without an id.
  if (Empty(cloudUserId)) {
    eng::Log::Info("cloudUserId is null!");
    if (local.empty()) {
      eng::Log::Info("cloudUserId is null and localUserId is null generating new userId!");
      userId_ = GenerateNewUserId();
      // userId_ is assigned first and then written to both places, so that the next start finds
      // equal ids and needs no choice.
      SaveUserIdOnCloud(userId_);
      SetLocalProfileID(userId_);
    } else {
      eng::Log::Info("cloudUserId is null and localUserId is NOT null use localUserId!");
      userId_ = local;
      SaveUserIdOnCloud(userId_);
    }
    FinishWithCloud();
    return;
  }
  const std::string cloud = *cloudUserId;
  eng::Log::Info("cloudUserId is NOT null!");
  if (local.empty()) {
    eng::Log::Info("cloudUserId is NOT null using cloudUserId!");
    userId_ = cloud;
    SetLocalProfileID(userId_);
    FinishWithCloud();
    return;
  }
  eng::Log::Info("cloudUserId is not null and localUserId is NOT null wiil see what to use!");
  // Both places already hold this id, so nothing is written.
  if (local == cloud) {
    eng::Log::Info("cloudUserId = localUserId = " + MaskUserIdForLog(cloud));
    userId_ = cloud;
    FinishWithCloud();
    return;
  }
  eng::Log::Info("cloudUserId != localUserId!");
  // Both ids are captured by value because this method returns long before a button is pressed.
  // With local a and cloud b, choosing local writes a to the cloud and choosing cloud stores b
  // locally; either way the two agree afterwards.
  IdentityNeighbours::dialogs().SelectLocalOrCloudProfile(
      WhileAlive(alive_,
                 [this, local] {
                   userId_ = local;
                   SaveUserIdOnCloud(userId_);
                   FinishWithCloud();
                 }),
      WhileAlive(alive_, [this, cloud] {
        userId_ = cloud;
        SetLocalProfileID(userId_);
        FinishWithCloud();
      }));
}

void UserIDAndroidProvider::FinishWithCloud() {
  // Set before finishing so that code reacting to the end of initialization sees it. The cloud
  // write started earlier is not waited for.
  isUserIDSavedOnCloud_ = true;
  FinishInitialization();
}

void UserIDAndroidProvider::GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) {
  if (GamesServiceCloudSaver::Instance().Authenticated()) {
    // The adapter turns the text into a filled optional, even when the text is empty. It does not
    // use this, so any lifetime guard has to come with the callback passed in, as
    // OnGamesServiceAuthenticate does.
    GamesServiceCloudSaver::Instance().LoadUserId(
        [callback = std::move(callback)](std::string id) { eng::SafeCall(callback, std::optional<std::string>(id)); });
    return;
  }
  // The flow's own state is left as it is: no id was decided here.
  eng::Log::Error("UserIDAndroidProvider GetUserIDFromCloud: no signed-in player");
  eng::SafeCall(callback, std::optional<std::string>());
}

void UserIDAndroidProvider::SaveUserIDOnCloud() {
  std::optional<std::string> debug = UserIDHelper::GetDebugUserID();
  // A debug id takes precedence over the player's own id for this write; userId_ itself does not
  // change.
  SaveUserIdOnCloud(debug ? *debug : userId_);
}

void UserIDAndroidProvider::SaveUserIdOnCloud(const std::string& id) {
  if (GamesServiceCloudSaver::Instance().Authenticated()) {
    // The true argument starts the cloud write at once. Without a signed-in player this line is
    // not reached, so the saver's record in memory keeps its old id too.
    GamesServiceCloudSaver::Instance().SetUserId(id, true);
    return;
  }
  eng::Log::Error("UserIDAndroidProvider SaveUserIdOnCloud: no signed-in player");
}

void UserIDAndroidProvider::SetLocalProfileID(const std::string& id) {
  TryCatchProtectedPrefs::SetStringAndSave(UserIDHelper::PREF_NAME_USER_ID, id);
}

std::string UserIDAndroidProvider::GetLocalProfileID() const {
  // The empty default makes a missing id show up as empty text, which is what the flow tests for.
  return TryCatchProtectedPrefs::GetString(UserIDHelper::PREF_NAME_USER_ID, "");
}

// The id is just returned; callers must store it through SetLocalProfileID for the next start to
// find it.
std::string UserIDAndroidProvider::GenerateNewUserId() const { return eng::DeviceIdentifier::UniqueIdentifier(); }

}  // namespace game
