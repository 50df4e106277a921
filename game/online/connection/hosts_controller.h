#pragma once
// `HostsController`: downloads the hosts file at the first connect attempt of a run, chooses the
// cluster for the run, and the host of every attempt.
//
//   hosts.GetHostAsync(HostType::DEV, failedHost, [](const ServerHostParams& host) { ... });
//
// Cluster choice: the stored "lastAutoSelectedClusterName" when the file still has it, else the
// only cluster, else the first cluster listing the geo-IP country code, else the lowest trimmed
// mean of four pings per cluster (clusters one after another; a ping that fails or takes over 2 s
// counts 10000 ms; on a tie the earlier cluster wins). The choice is stored. Host choice: see
// ChooseHost (game/online/connection/hosts_file.h).
//
// A download that fails or gives an empty body shows the fatal popup "message_cant_download_hosts_data";
// a file that cannot be used (unreadable, no cluster, a cluster without hosts) shows
// "message_cant_parse_hosts_data" and keeps no file. Neither calls back; the next GetHostAsync
// downloads again. A parsed file is kept for the run.
//
// Web, geo-IP and ping steps run on the main-thread scheduler (real time). Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/web/pinger.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/connection/hosts_file.h"

namespace game {

/// The fatal popup (header "common_fatal_error", message of the key, no close callback).
class IFatalPopup {
 public:
  virtual ~IFatalPopup() = default;
  virtual void ShowFatal(const std::string& messageKey) = 0;
};

/// Where the hosts file comes from.
struct HostsControllerSettings {
  /// The folder of the hosts files, ending with "/".
  std::string hostsBaseAddress = "https://127.0.0.1/";
  /// The client build version (names the PROD file).
  int clientBuildVersion = 0;
  /// Time a ping may take before it counts as 10000 ms, s of real time.
  float pingTimeLimit = 2.0f;
};

class HostsController final : public IHostChooser {
 public:
  static constexpr int kNoAnswerPingMs = 10000;

  /// `pinger` is pumped by the controller each frame while it pings; `clock` gives the cache-defeating
  /// ticks (the system clock when none).
  HostsController(HostsControllerSettings settings, IFatalPopup& popup, eng::IPinger& pinger,
                  std::shared_ptr<const eng::UtcClock> clock = nullptr);
  ~HostsController() override;
  HostsController(const HostsController&) = delete;
  HostsController& operator=(const HostsController&) = delete;

  // ---- IHostChooser ----
  void GetHostAsync(HostType hostType, const std::optional<ServerHostParams>& failedHost,
                    std::function<void(const ServerHostParams&)> callback) override;
  std::optional<int> selectedClusterHostCount() const override;
  void SetLastSuccessLoginedHostId(const std::string& hostId) override;
  void SetHostToReconnect(std::optional<ServerHostParams> host) override { hostToReconnect = std::move(host); }
  ServerHostParams NextHostAfter(const ServerHostParams& host) const override;
  std::string selectedClusterName() const override {
    const ServerCluster* cluster = selectedCluster();
    return cluster ? cluster->clusterName : std::string();
  }

  /// The host choice on the parsed file (a file must be parsed).
  ServerHostParams GetHost(const std::optional<ServerHostParams>& failedHost) const;
  static std::string GetLastSuccessLoginedHostId();
  static std::string GetLastAutoSelectedClusterName();
  static void SetLastAutoSelectedClusterName(const std::string& name);

  /// The forced-reconnect target; it overrides every other host choice while set.
  std::optional<ServerHostParams> hostToReconnect;

  const std::optional<ServerHostsHolder>& hostsHolder() const { return hostsHolder_; }
  const ServerCluster* selectedCluster() const;
  bool IsHostsListInitialized() const { return hostsHolder_.has_value(); }
  /// The file's minimum build version; -1 while no file is parsed.
  int MinClientBuildVersion() const { return hostsHolder_ ? hostsHolder_->minClientBuildVersion : -1; }
  /// A download or the cluster choice is under way.
  bool isLoading() const { return loading_ != nullptr; }

 private:
  struct Loading;
  void OnDownloaded(std::shared_ptr<Loading> loading, std::string body, std::string error);
  void ChooseCluster(std::shared_ptr<Loading> loading);
  void OnCountryCode(std::shared_ptr<Loading> loading, std::optional<std::string> code);
  void PingNext(std::shared_ptr<Loading> loading);
  void OnPing(std::shared_ptr<Loading> loading, int ms);
  void Select(std::shared_ptr<Loading> loading, std::size_t cluster);
  void FailParse(std::shared_ptr<Loading> loading, const std::string& why);

  HostsControllerSettings settings_;
  IFatalPopup& popup_;
  eng::IPinger& pinger_;
  std::shared_ptr<const eng::UtcClock> clock_;
  std::optional<ServerHostsHolder> hostsHolder_;
  std::optional<std::size_t> selectedCluster_;
  std::shared_ptr<Loading> loading_;
};

}  // namespace game
