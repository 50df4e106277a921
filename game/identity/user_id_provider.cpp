/*
 * Holds the id masking, debug-id choice and finishing step that providers share.
 */
#include "game/identity/user_id_provider.h"

#include "engine/core/safe_call.h"
#include "game/identity/user_id_helper.h"

namespace game {

std::string MaskUserIdForLog(const std::string& id) {
  if (id.empty()) return {};
  if (id.size() <= 4) return "****";
  // For example, "abcdef12" becomes "****ef12".
  return "****" + id.substr(id.size() - 4);
}

std::string UserIDProviderBase::GetUserID() {
  if (std::optional<std::string> debug = UserIDHelper::GetDebugUserID()) return *debug;
  return userId_;
}

void UserIDProviderBase::FinishInitialization() {
  // Set before the event, so its handlers already see `initialized` true.
  initialized_ = true;
  eng::SafeCall(onInitializationFinished_, true);
}

}  // namespace game
