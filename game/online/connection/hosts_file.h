#pragma once
// The hosts file: the game servers grouped into regional clusters, as downloaded at the first
// connect attempt of a run, and the pure rules of the host choice on it.
//
//   std::optional<ServerHostsHolder> file = ParseHostsFile(body, &why);   // none: unusable
//   const ServerHostParams* host = ChooseHost(cluster, failedHost, lastSuccessId, forcedHost);
//
// The file is outside bytes: ParseHostsFile reads at most kMaxHostsFileBytes, nesting at most
// 8 deep, and refuses a file with more than kMaxClusters clusters, kMaxHostsPerCluster hosts or
// kMaxCountryCodes codes in one cluster, a port outside 0..65535, or no cluster at all; every
// cluster it keeps has at least one host.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/connection/server_host_params.h"

namespace game {

/// One regional cluster of hosts.
struct ServerCluster {
  std::string clusterName;
  /// Address the latency choice pings.
  std::string ipAddressToPing;
  /// Country codes (as the geo-IP service writes them) this cluster serves.
  std::vector<std::string> countryCodes;
  std::vector<ServerHostParams> hosts;

  /// The first host with that id; null when none has it.
  const ServerHostParams* GetHostById(std::string_view id) const;
  /// The host after the one with that id, wrapping from the last to the first; the first host when
  /// none has that id. Null only for a cluster without hosts.
  const ServerHostParams* GetNextHostById(std::string_view id) const;

  template <class V>
  static void Fields(V& v) {
    v("clusterName", &ServerCluster::clusterName);
    v("ipAddressToPing", &ServerCluster::ipAddressToPing);
    v("countryCodes", &ServerCluster::countryCodes);
    v("hosts", &ServerCluster::hosts);
  }
};

/// The whole hosts file.
struct ServerHostsHolder {
  /// Geo-IP service asked when no setting gives one.
  static constexpr std::string_view kDefaultGeoIpProviderAddress = "https://127.0.0.1/geoip";

  /// Lowest client build version that may log in.
  int minClientBuildVersion = 0;
  std::string geoIpProviderAddress{kDefaultGeoIpProviderAddress};
  /// In the order the latency choice tries them.
  std::vector<ServerCluster> clusters;

  /// The first cluster with exactly that name; null when none has it.
  const ServerCluster* FindCluster(std::string_view clusterName) const;

  template <class V>
  static void Fields(V& v) {
    v("minClientBuildVersion", &ServerHostsHolder::minClientBuildVersion);
    v("geoIpProviderAddress", &ServerHostsHolder::geoIpProviderAddress);
    v("clusters", &ServerHostsHolder::clusters);
  }
};

inline constexpr std::size_t kMaxHostsFileBytes = std::size_t(1) << 20;
inline constexpr std::size_t kMaxClusters = 64;
inline constexpr std::size_t kMaxHostsPerCluster = 256;
inline constexpr std::size_t kMaxCountryCodes = 512;

/// Reads a hosts file; none (with the reason in `why`) when it cannot be used (see the file comment).
std::optional<ServerHostsHolder> ParseHostsFile(std::string_view text, std::string* why = nullptr);

/// The file name of a host type, without ".json"; PROD carries the platform and the build version.
/// An unknown type logs "Host type= {0} is not implemented yet!" and gives "clusters_hosts".
std::string HostsFileName(HostType hostType, int clientBuildVersion);
/// The hosts file's address: base + file name + ".json?" + `ticks` (only defeats caches).
std::string HostsFileAddress(std::string_view baseAddress, HostType hostType, int clientBuildVersion,
                             std::int64_t ticks);

/// The average of four ping times without the lowest and the highest, ms, rounded half to even.
int TrimmedMeanPing(std::array<int, 4> pingsMs);

/// The host of the next attempt: the forced target, else the one after the failed host, else the
/// stored last successful host, else the first. Null only for a cluster without hosts.
const ServerHostParams* ChooseHost(const ServerCluster& cluster, const std::optional<ServerHostParams>& failedHost,
                                   std::string_view lastSuccessLoginedHostId,
                                   const std::optional<ServerHostParams>& forcedHost);

}  // namespace game
