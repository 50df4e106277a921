#pragma once
// What the game-server connection needs of its neighbours, as small interfaces: the game director
// (out-of-date check, initial account state, pause), the user identity (login name and password),
// analytics, the game dictionary and the host choice. `RecordingConnectionNeighbours` is a
// scriptable stand-in for all of them that records what it was asked. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/online/connection/server_host_params.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;

/// The game director's calls made by the connection.
class IConnectionDirector {
 public:
  virtual ~IConnectionDirector() = default;
  /// The client's build is below the minimum the hosts file asks for.
  virtual bool NeedToUpdateClient() = 0;
  /// Hands the account state of a finished login to the game.
  virtual void SetupInitialUserState(std::shared_ptr<Protocol::UserStateProxy> state) = 0;
  /// Hands the account state of a reconnect to the game.
  virtual void SetupInitialUserStateOnReconnect(std::shared_ptr<Protocol::UserStateProxy> state) = 0;
  virtual void SetPause(bool paused) = 0;
  /// A ride exists and is in its riding state (the interrupted battle may go on).
  virtual bool IsRiding() const = 0;
  /// After a forced reconnect: back to the garage, or reload it.
  virtual void ForcedGoToGarageOrReload() = 0;
  virtual bool useLocalDBFileInEditor() const { return false; }
};

/// The user identity provider.
class IUserIdentity {
 public:
  virtual ~IUserIdentity() = default;
  /// The provider has finished starting (its id and password are known).
  virtual bool isInitialized() const = 0;
  virtual std::string typeName() const = 0;
  virtual std::string userId() const = 0;
  /// Never written to any log.
  virtual std::string password() const = 0;
  /// Raised once when the provider has finished starting.
  virtual eng::Event<>& onInitializationFinished() = 0;
};

/// The analytics events of the connection.
class IConnectionAnalytics {
 public:
  virtual ~IConnectionAnalytics() = default;
  virtual void SendLoginError(const std::string& reason) = 0;
  virtual void SendConnectionLost(const std::string& reason) = 0;
  virtual void SendReconnectSuccess(bool canContinueBattle) = 0;
};

/// The game dictionary's loading, as the login sees it.
class IDictionarySource {
 public:
  virtual ~IDictionarySource() = default;
  virtual void LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor) = 0;
  /// Raised after every successful load.
  virtual eng::Event<>& onLoadDictionaries() = 0;
};

/// The game dictionary service as a dictionary source.
class DBDictionarySource final : public IDictionarySource {
 public:
  explicit DBDictionarySource(DB& db) : db_(db) {}
  void LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor) override;
  eng::Event<>& onLoadDictionaries() override;

 private:
  DB& db_;
};

/// The host choice (the hosts controller).
class IHostChooser {
 public:
  virtual ~IHostChooser() = default;
  /// Chooses a host, perhaps after downloading the hosts file, and calls `callback` with it on the
  /// main thread (perhaps within this call). A choice that fails (an unparsable file) never calls.
  virtual void GetHostAsync(HostType hostType, const std::optional<ServerHostParams>& failedHost,
                            std::function<void(const ServerHostParams&)> callback) = 0;
  /// Hosts of the selected cluster; none when no cluster is selected.
  virtual std::optional<int> selectedClusterHostCount() const = 0;
  virtual void SetLastSuccessLoginedHostId(const std::string& hostId) = 0;
  /// The forced-reconnect target: while set, every host choice returns it.
  virtual void SetHostToReconnect(std::optional<ServerHostParams> host) = 0;
  /// The host after `host` in the selected cluster, wrapping; `host` itself without a cluster.
  virtual ServerHostParams NextHostAfter(const ServerHostParams& host) const = 0;
  /// The `clusterName` of the selected cluster; empty when none is selected.
  virtual std::string selectedClusterName() const { return {}; }
};

/// The neighbours of one connection manager; none may be null.
struct ConnectionNeighbours {
  IConnectionDirector* director = nullptr;
  IUserIdentity* identity = nullptr;
  IConnectionAnalytics* analytics = nullptr;
  IDictionarySource* dictionary = nullptr;
  IHostChooser* hosts = nullptr;
};

/// A stand-in for every neighbour: scripted answers, and a record of the calls.
class RecordingConnectionNeighbours final : public IConnectionDirector,
                                            public IUserIdentity,
                                            public IConnectionAnalytics,
                                            public IDictionarySource,
                                            public IHostChooser {
 public:
  ConnectionNeighbours all() { return {this, this, this, this, this}; }

  // ---- script ----
  bool needToUpdateClient = false;
  bool identityInitialized = true;
  std::string identityUserId = "player-0001";
  std::string identityPassword = "secret";
  /// The hosts handed out in turn by GetHostAsync (the last one repeats); empty: never answers.
  std::vector<ServerHostParams> hosts;
  std::optional<int> clusterHostCount;
  /// GetHostAsync keeps its callback in `pendingHostCallback` instead of answering.
  bool holdHostChoice = false;
  /// LoadDictionaries raises onLoadDictionaries at once.
  bool dictionaryLoadsAtOnce = false;
  bool riding = false;

  // ---- record ----
  std::vector<std::shared_ptr<Protocol::UserStateProxy>> initialStates;
  std::vector<std::shared_ptr<Protocol::UserStateProxy>> reconnectStates;
  std::vector<bool> pauses, reconnectSuccesses;
  int forcedGoToGarageOrReload = 0;
  std::vector<std::string> loginErrors, connectionLosses, dictionaryUrls, successHostIds;
  std::vector<std::optional<ServerHostParams>> failedHostsAsked;
  std::function<void(const ServerHostParams&)> pendingHostCallback;
  std::optional<ServerHostParams> forcedHost;

  bool NeedToUpdateClient() override { return needToUpdateClient; }
  void SetupInitialUserState(std::shared_ptr<Protocol::UserStateProxy> state) override {
    initialStates.push_back(std::move(state));
  }
  void SetupInitialUserStateOnReconnect(std::shared_ptr<Protocol::UserStateProxy> state) override {
    reconnectStates.push_back(std::move(state));
  }
  void SetPause(bool paused) override { pauses.push_back(paused); }
  bool IsRiding() const override { return riding; }
  void ForcedGoToGarageOrReload() override { ++forcedGoToGarageOrReload; }
  void SendReconnectSuccess(bool canContinueBattle) override { reconnectSuccesses.push_back(canContinueBattle); }
  bool isInitialized() const override { return identityInitialized; }
  std::string typeName() const override { return "RecordingIdentity"; }
  std::string userId() const override { return identityUserId; }
  std::string password() const override { return identityPassword; }
  eng::Event<>& onInitializationFinished() override { return identityReady_; }
  void SendLoginError(const std::string& reason) override { loginErrors.push_back(reason); }
  void SendConnectionLost(const std::string& reason) override { connectionLosses.push_back(reason); }
  void LoadDictionaries(int, std::string url, bool) override;
  eng::Event<>& onLoadDictionaries() override { return dictionaryLoaded_; }
  void GetHostAsync(HostType, const std::optional<ServerHostParams>& failedHost,
                    std::function<void(const ServerHostParams&)> callback) override;
  std::optional<int> selectedClusterHostCount() const override { return clusterHostCount; }
  void SetLastSuccessLoginedHostId(const std::string& hostId) override { successHostIds.push_back(hostId); }
  void SetHostToReconnect(std::optional<ServerHostParams> host) override { forcedHost = std::move(host); }
  ServerHostParams NextHostAfter(const ServerHostParams& host) const override;

 private:
  eng::Event<> identityReady_;
  eng::Event<> dictionaryLoaded_;
  std::size_t nextHost_ = 0;
};

}  // namespace game
