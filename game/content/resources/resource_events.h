#pragma once
// Small records of the resource library: progress reports, remote-load results and asset type tags.
#include <cstdint>
#include <string>
#include <vector>

#include "game/content/resources/any_resource.h"

namespace game::resources {

/// A worker's progress report: its address and the transfer's progress, 0..1.
struct ResourceLoadingProgressEventArgs {
  std::string Key;
  float Progress = 0;
};

struct RemoteLoadingEventArgs {
  RemoteLoadingEventArgs(std::vector<std::uint8_t> data, Error error) : Data(std::move(data)), Error(std::move(error)) {}
  std::vector<std::uint8_t> Data;
  resources::Error Error;
};

/// An asset type tag of the bundle manifests.
struct GameAssetType {
  GameAssetType() = default;
  explicit GameAssetType(std::string tag) : Tag(std::move(tag)) {}
  std::string Tag;
};

}  // namespace game::resources
