#pragma once
// `DecalsManager::DecalEditorInstance`: one decal layer on a decal renderer: its record (shared with
// the DecalsData being shown), its quad and, once the layer has been reflected, the quad's reflected
// copy. Positions are local to the renderer's decal parent, in the 20 x 20 unit decal square
// (-10..10 on x and y; texture coordinate x 20 - 10); depth z = 25 - 0.2 x index, so a higher index
// is nearer the renderer's camera and covers the layers below it. Rotations in degrees, scales are
// width and height factors 0.1..3. The quad mesh lies in its own x-z plane; a look rotation with
// forward world up and up world back turns it to face the camera.
//
// Main thread only. Plain object, held by the renderer's instance list.
#include <memory>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/ray.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "game/progress/decals_data.h"

namespace eng {
class MeshRenderer;
class Texture2D;
class Transform;
}  // namespace eng

namespace game {

class DecalEditorInstance : public std::enable_shared_from_this<DecalEditorInstance> {
 public:
  static constexpr float DECALS_LAYERS_Z_START_POINT = 25.0f;
  static constexpr float DECALS_LAYERS_Z_DELTA = 0.2f;
  static constexpr float MIN_DECAL_SCALE = 0.1f;
  static constexpr float MAX_DECAL_SCALE = 3.0f;
  static constexpr float MaxWidth = 20.0f;
  /// Scale modes of the editor's scale handles.
  enum class ScaleMode { X = 0, Y = 1, XY = 2 };

  std::shared_ptr<DecalData> decalData;
  eng::Ref<eng::MeshRenderer> decalRenderer;
  eng::Ref<eng::MeshRenderer> decalRenderer2;  ///< the reflected copy; made on first need
  int index = 0;
  bool decalTextureIsLoaded = false;
  /// Counts the records bound to this instance, so an image asked for an earlier record is dropped.
  int bindSerial = 0;

  eng::Vector3 lastHitPoint() const { return decalData->decalMeshPointPosition; }
  void SetLastHitPoint(const eng::Vector3& p) { decalData->decalMeshPointPosition = p; }
  eng::Vector2 lastCamRotation() const { return decalData->cameraRotation; }
  void SetLastCamRotation(const eng::Vector2& r) { decalData->cameraRotation = r; }

  /// The look rotation that turns a quad of the x-z plane towards the camera, then `degrees` about
  /// its own y axis.
  static eng::Quaternion QuadRotation(float degrees);
  /// The local depth of the layer at `index`.
  static float DepthOf(int index) { return DECALS_LAYERS_Z_START_POINT - DECALS_LAYERS_Z_DELTA * float(index); }

  void SetActive(bool on);
  /// Clamps both to -10..10; the quad's local x and y (depth kept) and the record's position.
  void SetPosition(float x, float y);
  /// Places the layer where the ray meets the car on the layer "DecalsEditor" (within 200 units),
  /// through the hit's second texture coordinate; nothing changes without a mesh-collider hit.
  void SetPositionFromScreenPoint(const eng::Ray& ray, const eng::Transform* carTransform);
  void UpdateDecalPosition();
  void UpdateReflectedLayerPosition();
  void SetRotation(float degrees);
  void SetScale(float x, float y);
  void AddScaleDelta(float delta, ScaleMode mode);
  void UpdateScaleConsideringMirroring();
  void ChangeMirrored();
  void ChangeReflected();
  void SetColor(const eng::Color& color);
  /// Downloads the record's image into the quads (owner: this instance).
  void UpdateDecalVisual();
  void MoveDecal(float dx, float dy);
  void RotateDecal(float degrees);

  /// Shows the reflected copy, making it first when there is none.
  void ShowReflectedCopy();
  /// Hides the reflected copy when there is one.
  void HideReflectedCopy();
  /// Puts an image into "_MainTex" of the quad and, when reflected, of the copy.
  void SetImage(const std::shared_ptr<eng::Texture2D>& image);

 private:
  void PlaceReflectedCopy(float depth);
};

}  // namespace game
