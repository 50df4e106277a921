// Bundle file reader: index parsing and reading every asset out of arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static initializer runs once per process, so logging is silenced on the first input and
  // stays so for later ones.
  static const bool quiet = [] {
    eng::Log::SetEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  auto bundle = eng::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size));
  if (!bundle) return 0;
  // Names come from the parsed bundle itself, so the lookups follow its own index entries.
  for (const std::string& name : bundle->GetAllAssetNames()) {
    bundle->Contains(name);
    bundle->LoadAsset(name);
  }
  for (const std::string& scene : bundle->GetAllSceneNames()) bundle->GetSceneDescription(scene);
  bundle->Unload(true);
  return 0;
}
