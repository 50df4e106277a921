// The disk file cache's index "cacheinfo.txt" as a previous run (or anything else) left it in the
// cache folder: read by the cache at start, then every key it lists is looked up, read and
// released, which must stay inside the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "game/content/resources/file_caching.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    eng::Log::SetEchoToStderr(false);
    return (std::filesystem::temp_directory_path() / ("fuzz_cache_index_" + std::to_string(::getpid()))).string();
  }();
  using game::resources::FileCaching;
  (void)eng::Files::DeleteDirectory(folder);
  (void)eng::Files::CreateDirectory(folder);
  (void)eng::Files::WriteBytes(folder + "/" + FileCaching::kCacheInfoFileName, std::span(data, size));
  try {
    FileCaching cache(folder);
    for (const std::string& key : cache.GetAllResorceNames()) {
      try {
        const std::string path = cache.PathFor(key);
        if (std::filesystem::path(path).parent_path() != std::filesystem::path(folder)) __builtin_trap();
        (void)cache.Get(game::resources::WeakObject(), key);
      } catch (const std::exception&) {
      }
    }
    try {
      (void)cache.ReleaseAllResources();
    } catch (const std::exception&) {
    }
  } catch (const std::exception&) {
  }
  return 0;
}
