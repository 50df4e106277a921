/*
 * Finds the game host for a connect attempt through a chain of asynchronous steps: download,
 * parse, cluster choice, then host choice. One shared `Loading` object travels through the
 * callbacks of that chain and carries the caller's callback, the parsed file and the ping results.
 * The controller's own file and cluster change only when `Select` ends the chain; from then on
 * `GetHostAsync` answers at once from them. Each asynchronous callback checks `stale` before it
 * goes on, so a replaced or finished choice has no further effect.
 */
#include "game/online/connection/hosts_controller.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/utils_common.h"
#include "game/online/requests/ping_controller.h"

namespace game {

/// One download and cluster choice; a newer one (or the controller's end) makes it stale.
struct HostsController::Loading {
  std::optional<ServerHostParams> failedHost;
  std::function<void(const ServerHostParams&)> callback;
  // Stays here until `Select` moves it into the controller, so an abandoned choice leaves
  // `hostsHolder_` as it was.
  ServerHostsHolder file;
  // The latency choice.
  std::size_t cluster = 0;
  std::array<int, 4> pings{};
  int pingIndex = 0;
  // Starts at the largest int so that the first cluster becomes the best even when none of its
  // pings is answered (average 10000).
  int bestAverage = std::numeric_limits<int>::max();
  std::size_t bestCluster = 0;
  /// The ping in flight: its answer and its time limit race; the first ends it.
  std::uint64_t pingSerial = 0;
  std::shared_ptr<ActionHolder> pingTimer;
  bool stale = false;
};

HostsController::HostsController(HostsControllerSettings settings, IFatalPopup& popup, eng::IPinger& pinger,
                                 std::shared_ptr<const eng::UtcClock> clock)
    : settings_(std::move(settings)),
      popup_(popup),
      pinger_(pinger),
      clock_(clock ? std::move(clock) : std::make_shared<eng::SystemUtcClock>()) {}

// Callbacks still waiting keep `Loading` alive but hold the controller as a bare pointer. The
// stale mark makes them return before they use its members.
HostsController::~HostsController() {
  if (loading_) {
    loading_->stale = true;
    if (loading_->pingTimer) TimeHelper::RemoveCallback(loading_->pingTimer);
  }
  TimeHelper::onUpdate().Remove(eng::HandlerKey::Of(0x9176, this));
}

std::string HostsController::GetLastSuccessLoginedHostId() {
  return TryCatchPrefs::GetString(PrefKeys::kLastSuccessLoginedHostId, "");
}
void HostsController::SetLastSuccessLoginedHostId(const std::string& hostId) {
  TryCatchPrefs::SetString(PrefKeys::kLastSuccessLoginedHostId, hostId);
}
std::string HostsController::GetLastAutoSelectedClusterName() {
  return TryCatchPrefs::GetString(PrefKeys::kLastAutoSelectedClusterName, "");
}
void HostsController::SetLastAutoSelectedClusterName(const std::string& name) {
  TryCatchPrefs::SetString(PrefKeys::kLastAutoSelectedClusterName, name);
}

// Both members are set together in `Select` and are not cleared afterwards, so the index fits the
// kept file. The pointer refers into that file, which the controller owns.
const ServerCluster* HostsController::selectedCluster() const {
  if (!hostsHolder_ || !selectedCluster_) return nullptr;
  return &hostsHolder_->clusters[*selectedCluster_];
}

std::optional<int> HostsController::selectedClusterHostCount() const {
  const ServerCluster* cluster = selectedCluster();
  if (!cluster) return std::nullopt;
  return static_cast<int>(cluster->hosts.size());
}

// Without a cluster the answer is the forced target, or a default host when none is set. With one,
// the stored id of the last successful login is read afresh from the preferences on each call.
ServerHostParams HostsController::GetHost(const std::optional<ServerHostParams>& failedHost) const {
  const ServerCluster* cluster = selectedCluster();
  if (!cluster) return hostToReconnect.value_or(ServerHostParams{});
  const ServerHostParams* host = ChooseHost(*cluster, failedHost, GetLastSuccessLoginedHostId(), hostToReconnect);
  return host ? *host : ServerHostParams{};
}

ServerHostParams HostsController::NextHostAfter(const ServerHostParams& host) const {
  const ServerCluster* cluster = selectedCluster();
  // An id that the cluster does not list still gives a host, namely its first; `host` comes back
  // unchanged when no cluster is selected.
  const ServerHostParams* next = cluster ? cluster->GetNextHostById(host.id) : nullptr;
  return next ? *next : host;
}

void HostsController::GetHostAsync(HostType hostType, const std::optional<ServerHostParams>& failedHost,
                                   std::function<void(const ServerHostParams&)> callback) {
  // Once a cluster is selected the callback runs within this call, and the host type no longer
  // matters.
  if (hostsHolder_ && selectedCluster_) {
    if (callback) callback(GetHost(failedHost));
    return;
  }
  // A newer request replaces the one under way, whose callback is then never called.
  if (loading_) loading_->stale = true;
  auto loading = std::make_shared<Loading>();
  loading->failedHost = failedHost;
  loading->callback = std::move(callback);
  loading_ = loading;
  const std::string url = HostsFileAddress(settings_.hostsBaseAddress, hostType, settings_.clientBuildVersion,
                                           PingController::LocalTicks(clock_->NowMs()));
  eng::Log::Warning("LoadHostsAndGetHost url=" + url);
  UtilsCommon::LoadTextFromWeb(
      url, [this, loading](std::string body) { OnDownloaded(loading, std::move(body), ""); },
      [this, loading] { OnDownloaded(loading, "", "the hosts file could not be downloaded"); });
}

void HostsController::OnDownloaded(std::shared_ptr<Loading> loading, std::string body, std::string error) {
  if (loading->stale) return;
  // An empty body stands for both kinds of failure; `error` is empty when the download succeeded
  // but brought nothing. Clearing `loading_` ends the loading state.
  if (body.empty()) {
    loading_.reset();
    popup_.ShowFatal("message_cant_download_hosts_data");
    eng::Log::Error("Cant download hosts, error = " + (error.empty() ? std::string("empty answer") : error));
    return;
  }
  std::string why;
  std::optional<ServerHostsHolder> file = ParseHostsFile(body, &why);
  if (!file) {
    FailParse(loading, why);
    return;
  }
  loading->file = std::move(*file);
  ChooseCluster(loading);
}

void HostsController::FailParse(std::shared_ptr<Loading> loading, const std::string& why) {
  loading->stale = true;
  loading_.reset();
  popup_.ShowFatal("message_cant_parse_hosts_data");
  eng::Log::Error(why);
}

// Tries the cheapest source first: a stored name that still matches saves the geo-IP request and
// the pings. Index 0 is valid here because parsing refuses a file without clusters.
void HostsController::ChooseCluster(std::shared_ptr<Loading> loading) {
  const std::vector<ServerCluster>& clusters = loading->file.clusters;
  const std::string stored = GetLastAutoSelectedClusterName();
  if (!stored.empty()) {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      if (clusters[i].clusterName == stored) {
        Select(loading, i);
        return;
      }
    }
    eng::Log::Error("Cant find cluster with name == " + stored);
  }
  eng::Log::Info("FindNearestCluster");
  if (clusters.size() == 1) {
    Select(loading, 0);
    return;
  }
  UtilsCommon::GetGeoIpUserCountryCode(
      [this, loading](std::optional<std::string> code) { OnCountryCode(loading, std::move(code)); },
      loading->file.geoIpProviderAddress);
}

// A missing code and a code that no cluster lists both lead to the latency choice.
void HostsController::OnCountryCode(std::shared_ptr<Loading> loading, std::optional<std::string> code) {
  if (loading->stale) return;
  const std::string text = code.value_or("");
  eng::Log::Info("countryCode = " + text);
  const std::vector<ServerCluster>& clusters = loading->file.clusters;
  if (code) {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      const auto& codes = clusters[i].countryCodes;
      // The comparison is exact, including case. A country listed by several clusters goes to the
      // earliest of them.
      if (std::find(codes.begin(), codes.end(), *code) != codes.end()) {
        eng::Log::Info("resCluster by geoIp = " + clusters[i].clusterName);
        eng::Log::Info("nearesClusterByIp = " + clusters[i].clusterName);
        Select(loading, i);
        return;
      }
    }
  }
  eng::Log::Info("Cant find cluster by geoIp! countryCode = " + text);
  eng::Log::Error("nearesClusterByIp == null! Set first cluster");
  loading->cluster = 0;
  loading->pingIndex = 0;
  // The pinger completes its pings in its Pump: pumped each frame while the latency choice runs.
  TimeHelper::onUpdate().Remove(eng::HandlerKey::Of(0x9176, this));
  // The same key was removed just before, so a pump left by a replaced choice does not run twice
  // per frame.
  TimeHelper::onUpdate().Add(eng::HandlerKey::Of(0x9176, this), [this] { pinger_.Pump(); });
  eng::Log::Info("cluster = " + clusters[0].clusterName);
  PingNext(loading);
}

// Starts one ping with two possible ends, the answer and the timer, both holding the same serial.
// If the serial is 5 and the answer comes first, `OnPing` raises it to 6, and a timer still
// holding 5 is ignored.
void HostsController::PingNext(std::shared_ptr<Loading> loading) {
  const std::uint64_t serial = ++loading->pingSerial;
  const std::string& address = loading->file.clusters[loading->cluster].ipAddressToPing;
  // Set before the ping is sent, so that an answer given within the `Ping` call would still find
  // its own timer to cancel.
  loading->pingTimer = TimeHelper::AddCallback(settings_.pingTimeLimit, std::function<void()>([this, loading, serial] {
                                                 if (loading->stale || serial != loading->pingSerial) return;
                                                 OnPing(loading, kNoAnswerPingMs);
                                               }));
  pinger_.Ping(address, [this, loading, serial](eng::PingRequest& ping) {
    if (loading->stale || serial != loading->pingSerial) return;
    // A failed ping reports no time: it counts as a ping without an answer.
    OnPing(loading, ping.succeeded() && ping.roundTripMs() >= 0 ? ping.roundTripMs() : kNoAnswerPingMs);
  });
}

// Records one result and drives the loop: four pings for a cluster, then its average, then the
// next cluster. Pings never overlap, so the waiting adds up: with the default limit, three silent
// clusters take about 3 * 4 * 2 = 24 s.
void HostsController::OnPing(std::shared_ptr<Loading> loading, int ms) {
  ++loading->pingSerial;  // ends the ping: its other outcome is ignored
  if (loading->pingTimer) TimeHelper::RemoveCallback(loading->pingTimer);
  loading->pingTimer.reset();
  eng::Log::Info("ping = " + std::to_string(ms));
  loading->pings[static_cast<std::size_t>(loading->pingIndex++)] = ms;
  const std::vector<ServerCluster>& clusters = loading->file.clusters;
  if (loading->pingIndex < 4) {
    PingNext(loading);
    return;
  }
  const int average = TrimmedMeanPing(loading->pings);
  // The strict comparison keeps the earlier cluster on a tie: averages of 80, 45 and 45 select
  // index 1.
  if (average < loading->bestAverage) {
    loading->bestAverage = average;
    loading->bestCluster = loading->cluster;
    eng::Log::Info("minAverageClusterPing = " + std::to_string(average));
  }
  loading->pingIndex = 0;
  if (++loading->cluster < clusters.size()) {
    eng::Log::Info("cluster = " + clusters[loading->cluster].clusterName);
    PingNext(loading);
    return;
  }
  TimeHelper::onUpdate().Remove(eng::HandlerKey::Of(0x9176, this));
  eng::Log::Info("nearesCluster = " + clusters[loading->bestCluster].clusterName);
  eng::Log::Info("nearesClusterByPing = " + clusters[loading->bestCluster].clusterName);
  Select(loading, loading->bestCluster);
}

// The common end of every successful cluster choice. The cluster comes as an index because the
// file is moved below, which leaves the callers' references to its cluster list without their
// contents; they return right after this call.
void HostsController::Select(std::shared_ptr<Loading> loading, std::size_t cluster) {
  if (loading->stale) return;
  loading->stale = true;
  // The `loading` argument still holds the object, so its file and callback can be used below.
  loading_.reset();
  hostsHolder_ = std::move(loading->file);
  selectedCluster_ = cluster;
  // Stored whichever way the cluster was found, so a later run can skip the search.
  SetLastAutoSelectedClusterName(hostsHolder_->clusters[cluster].clusterName);
  // Called last, so that a callback which asks the controller again sees the new file and cluster.
  if (loading->callback) loading->callback(GetHost(loading->failedHost));
}

}  // namespace game
