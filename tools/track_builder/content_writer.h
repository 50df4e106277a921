#pragma once
// Turns descriptions into the shipped bundles: each bundle holds its meshes (mesh file form, named
// "<bundle>/<part>") and its scenes as scene text. The objects are built in a world of the
// builder's own under an inactive holder (so nothing wakes) and written with the engine's scene
// text writer, so every written scene is one the loader takes.
//
// Needs a current eng::World. The same input gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/track_builder/track_description.h"

namespace game::trackbuilder {

struct BuiltFile {
  std::string path;  ///< relative to the assets folder ("Bundles/track_port.kvbundle")
  std::vector<std::uint8_t> bytes;
};

/// The bundle of a track: scene `desc.name` and its meshes. `sceneText`, when given, gets the scene.
std::vector<std::uint8_t> BuildTrackBundle(const TrackDesc& desc, std::string* sceneText = nullptr);
/// The built-in "garage" bundle: the scenes "Garage" (the showroom) and "RideCommon".
std::vector<std::uint8_t> BuildGarageBundle(std::string* garageText = nullptr, std::string* rideCommonText = nullptr);

/// Throws std::runtime_error when a component type the scenes use is not registered.
void RequireRegisteredTypes();
/// Every shipped file: the built-in bundles under "Bundles/" and the downloadable ones under
/// "Bundles/Remote/" (bare names, as the servers serve them). `builtIn` names the tracks that ship
/// inside the app.
std::vector<BuiltFile> BuildShippedContent(const std::vector<std::string>& builtIn);

}  // namespace game::trackbuilder
