/*
 * Turns the text of a hosts file into clusters and hosts, builds the file's address, and holds the
 * rules for averaging pings and picking a host. The functions keep no state. Lookups return
 * pointers into the cluster lists, or null, so a result is valid only while the list it came from
 * stays unchanged.
 */
#include "game/online/connection/hosts_file.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/json.h"

namespace game {

const ServerHostParams* ServerCluster::GetHostById(std::string_view id) const {
  for (const ServerHostParams& host : hosts)
    if (host.id == id) return &host;
  return nullptr;
}

// Wraps at the end: with three hosts, the one after index 2 is index 0, and a single host follows
// itself. An unknown id gives the first host.
const ServerHostParams* ServerCluster::GetNextHostById(std::string_view id) const {
  if (hosts.empty()) return nullptr;
  for (std::size_t i = 0; i < hosts.size(); ++i)
    if (hosts[i].id == id) return &hosts[(i + 1) % hosts.size()];
  return &hosts.front();
}

const ServerCluster* ServerHostsHolder::FindCluster(std::string_view clusterName) const {
  for (const ServerCluster& cluster : clusters)
    if (cluster.clusterName == clusterName) return &cluster;
  return nullptr;
}

// A returned file has at least one cluster, and each cluster at least one host; the host choice
// relies on this. `why` may be null and is written only on refusal.
std::optional<ServerHostsHolder> ParseHostsFile(std::string_view text, std::string* why) {
  auto refuse = [why](std::string reason) -> std::optional<ServerHostsHolder> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  eng::JsonReadOptions options = eng::RecordTextOptions();
  options.limits.maxBytes = kMaxHostsFileBytes;
  options.limits.maxDepth = 8;
  eng::Outcome<ServerHostsHolder> read = eng::ReadJson<ServerHostsHolder>(text, options);
  if (!read) return refuse(read.error());
  ServerHostsHolder& file = read.value();
  if (file.clusters.empty()) return refuse("the hosts file has no cluster");
  if (file.clusters.size() > kMaxClusters) return refuse("the hosts file has too many clusters");
  for (const ServerCluster& cluster : file.clusters) {
    if (cluster.hosts.empty()) return refuse("cluster " + cluster.clusterName + " has no host");
    if (cluster.hosts.size() > kMaxHostsPerCluster) return refuse("cluster " + cluster.clusterName + " has too many hosts");
    if (cluster.countryCodes.size() > kMaxCountryCodes)
      return refuse("cluster " + cluster.clusterName + " has too many country codes");
  }
  // `file` is a reference into `read`, so without the move the whole file would be copied.
  return std::move(file);
}

std::string HostsFileName(HostType hostType, int clientBuildVersion) {
  switch (hostType) {
    case HostType::DEV: return "clusters_dev_hosts";
    case HostType::DEV_EU: return "clusters_dev_eu_hosts";
    case HostType::RC: return "clusters_rc_hosts";
    case HostType::PROD: return "clusters_prod_hosts_android_" + std::to_string(clientBuildVersion);
  }
  // Reached only by a value outside the four cases; it is logged and gets a general name.
  eng::Log::Error("Host type= " + std::to_string(static_cast<int>(hostType)) + " is not implemented yet!");
  return "clusters_hosts";
}

std::string HostsFileAddress(std::string_view baseAddress, HostType hostType, int clientBuildVersion,
                             std::int64_t ticks) {
  return std::string(baseAddress) + HostsFileName(hostType, clientBuildVersion) + ".json?" + std::to_string(ticks);
}

// Drops the fastest and the slowest ping and averages the middle two, so one lost ping does little
// harm: 40, 10000, 50, 45 gives (45 + 50) / 2 = 47.5, rounded to 48. With two lost, 40, 45, 10000,
// 10000 gives 5022.
int TrimmedMeanPing(std::array<int, 4> pingsMs) {
  std::sort(pingsMs.begin(), pingsMs.end());
  // Added as long long so that two large values cannot overflow an int.
  const float average = static_cast<float>(static_cast<long long>(pingsMs[1]) + pingsMs[2]) / 2.0f;
  return static_cast<int>(std::nearbyint(average));  // the default rounding: halves to even
}

// The forced host wins even over a failed one and need not belong to the cluster. After a failure
// the next host is taken, and the stored login is not consulted. The pointer may refer to
// `forcedHost` itself, so that argument must outlive its use.
const ServerHostParams* ChooseHost(const ServerCluster& cluster, const std::optional<ServerHostParams>& failedHost,
                                   std::string_view lastSuccessLoginedHostId,
                                   const std::optional<ServerHostParams>& forcedHost) {
  if (forcedHost) return &*forcedHost;
  if (failedHost) return cluster.GetNextHostById(failedHost->id);
  if (cluster.hosts.empty()) return nullptr;
  if (lastSuccessLoginedHostId.empty()) return &cluster.hosts.front();
  const ServerHostParams* stored = cluster.GetHostById(lastSuccessLoginedHostId);
  return stored ? stored : &cluster.hosts.front();
}

}  // namespace game
