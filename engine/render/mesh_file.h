#pragma once
// The mesh file form that asset bundles carry (as a raw-bytes entry; docs/mesh-format.md has the
// layout). Decoding is bounded: every count is checked against the limits and against the bytes
// actually there before anything is allocated, and a malformed file is refused with a reason,
// never half-loaded.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace eng {

struct MeshFileLimits {
  std::uint32_t maxVertices = 1u << 22;
  std::uint32_t maxIndices = 3u << 22;  ///< over all sub-meshes
  std::uint32_t maxSubMeshes = 64;
};

/// The mesh as a file (its name, every attribute it has, every sub-mesh).
std::vector<std::uint8_t> EncodeMeshFile(const Mesh& mesh);
/// Reads a mesh file into `out` (replacing its contents). On failure returns false, sets `error`
/// and leaves `out` untouched.
bool DecodeMeshFile(std::span<const std::uint8_t> bytes, Mesh& out, std::string& error,
                    const MeshFileLimits& limits = {});

}  // namespace eng
