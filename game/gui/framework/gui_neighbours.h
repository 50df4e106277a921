#pragma once
// What the screen framework needs of the account, ads, application and connection services that
// are built elsewhere, as small interfaces with stand-ins until the real services take their place:
//   - the wallet (the player's soft and hard money, read by the money checks),
//   - rewarded ads (whether a video is ready; asking for one to load),
//   - quitting the application (the quit confirmation's exit button),
//   - the chest-opening screens of a granted prize,
//   - the connection's loss notice (the reconnect screen opens on it),
//   - the automatic reconnect the reconnect screen follows (by default the scene's ServerManager),
//   - the store, which the garage builds (its page in the garage bottom bar, the store popup); none
//     set: "Cant find GarageBottomPanel in instances!" for the page and no popup,
//   - opening a web address (the client update's store page): by default the platform's address
//     opener (engine/platform/address_opener.h: the desktop's opener started without a shell, http
//     and https only; tests install a recording opener there or here).
// The stand-ins are scriptable and record what they were asked. When no connection source is set
// the registry listens to the game's `ServerManager` itself. Whatever was set here is dropped by the
// one services reset. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/platform/address_opener.h"
#include "game/online/connection/reconnect_and_login_sequence.h"
#include "game/online/protocol/account_payloads.h"
#include "game/online/protocol/economy_payloads.h"

namespace game {

/// Granted prize parts, as the server sends them.
using PrizeParts = ProtocolPayloads::ProxyList<ProtocolPayloads::PrizePartProxy>;

/// The player's money as the account holds it.
class IWallet {
 public:
  virtual ~IWallet() = default;
  virtual int softMoney() const = 0;
  virtual int hardMoney() const = 0;
};

/// Rewarded videos.
class IRewardedAds {
 public:
  virtual ~IRewardedAds() = default;
  /// A rewarded video is ready to be shown.
  virtual bool IsAdvertismentReady() const = 0;
  /// Starts loading a rewarded video.
  virtual void TryLoadRewardedAds() = 0;
};

/// The game director's application exit.
class IApplicationQuit {
 public:
  virtual ~IApplicationQuit() = default;
  virtual void CloseApplication() = 0;
};

/// The chest-opening screens of granted prizes.
class IChestOpenings {
 public:
  virtual ~IChestOpenings() = default;
  /// Opens the chest-opening screen for each chest part of the list.
  virtual void ShowOpenChests(const PrizeParts& parts) = 0;
};

class GUIManager;

/// The garage's store, as the framework's screens open it. Sections are StoreGUISection values.
class IStoreScreens {
 public:
  virtual ~IStoreScreens() = default;
  /// The store page of `gui`'s garage bottom bar at the section (GUIManager.ShowStore).
  virtual void ShowStore(GUIManager& gui, int storeSection) = 0;
  /// The store popup of `gui` at the section, over the screen shown.
  virtual void ShowStorePopup(GUIManager& gui, int storeSection) = 0;
};

/// The connection manager's loss notice.
class IConnectionEvents {
 public:
  virtual ~IConnectionEvents() = default;
  /// Raised with the socket client's reason ("idle", "unknown", ...) when the connection is lost.
  virtual eng::Event<std::string>& onConnectionLost() = 0;
};

/// What the reconnect screen shows of a running reconnect.
struct ReconnectProgress {
  ReconnectAndLoginSequence::SequenceState state = ReconnectAndLoginSequence::SequenceState::NONE;
  /// The last failure text; empty when none.
  std::string lastErrorString;
};

/// The automatic reconnect, as the reconnect screen follows it.
class IReconnectSource {
 public:
  virtual ~IReconnectSource() = default;
  /// The sequence under way; none before it starts (the first second after the loss) and after it.
  virtual std::optional<ReconnectProgress> reconnectSequence() const = 0;
  /// Raised when the reconnect has logged in again.
  virtual eng::Event<bool>& onReconnectAndLoginSuccess() = 0;
  /// The server asks for a newer client build than this one.
  virtual bool NeedToUpdateClient() const = 0;
};

/// A reconnect scripted by hand.
class ManualReconnectSource final : public IReconnectSource {
 public:
  std::optional<ReconnectProgress> sequence;
  bool needToUpdateClient = false;
  std::optional<ReconnectProgress> reconnectSequence() const override { return sequence; }
  eng::Event<bool>& onReconnectAndLoginSuccess() override { return success_; }
  bool NeedToUpdateClient() const override { return needToUpdateClient; }
  /// Ends the sequence with a successful login.
  void Succeed(bool canContinueBattle) {
    sequence.reset();
    success_.SafeInvoke(canContinueBattle);
  }

 private:
  eng::Event<bool> success_;
};

/// A wallet holding what it is given.
class FakeWallet final : public IWallet {
 public:
  int soft = 0;
  int hard = 0;
  int softMoney() const override { return soft; }
  int hardMoney() const override { return hard; }
};

/// Ads that are ready when told, counting the load requests.
class FakeRewardedAds final : public IRewardedAds {
 public:
  bool ready = false;
  int loadRequests = 0;
  bool IsAdvertismentReady() const override { return ready; }
  void TryLoadRewardedAds() override { ++loadRequests; }
};

/// Counts exit requests; quits nothing.
class RecordingQuit final : public IApplicationQuit {
 public:
  int closeRequests = 0;
  void CloseApplication() override { ++closeRequests; }
};

/// Records every list it is asked to open.
class RecordingChestOpenings final : public IChestOpenings {
 public:
  std::vector<PrizeParts> calls;
  void ShowOpenChests(const PrizeParts& parts) override { calls.push_back(parts); }
};

/// A loss notice raised by hand.
class ManualConnectionEvents final : public IConnectionEvents {
 public:
  eng::Event<std::string>& onConnectionLost() override { return lost_; }
  void Lose(const std::string& reason) { lost_.SafeInvoke(reason); }

 private:
  eng::Event<std::string> lost_;
};

class GuiNeighbours {
 public:
  /// The services in use: those set, else the stand-ins.
  static IWallet& wallet();
  static IRewardedAds& ads();
  static IApplicationQuit& quit();
  static IChestOpenings& chestOpenings();
  /// The store set; null while none is.
  static IStoreScreens* store();
  /// The connection source set, or none (the registry then uses the game's ServerManager).
  static IConnectionEvents* connectionEvents();
  /// The reconnect source set, else the one reading the current world's ServerManager (which shows
  /// no sequence and never needs an update while there is no ServerManager).
  static IReconnectSource& reconnectSource();
  /// The address opener set, else the platform's (eng::Platform::addresses()).
  static eng::AddressOpener& addressOpener();

  /// Replace a service (not owned); none goes back to the stand-in.
  static void SetWallet(IWallet* wallet);
  static void SetAds(IRewardedAds* ads);
  static void SetQuit(IApplicationQuit* quit);
  static void SetChestOpenings(IChestOpenings* chests);
  static void SetStore(IStoreScreens* store);
  static void SetConnectionEvents(IConnectionEvents* events);
  static void SetReconnectSource(IReconnectSource* source);
  static void SetAddressOpener(eng::AddressOpener* opener);

  /// The stand-ins themselves.
  static FakeWallet& fakeWallet();
  static FakeRewardedAds& fakeAds();
  static RecordingQuit& recordingQuit();
  static RecordingChestOpenings& recordingChestOpenings();

  static void Reset();
};

}  // namespace game
