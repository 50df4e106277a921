#pragma once
// What the app states need of subsystems that are built elsewhere, as small interfaces with
// stand-ins until the real services take their place:
//   - the game-server connection's login calls (its connection manager and login sequence),
//   - the start screens' login-failed panel (by default the panel registry's StartLoginFailedPanel),
//   - the game director's selected track (the GDManager while one exists).
// The stand-ins are scriptable and record what they were asked, so the states can be tested on
// them. Whatever was set here is dropped by the one services reset. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace game {

/// The connection manager's login calls.
class IConnectAndLogin {
 public:
  virtual ~IConnectAndLogin() = default;
  /// True after a successful connect and login; false while connecting and after a loss.
  virtual bool isConnected() const = 0;
  /// Starts one connect-and-login attempt; `clearLastSavedError` first clears the saved reason.
  /// Its end is raised later on the main thread as one of the two events.
  virtual void ConnectAndLogin(bool clearLastSavedError) = 0;
  virtual eng::Event<>& onConnectAndLoginSuccess() = 0;
  /// Reason text, and whether every host of the selected cluster has failed.
  virtual eng::Event<std::string, bool>& onConnectAndLoginFail() = 0;
  /// Localisation key of the last connect failure of the running series of attempts.
  virtual std::string lastSavedConnectErrorReason() const = 0;
};

/// The start screens' panel calls: show the login-failed panel and give it the error key.
class IStartScreens {
 public:
  virtual ~IStartScreens() = default;
  virtual void ShowStartLoginFailedPanel(const std::string& errorKey) = 0;
};

/// The game director's selection for the next ride.
class IGameDirector {
 public:
  virtual ~IGameDirector() = default;
  /// Dictionary id of the selected track; -1 when none was ever selected.
  virtual int lastSelectedTrackId() const = 0;
};

/// A connection that answers each attempt as scripted; by default every attempt succeeds in the
/// next scheduler update.
class ScriptedConnection final : public IConnectAndLogin {
 public:
  /// What one attempt does; called with the attempt's number (1 first). Empty: succeed.
  std::function<void(int attempt)> script;
  bool connected = false;
  std::string savedReason;
  /// The argument of every ConnectAndLogin call, in order.
  std::vector<bool> calls;

  bool isConnected() const override { return connected; }
  void ConnectAndLogin(bool clearLastSavedError) override;
  eng::Event<>& onConnectAndLoginSuccess() override { return success_; }
  eng::Event<std::string, bool>& onConnectAndLoginFail() override { return fail_; }
  std::string lastSavedConnectErrorReason() const override { return savedReason; }

  /// Ends an attempt: success sets `connected` and raises the success event.
  void Succeed();
  /// Ends an attempt with a failure; the reason is saved as the last connect error.
  void Fail(const std::string& reason, bool allHostsFailed);

 private:
  eng::Event<> success_;
  eng::Event<std::string, bool> fail_;
};

/// The selected track as stored under "lastSelectedTrackId" (default -1), read once.
class StoredGameDirector final : public IGameDirector {
 public:
  int lastSelectedTrackId() const override;
  void SetLastSelectedTrackId(int trackId);

 private:
  mutable bool read_ = false;
  mutable int trackId_ = -1;
};

class AppNeighbours {
 public:
  /// The services in use: those set, else the defaults (the connection: the scripted stand-in;
  /// the start screens: GuiStartScreens; the director: the GDManager while one exists, else the
  /// stored stand-in).
  static IConnectAndLogin& connection();
  static IStartScreens& startScreens();
  static IGameDirector& gameDirector();
  /// Replaces a service (not owned); none goes back to the stand-in.
  static void SetConnection(IConnectAndLogin* connection);
  static void SetStartScreens(IStartScreens* screens);
  static void SetGameDirector(IGameDirector* director);
  /// The stand-ins themselves.
  static ScriptedConnection& scriptedConnection();
  static StoredGameDirector& storedGameDirector();
  static void Reset();
};

}  // namespace game
