#pragma once
// The geometry of a described track: the closed centre line as a chain of cubic Bezier curves
// through the knots (handles a third of the Catmull-Rom tangent from each knot), sampled about
// every 2.5 m, and the meshes laid along it: road (sub-mesh per surface material), road lines,
// verges, barriers, the ground and the props. Everything is computed in single precision in a
// fixed order, so a description always gives the same bytes.
#include <memory>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/mesh.h"
#include "game/content/track/mesh_builder.h"
#include "tools/track_builder/track_description.h"

namespace game::trackbuilder {

struct LapSample {
  eng::Vector3 centre;
  eng::Vector3 forward;  ///< horizontal unit vector in description order
  eng::Vector3 right;    ///< horizontal unit vector to the right of `forward`
  float width = 0;
  float bank = 0;        ///< degrees
  float distance = 0;    ///< m from knot 0 in description order
  int segment = 0;       ///< the knot the sample's curve starts at
};

struct CentreLine {
  std::vector<eng::Vector3> knots, fwd, back;  ///< per knot: position and its two handles
  std::vector<LapSample> samples;              ///< from knot 0 round to knot 0 again
  std::vector<float> knotDistance;             ///< m from knot 0 of each knot
  float length = 0;                            ///< m, one lap
};

/// A pose on a configuration's lap.
struct LapFrame {
  eng::Vector3 position;
  eng::Vector3 forward, right;  ///< in the configuration's driving direction
  float width = 0;
  float bank = 0;  ///< degrees; positive lowers the edge on `right`
};

CentreLine BuildCentreLine(const TrackDesc& desc);
/// The frame `distance` metres along the configuration's lap from its start line (wraps).
LapFrame ConfigFrame(const CentreLine& line, const ConfigDesc& config, float distance);
/// The road height at the offset `side` (m, + right in description order) from the centre of a sample.
float RoadHeight(const LapSample& s, float side);

MeshBuilder RoadMesh(const TrackDesc& desc, const CentreLine& line);
MeshBuilder RoadLinesMesh(const TrackDesc& desc, const CentreLine& line);
MeshBuilder VergesMesh(const TrackDesc& desc, const CentreLine& line);
MeshBuilder BarriersMesh(const TrackDesc& desc, const CentreLine& line);
MeshBuilder GroundMesh(const TrackDesc& desc, const CentreLine& line);
MeshBuilder PropsMesh(const TrackDesc& desc);

}  // namespace game::trackbuilder
