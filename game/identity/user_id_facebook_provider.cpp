/*
 * Waits for the FBManager to become initialized, subscribing in Initialize and unsubscribing when
 * the event fires, and answers the cloud and local profile requests with a log line.
 */
#include "game/identity/user_id_facebook_provider.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "game/core/dependency_injector.h"
#include "game/identity/fb_manager.h"

namespace game {

void UserIDFacebookProvider::Initialize() {
  m_fbManager = DI::DependencyInjector::Resolve<FBManager>();
  if (!m_fbManager) return;
  if (m_fbManager->initialized()) {
    // An initialized manager may not raise the event again, so the handler is called directly; it
    // ignores its argument.
    FbManager_onFBInitialized(false);
    return;
  }
  // Removing first keeps a single subscription when Initialize runs more than once.
  m_fbManager->onFBInitialized.Remove(this, &UserIDFacebookProvider::FbManager_onFBInitialized);
  m_fbManager->onFBInitialized.Add(this, &UserIDFacebookProvider::FbManager_onFBInitialized);
}

void UserIDFacebookProvider::FbManager_onFBInitialized(bool) {
  if (m_fbManager) m_fbManager->onFBInitialized.Remove(this, &UserIDFacebookProvider::FbManager_onFBInitialized);
}

void UserIDFacebookProvider::SaveUserIDOnCloud() { eng::Log::Info("SaveUserIDOnCloud is not implemented!"); }

void UserIDFacebookProvider::GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) {
  eng::Log::Info("GetUserIDFromCloud is not implemented!");
  // The callback still runs, with no id, so the caller is not left waiting.
  eng::SafeCall(callback, std::optional<std::string>());
}

void UserIDFacebookProvider::SetLocalProfileID(const std::string&) {
  eng::Log::Info("SetLocalProfileID is not implemented!");
}

}  // namespace game
