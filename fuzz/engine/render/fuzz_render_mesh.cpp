// Fuzzes the mesh file decoder: any input is either refused with a reason or decodes into a mesh
// that is drawable as it is (Validate passes) and encodes back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/render/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::MeshFileLimits limits;
  limits.maxVertices = 1u << 16;
  limits.maxIndices = 3u << 16;
  std::span<const std::uint8_t> bytes(data, size);
  eng::Mesh mesh;
  std::string error;
  if (!eng::DecodeMeshFile(bytes, mesh, error, limits)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!mesh.Validate().empty()) std::abort();
  std::vector<std::uint8_t> again = eng::EncodeMeshFile(mesh);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
