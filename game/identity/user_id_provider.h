#pragma once
// The player identity provider: decides the user id of this run once and keeps it. The user id is
// also the game-server login name; the login password is the empty text on every kind of device,
// so the id itself is what keeps an account: it is never written to the log in clear
// (MaskUserIdForLog).
//
// A provider starts uninitialised; Initialize decides the id (perhaps waiting for the player, the
// games service's sign-in or the saved game, each for as long as it takes) and ends by setting
// `initialized` and raising onInitializationFinished(true). `initialized` is never reset: a later
// Initialize runs the whole flow again with the flag still true and raises the event again.
// Main thread only; every answer a provider waits for arrives on the main thread.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"

namespace game {

/// The id as the log may show it: its last four characters, the rest as "****"; "****" alone for
/// ids of four characters or fewer, "" for the empty id.
std::string MaskUserIdForLog(const std::string& id);

class IUserIDProvider {
 public:
  virtual ~IUserIDProvider() = default;
  /// The id to log in with: the game director's debug id when one is set, else the provider's id.
  virtual std::string GetUserID() = 0;
  /// The login password: the empty text.
  virtual std::string GetUserPassword() = 0;
  virtual void Initialize() = 0;
  /// Raised with true after each completed Initialize.
  virtual eng::Event<bool>& onInitializationFinished() = 0;
  /// The player is signed in to the games service.
  virtual bool isCloudAvailable() const = 0;
  /// The id of this run came from or went to the cloud save.
  virtual bool isUserIDSavedOnCloud() const = 0;
  virtual bool initialized() const = 0;
  /// The garage may show its cloud button.
  virtual bool shouldShowCloudIndicator() const = 0;
  /// Writes the current id (the debug id when one is set) to the cloud save.
  virtual void SaveUserIDOnCloud() = 0;
  /// Calls back with the cloud save's id (empty when it holds none), or none when there is no cloud.
  virtual void GetUserIDFromCloud(std::function<void(std::optional<std::string>)> callback) = 0;
  /// Stores an id as the device's local id.
  virtual void SetLocalProfileID(const std::string& id) = 0;
  /// The class name, for logs.
  virtual std::string typeName() const = 0;
};

/// What the providers share: the id, the flag and the event; the debug id first in GetUserID.
class UserIDProviderBase : public IUserIDProvider {
 public:
  std::string GetUserID() override;
  std::string GetUserPassword() override { return {}; }
  eng::Event<bool>& onInitializationFinished() override { return onInitializationFinished_; }
  bool initialized() const override { return initialized_; }
  bool shouldShowCloudIndicator() const override { return true; }

  /// The provider's own id (none of the debug id).
  const std::string& userId() const { return userId_; }

 protected:
  /// Sets `initialized` and raises the event (true), a handler's exception logged.
  void FinishInitialization();

  bool initialized_ = false;
  std::string userId_;
  eng::Event<bool> onInitializationFinished_;
};

}  // namespace game
