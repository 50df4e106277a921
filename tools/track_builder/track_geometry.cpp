/*
 * Turns a track description into a closed, sampled lap and lays meshes along it. BuildCentreLine
 * has to run first: its samples feed ConfigFrame and the road, line, verge, barrier and ground
 * builders, while the props come from the description alone. The builders that follow the lap walk
 * neighbouring sample pairs and stitch quads between them, relying on a closing sample at knot 0
 * to join the loop. Road, verges and barriers take their heights from RoadHeight, so their edges
 * stay in step where the road is banked.
 */
#include "tools/track_builder/track_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/render/procedural_mesh.h"

namespace game::trackbuilder {
namespace {

using eng::Vector2;
using eng::Vector3;

// Bounds the average step within one curve; short curves are cut finer by the four-step minimum in
// BuildCentreLine.
constexpr float kSampleSpacing = 2.5f;  // m
constexpr float kDegToRad = 0.017453292f;
constexpr float kBarrierFooting = 0.3f;    // m of barrier below the road edge
constexpr float kBarrierThickness = 0.6f;  // m
// Verges lie 0.01 m under the road edge, so at the lowest edge the ground is still 0.04 m below
// them and the two surfaces do not coincide.
constexpr float kGroundBelowRoad = 0.05f;  // m
// Has to exceed the depth of the ground below a prop's base. A 14 m road at height 0 banked 3
// degrees has its low edge near -0.37, which puts the ground near -0.42.
constexpr float kPropFooting = 1.0f;       // m a prop on the ground reaches below its base

// At u = 0 only `a` has weight and at u = 1 only `d`, so consecutive curves meet exactly on their
// shared knot.
Vector3 Bezier(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float u) {
  const float v = 1 - u;
  return a * (v * v * v) + b * (3 * v * v * u) + c * (3 * v * u * u) + d * (u * u * u);
}

// The derivative by `u`, not by metres: its length depends on the handles, so BuildCentreLine uses
// only its direction.
Vector3 BezierVelocity(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float u) {
  const float v = 1 - u;
  return (b - a) * (3 * v * v) + (c - b) * (6 * v * u) + (d - c) * (3 * u * u);
}

// Height is dropped before normalising, so a climb neither tilts nor shortens the axes built from
// the result.
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z).normalized(); }

// Stretches are half-open and may wrap past knot 0; the double modulo keeps negative differences
// in 0..n-1. With 14 knots, a stretch 7 to 10 has span 3 and covers segments 7, 8 and 9, and one
// from 12 to 2 has span 4 and covers 12, 13, 0 and 1. Equal ends give span 0 and match nothing.
// The first matching stretch wins, so order matters where they overlap. The result refers into
// `desc`, which must outlive it.
const std::string& SurfaceMaterialOf(const TrackDesc& desc, int segment) {
  const int n = int(desc.knots.size());
  for (const SurfaceStretch& s : desc.surfaces) {
    int span = ((s.toKnot - s.fromKnot) % n + n) % n;
    int offset = ((segment - s.fromKnot) % n + n) % n;
    if (offset < span) return s.material;
  }
  return desc.roadMaterial;
}

/// The verge's outer edge height: level with the road edge.
Vector3 EdgePoint(const LapSample& s, float side) {
  // `right` is horizontal, so bank changes only the height: the plan width of the road is not
  // narrowed by the slope.
  Vector3 p = s.centre + s.right * side;
  p.y = RoadHeight(s, side);
  return p;
}

}  // namespace

// Positive bank lowers the right side. With width 14 and bank 3 the right edge is about 0.37 m
// below the centre and the left edge as much above it. Offsets beyond the road are clamped to its
// edge, so they get the edge's height instead of continuing the slope.
float RoadHeight(const LapSample& s, float side) {
  const float half = s.width * 0.5f;
  const float clamped = std::clamp(side, -half, half);
  return s.centre.y - clamped * std::tan(s.bank * kDegToRad);
}

// Needs at least one knot, since knot 0 and the first sample are read unconditionally.
CentreLine BuildCentreLine(const TrackDesc& desc) {
  CentreLine line;
  const int n = int(desc.knots.size());
  for (const TrackKnot& k : desc.knots) line.knots.emplace_back(k.x, k.y, k.z);
  for (int i = 0; i < n; ++i) {
    // The tangent is half the way from the previous knot to the next, with indices wrapping round
    // the loop. Using it for both handles gives the curves on either side of a knot the same
    // velocity there, so the road has no corner at the joint.
    const Vector3 tangent = (line.knots[std::size_t((i + 1) % n)] - line.knots[std::size_t((i + n - 1) % n)]) * 0.5f;
    line.fwd.push_back(line.knots[std::size_t(i)] + tangent * (1.0f / 3.0f));
    line.back.push_back(line.knots[std::size_t(i)] - tangent * (1.0f / 3.0f));
  }
  float distance = 0;
  Vector3 previous = line.knots[0];
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const Vector3 &a = line.knots[std::size_t(i)], &b = line.fwd[std::size_t(i)], &c = line.back[std::size_t(j)],
                  &d = line.knots[std::size_t(j)];
    float chord = 0;
    // Sixteen straight pieces estimate the curve's length before the step count is chosen; this
    // sum does not enter the lap distance.
    for (int s = 1; s <= 16; ++s) chord += (Bezier(a, b, c, d, float(s) / 16) - Bezier(a, b, c, d, float(s - 1) / 16)).magnitude();
    // Rounding up keeps the average step within the spacing: a 99 m curve gives 39.6, hence 40
    // steps. Steps are even in `u`, so their lengths in metres vary.
    const int steps = std::max(4, int(std::ceil(chord / kSampleSpacing)));
    line.knotDistance.push_back(distance);
    const bool last = i == n - 1;
    // A curve leaves out its end, because the next one starts there. Only the last curve emits u =
    // 1, which puts a second sample on knot 0 and closes the loop without doubled samples at the
    // other joints.
    for (int s = 0; s < steps + (last ? 1 : 0); ++s) {
      const float u = float(s) / float(steps);
      LapSample sample;
      sample.centre = Bezier(a, b, c, d, u);
      // Distance is summed over the straight pieces between samples, the same pieces the meshes
      // follow, and `previous` carries it across curve joints.
      distance += (sample.centre - previous).magnitude();
      previous = sample.centre;
      sample.distance = distance;
      sample.forward = Flat(BezierVelocity(a, b, c, d, u));
      // A quarter turn in plan: forward (0, 0, 1) gives right (1, 0, 0).
      sample.right = Vector3(sample.forward.z, 0, -sample.forward.x);
      const TrackKnot& ka = desc.knots[std::size_t(i)];
      const TrackKnot& kd = desc.knots[std::size_t(j)];
      // The easing has zero slope at both ends, so width and bank do not kink at a knot. At u =
      // 0.25 it gives about 0.156, so a bank going from 0 to 2 degrees has reached about 0.31.
      const float w = u * u * (3 - 2 * u);  // eased between the knots
      sample.width = ka.width + (kd.width - ka.width) * w;
      sample.bank = ka.bank + (kd.bank - ka.bank) * w;
      sample.segment = i;
      line.samples.push_back(sample);
    }
  }
  line.samples.front().distance = 0;
  // The closing sample stands on knot 0 again, so its distance is the whole lap.
  line.length = line.samples.back().distance;
  return line;
}

LapFrame ConfigFrame(const CentreLine& line, const ConfigDesc& config, float distance) {
  const float start = line.knotDistance[std::size_t(config.startKnot) % line.knotDistance.size()];
  float s = config.reverse ? start - distance : start + distance;
  // fmod keeps the sign of its input, so a negative result is moved up one lap: on a 1000 m lap,
  // -30 becomes 970.
  s = std::fmod(s, line.length);
  if (s < 0) s += line.length;
  auto it = std::upper_bound(line.samples.begin(), line.samples.end(), s,
                             [](float d, const LapSample& x) { return d < x.distance; });
  // upper_bound finds the first sample beyond `s`. The clamp guarantees a sample on both sides
  // even when `s` equals the lap length and the search returns the end.
  const std::size_t hi = std::clamp<std::size_t>(std::size_t(it - line.samples.begin()), 1, line.samples.size() - 1);
  const LapSample& a = line.samples[hi - 1];
  const LapSample& b = line.samples[hi];
  const float span = b.distance - a.distance;
  // Two samples at the same distance would divide by zero, so the first of them is used.
  const float u = span > 0 ? std::clamp((s - a.distance) / span, 0.0f, 1.0f) : 0.0f;
  LapFrame f;
  f.position = Vector3::Lerp(a.centre, b.centre, u);
  f.forward = Flat(Vector3::Lerp(a.forward, b.forward, u));
  // Interpolation runs in description order and the direction is turned afterwards; `right` is
  // derived from the turned vector, so it swaps sides too.
  if (config.reverse) f.forward = f.forward * -1.0f;
  f.right = Vector3(f.forward.z, 0, -f.forward.x);
  f.width = a.width + (b.width - a.width) * u;
  f.bank = a.bank + (b.bank - a.bank) * u;
  if (config.reverse) f.bank = -f.bank;  // the frame's right is the description's left
  return f;
}

MeshBuilder RoadMesh(const TrackDesc& desc, const CentreLine& line) {
  MeshBuilder m;
  const auto& s = line.samples;
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    m.UseMaterial(SurfaceMaterialOf(desc, s[k].segment));
    const LapSample& a = s[k];
    const LapSample& b = s[k + 1];
    auto vertex = [&](const LapSample& x, float across) {
      const float side = (across - 0.5f) * x.width;
      // The first texture coordinates repeat every 8 m both ways; the second hold the fraction of
      // the lap and the fraction across the road.
      return m.Vertex(EdgePoint(x, side), Vector2(across * x.width / 8, x.distance / 8),
                      Vector2(x.distance / line.length, across));
    };
    // Three columns across, so a banked road stays flat across each half.
    std::uint32_t va[3], vb[3];
    for (int c = 0; c < 3; ++c) {
      va[c] = vertex(a, float(c) * 0.5f);
      vb[c] = vertex(b, float(c) * 0.5f);
    }
    // This corner order makes the cross product of the first two edges point up. The other
    // upward-facing strips and the ground grid keep the same order.
    for (int c = 0; c < 2; ++c) m.Quad(va[c], vb[c], vb[c + 1], va[c + 1]);
  }
  return m;
}

MeshBuilder RoadLinesMesh(const TrackDesc& desc, const CentreLine& line) {
  MeshBuilder m;
  m.UseMaterial("road_line");
  const auto& s = line.samples;
  // The lift keeps the paint off the road's own plane, where the two would flicker against each
  // other.
  const float lift = 0.015f, lineWidth = 0.22f;
  auto strip = [&](const LapSample& a, const LapSample& b, float from, float to) {
    auto v = [&](const LapSample& x, float side) {
      Vector3 p = EdgePoint(x, side);
      p.y += lift;
      return m.Vertex(p, Vector2(side, x.distance));
    };
    m.Quad(v(a, from), v(b, from), v(b, to), v(a, to));
  };
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    const LapSample& a = s[k];
    const LapSample& b = s[k + 1];
    // Edge lines are centred 0.45 m inside the road edge: on a 14 m road at 6.55 m, covering 6.44
    // to 6.66.
    const float ha = a.width * 0.5f - 0.45f;
    strip(a, b, -ha - lineWidth * 0.5f, -ha + lineWidth * 0.5f);
    strip(a, b, ha - lineWidth * 0.5f, ha + lineWidth * 0.5f);
    // The slice's start decides, so dashes end on sample boundaries. Slices starting at 0 and 2.5
    // m are painted, 5 is skipped and 7.5 is painted again.
    if (int(a.distance / 3.0f) % 2 == 0) strip(a, b, -lineWidth * 0.5f, lineWidth * 0.5f);  // dashes
  }
  // The start line of the first configuration: a chequered band across the road.
  if (!desc.configs.empty()) {
    m.UseMaterial("start_line");
    const LapFrame f = ConfigFrame(line, desc.configs.front(), 0);
    const float half = f.width * 0.5f;
    auto v = [&](float side, float along, float u, float t) {
      Vector3 p = f.position + f.right * side + f.forward * along;
      p.y += lift * 1.5f;
      return m.Vertex(p, Vector2(u, t));
    };
    m.Quad(v(-half, -1, 0, 0), v(-half, 1, 0, 0.25f), v(half, 1, f.width / 4, 0.25f), v(half, -1, f.width / 4, 0));
  }
  return m;
}

MeshBuilder VergesMesh(const TrackDesc& desc, const CentreLine& line) {
  MeshBuilder m;
  m.UseMaterial(desc.vergeMaterial);
  const auto& s = line.samples;
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    const LapSample& a = s[k];
    const LapSample& b = s[k + 1];
    for (int side : {-1, 1}) {
      auto v = [&](const LapSample& x, float offset) {
        const float half = x.width * 0.5f;
        Vector3 p = x.centre + x.right * (float(side) * (half + offset));
        // Both verge edges use the road edge's height, so the verge is level across whatever the
        // bank.
        p.y = RoadHeight(x, float(side) * half) - 0.01f;
        return m.Vertex(p, Vector2(offset / 4, x.distance / 4), Vector2(x.distance / line.length, offset));
      };
      const std::uint32_t ai = v(a, 0), ao = v(a, desc.vergeWidth), bi = v(b, 0), bo = v(b, desc.vergeWidth);
      // Offsets grow outwards, which is leftwards on the left side, so the corners are swapped
      // there to keep the quad facing up.
      if (side > 0) m.Quad(ai, bi, bo, ao);
      else m.Quad(ao, bo, bi, ai);
    }
  }
  return m;
}

MeshBuilder BarriersMesh(const TrackDesc& desc, const CentreLine& line) {
  MeshBuilder m;
  m.UseMaterial(desc.barrierMaterial);
  const auto& s = line.samples;
  // The wall starts below the road edge, so the footing is added to keep its visible height: with
  // barrierHeight 3.5 it is 3.8 m tall and its top stands 3.5 m above the edge.
  const float h = desc.barrierHeight + kBarrierFooting;
  // A solid wall along the verge's outer edge: its face to the road, its top and its back, so the
  // collider built from it has thickness a fast car cannot pass through in one step.
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    const LapSample& a = s[k];
    const LapSample& b = s[k + 1];
    for (int side : {-1, 1}) {
      auto at = [&](const LapSample& x, float across, float up) {
        const float half = x.width * 0.5f;
        Vector3 p = x.centre + x.right * (float(side) * (half + desc.vergeWidth + across));
        p.y = RoadHeight(x, float(side) * half) - kBarrierFooting + up;
        return p;
      };
      auto face = [&](Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, const Vector3& outward, float v0, float v1) {
        const std::uint32_t i0 = m.Vertex(p0, Vector2(a.distance / 2, v0)), i1 = m.Vertex(p1, Vector2(a.distance / 2, v1)),
                            i2 = m.Vertex(p2, Vector2(b.distance / 2, v1)), i3 = m.Vertex(p3, Vector2(b.distance / 2, v0));
        // The sign of the normal against `outward` picks the winding, so callers may list corners
        // without regard to side. Only the direction of `outward` counts, not its length.
        if (Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), outward) >= 0) m.Quad(i0, i1, i2, i3);
        else m.Quad(i0, i3, i2, i1);
      };
      const Vector3 toRoad = (a.right + b.right) * (-0.5f * float(side));
      const float t = kBarrierThickness;
      face(at(a, 0, 0), at(a, 0, h), at(b, 0, h), at(b, 0, 0), toRoad, 0, 1);
      face(at(a, 0, h), at(a, t, h), at(b, t, h), at(b, 0, h), Vector3::up, 1, 1 + t / h);
      face(at(a, t, 0), at(a, t, h), at(b, t, h), at(b, t, 0), toRoad * -1.0f, 0, 1);
    }
  }
  return m;
}

MeshBuilder GroundMesh(const TrackDesc& desc, const CentreLine& line) {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, minY = 1e9f;
  for (const LapSample& s : line.samples) {
    minX = std::min(minX, s.centre.x);
    maxX = std::max(maxX, s.centre.x);
    minZ = std::min(minZ, s.centre.z);
    maxZ = std::max(maxZ, s.centre.z);
    const float half = s.width * 0.5f;
    // Both edges are tested because bank lowers one of them below the centre, and which one
    // depends on its sign.
    minY = std::min({minY, RoadHeight(s, -half), RoadHeight(s, half)});
  }
  // The box is taken from centre points alone, so the margin also has to cover half the road, the
  // verge and the barrier.
  const float margin = 300;
  minX -= margin, maxX += margin, minZ -= margin, maxZ += margin;
  // Just under the lowest road edge (the barriers' footing reaches below it), so beyond the
  // barriers the ground the eye sees is where a car would stand.
  const float y = minY - kGroundBelowRoad;
  MeshBuilder m;
  m.UseMaterial(desc.groundMaterial);
  const int cells = 16;
  std::vector<std::uint32_t> grid;
  for (int r = 0; r <= cells; ++r)
    for (int c = 0; c <= cells; ++c) {
      const float x = minX + (maxX - minX) * float(c) / cells, z = minZ + (maxZ - minZ) * float(r) / cells;
      grid.push_back(m.Vertex(Vector3(x, y, z), Vector2(x / 6, z / 6)));
    }
  for (int r = 0; r < cells; ++r)
    for (int c = 0; c < cells; ++c) {
      // Rows hold cells + 1 vertices, 17 here, so neighbouring cells share their corners.
      auto at = [&](int rr, int cc) { return grid[std::size_t(rr * (cells + 1) + cc)]; };
      m.Quad(at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c + 1));
    }
  return m;
}

MeshBuilder PropsMesh(const TrackDesc& desc) {
  MeshBuilder m;
  const auto unit = eng::ProceduralMesh::Box(Vector3(1, 1, 1));
  for (const PropDesc& p : desc.props) {
    m.UseMaterial(p.material);
    // A prop standing on the ground reaches down into it, so none floats over the ground laid
    // under the lowest road edge.
    const float sink = p.y <= 0 ? kPropFooting : 0.0f;
    // The centre shifts down by half the sink while the height grows by all of it, so the top
    // stays at p.y + sizeY. A 2.6 m box at height 0 is centred at 0.8 with height 3.6 and spans -1
    // to 2.6.
    m.Append(*unit, eng::Matrix4x4::TRS(Vector3(p.x, p.y + (p.sizeY - sink) * 0.5f, p.z), eng::Quaternion::Euler(0, p.yaw, 0),
                                        Vector3(p.sizeX, p.sizeY + sink, p.sizeZ)));
  }
  return m;
}

}  // namespace game::trackbuilder
