// The hosts-file reader on arbitrary bytes: it never fails badly, and every file it accepts has a
// cluster, every cluster a host within the bounds, and the host choice always finds a host.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "game/online/connection/hosts_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<game::ServerHostsHolder> file = game::ParseHostsFile(text);
  if (!file) return 0;
  if (file->clusters.empty() || file->clusters.size() > game::kMaxClusters) std::abort();
  for (const game::ServerCluster& cluster : file->clusters) {
    if (cluster.hosts.empty() || cluster.hosts.size() > game::kMaxHostsPerCluster) std::abort();
    const std::optional<game::ServerHostParams> failed = cluster.hosts.back();
    if (!game::ChooseHost(cluster, failed, cluster.hosts.front().id, std::nullopt)) std::abort();
    if (!game::ChooseHost(cluster, std::nullopt, "", std::nullopt)) std::abort();
  }
  return 0;
}
