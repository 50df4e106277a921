#pragma once
// What the player identity needs of subsystems built elsewhere, as small interfaces with stand-ins
// until the real services take their place:
//   - the reusable popup dialog's two identity questions (the panel manager's BasePopupPanel),
//   - the game director's debug user id,
//   - dropping the game-server connection (the connection manager's socket client),
//   - the iOS keychain.
// The stand-ins record what they were asked and keep the dialog's buttons for a test (or, later,
// the screens) to press. Whatever was set here is dropped by the one services reset. Main thread
// only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// The reusable popup dialog's identity questions.
class IIdentityDialogs {
 public:
  virtual ~IIdentityDialogs() = default;
  /// The save-on-cloud question: its save button accepts, its cancel button and the back key
  /// cancel; each button hides the dialog first.
  virtual void ShowSaveOnCloudConfirmation(std::function<void()> onCancel, std::function<void()> onAccept) = 0;
  /// The local-or-cloud profile choice; the back key is refused, so one of the two always runs.
  virtual void SelectLocalOrCloudProfile(std::function<void()> onLocal, std::function<void()> onCloud) = 0;
};

/// The game director's identity field.
class IIdentityDirector {
 public:
  virtual ~IIdentityDirector() = default;
  /// The debug user id set by a developer; empty by default.
  virtual std::string debugUserId() const = 0;
};

/// The iOS keychain: texts under keys, kept across reinstalls.
class IKeychain {
 public:
  virtual ~IKeychain() = default;
  virtual std::string GetString(const std::string& key) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
};

/// The dialog as shown: its texts (localisation keys), its buttons and the back key.
struct ShownIdentityDialog {
  std::string headerKey;
  std::string messageKey;
  /// Button label keys in the order of the dialog, each with its action.
  std::vector<std::pair<std::string, std::function<void()>>> buttons;
  /// The back key's action; none when the dialog refuses the back key.
  std::function<void()> onBack;
};

/// Shows the dialogs as records; a press hides the dialog and runs the button's action.
class RecordingIdentityDialogs final : public IIdentityDialogs {
 public:
  void ShowSaveOnCloudConfirmation(std::function<void()> onCancel, std::function<void()> onAccept) override;
  void SelectLocalOrCloudProfile(std::function<void()> onLocal, std::function<void()> onCloud) override;

  /// The dialog on screen, if any.
  const std::optional<ShownIdentityDialog>& shown() const { return shown_; }
  /// Presses the button with that label key; false when no such button is shown.
  bool Press(const std::string& buttonKey);
  /// The device's back key; false when no dialog is shown or the dialog refuses it.
  bool PressBack();
  /// "ShowSaveOnCloudConfirmation", "SelectLocalOrCloudProfile", "press <key>", "back",
  /// "back refused", in order.
  std::vector<std::string> calls;

 private:
  std::optional<ShownIdentityDialog> shown_;
};

/// The director's debug id as a plain field.
class StandInIdentityDirector final : public IIdentityDirector {
 public:
  std::string debugUserIdValue;
  std::string debugUserId() const override { return debugUserIdValue; }
};

/// A keychain in memory.
class MemoryKeychain final : public IKeychain {
 public:
  std::string GetString(const std::string& key) const override;
  void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

class IdentityNeighbours {
 public:
  /// The services in use: those set, else the stand-ins.
  static IIdentityDialogs& dialogs();
  static IIdentityDirector& director();
  static IKeychain& keychain();
  /// Drops the game-server connection; without a dropper set, logs that there is none.
  static void DropServerConnection();

  /// Replaces a service (not owned); none goes back to the stand-in.
  static void SetDialogs(IIdentityDialogs* dialogs);
  static void SetDirector(IIdentityDirector* director);
  static void SetKeychain(IKeychain* keychain);
  static void SetConnectionDropper(std::function<void()> dropper);

  static RecordingIdentityDialogs& recordingDialogs();
  static StandInIdentityDirector& standInDirector();
  static MemoryKeychain& memoryKeychain();
  /// How often DropServerConnection was called since the reset.
  static int droppedConnections();
  static void Reset();
};

}  // namespace game
