#pragma once
// One wheel's skidmark strip: a ring of the last maxMarks sections laid at the wheel's contact
// points, drawn as one quad per section joined to its predecessor. Sections keep the strip's local
// space; every vertex is black with the section's skid intensity as alpha.
//
// Frames: AddSkidMark during the frame's updates; the mesh is rewritten in LateUpdate, only in
// frames in which a section was added. Units: metres. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace eng {
class Mesh;
}

namespace game {

class Skidmarks : public eng::Component {
 public:
  struct MarkSection {
    eng::Vector3 pos, normal;  ///< strip-local
    eng::Vector4 tangent;
    eng::Vector3 posl, posr;   ///< left and right edge points
    float intensity = 0;       ///< 0..1
    int lastIndex = 0;         ///< numMarks index of the strip's previous section, -1 for a first one
  };

  int maxMarks = 1024;
  float markWidth = 0.275f;   ///< m
  float groundOffset = 0.02f; ///< m along the normal
  float minDistance = 0.1f;
  /// The last section of the strip being laid, -1 when none runs.
  int lastIndexForWheel = -1;
  int numMarks = 0;
  int lastSegmentCount = 0;

  Skidmarks() = default;
  Skidmarks(const Skidmarks& other);

  /// Makes the ring and the mesh arrays (4 vertices and 6 indices per section), hands them over and
  /// has the render device, if there is one, make its copy of the mesh now.
  void InitSkidmarks();
  /// Adds a section at world position and normal with intensity (clamped to 1) joined to section
  /// `lastIndex`; returns the new section's index, `lastIndex` for the same point again, -1 when
  /// the intensity is 0 or less (the strip ends).
  int AddSkidMark(const eng::Vector3& position, const eng::Vector3& normal, float intensity, int lastIndex);
  /// Rewrites the mesh when a section was added since the last time.
  void UpdateMesh();

  bool updated() const { return m_updated; }
  const std::vector<MarkSection>& skidmarks() const { return m_skidmarks; }
  const std::vector<eng::Vector3>& vertices() const { return m_vertices; }
  const std::vector<eng::Vector4>& colors() const { return m_colors; }
  const std::shared_ptr<eng::Mesh>& mesh() const { return m_mesh; }
  /// Mesh rewrites so far (for tests).
  int meshWrites() const { return m_meshWrites; }

  void Start() override;
  void LateUpdate() override;

 private:
  void HandToMesh();

  std::vector<MarkSection> m_skidmarks;
  bool m_updated = false;
  std::shared_ptr<eng::Mesh> m_mesh;
  std::vector<eng::Vector3> m_vertices, m_normals;
  std::vector<eng::Vector4> m_tangents, m_colors;
  /// The colours as the mesh takes them, and each section's colour converted once when it is laid.
  std::vector<eng::Color32> m_meshColors, m_sectionColors;
  std::vector<eng::Vector2> m_uvs;
  std::vector<std::uint32_t> m_triangles;
  int m_meshWrites = 0;
};

}  // namespace game
