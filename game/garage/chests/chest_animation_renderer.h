#pragma once
// The 3D chest of the chest-opening screen.
//
//   `ChestAnimationRenderer`  the off-screen rig: a camera drawing only the layer "RenderToTexture"
//                             into its render texture, and the marker "PosMarker" where the chest
//                             model stands. `SetupScript` creates the model of the chest type's
//                             `openingPrefabPath` on the marker; the rig copies its camera's picture
//                             into `targetImage` at the end of every frame.
//   `Chest3DObject`           a chest model's open effects (glow, rays), on only while it opens.
//   `ChestModelAnimator`      a chest model's animator: the trigger "idleJump" plays one hop of the
//                             body, the bool "openChest" swings the lid open (and shut when cleared).
//
// The chest models are built by `RegisterChestModelTemplates` under "GUI/ChestOpening/chest_<n>_opening"
// (n = 1..7, one colour per chest kind). A model that cannot be created is logged; the rig then
// shows nothing and its animation calls do nothing. Game time (Time::deltaTime) drives the
// animations; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/ui/raw_image.h"

namespace eng {
class Texture2D;
class World;
}  // namespace eng

namespace game {

struct ChestTypeMeta;

class ChestModelAnimator : public eng::Component {
 public:
  static constexpr float kJumpSeconds = 0.45f;
  static constexpr float kJumpHeight = 0.35f;  ///< m
  static constexpr float kLidOpenSeconds = 0.35f;
  static constexpr float kLidOpenAngle = -110.0f;  ///< degrees about the lid's hinge (x)

  /// The body that hops and the lid's hinge.
  eng::Ref<eng::Transform> body;
  eng::Ref<eng::Transform> lidHinge;

  /// "idleJump" starts a hop (unknown names are ignored).
  void SetTrigger(const std::string& name);
  /// "openChest" opens (true) or shuts (false) the lid.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const { return name == "openChest" && open_; }
  /// 0 (shut) .. 1 (open).
  float lidOpenFraction() const { return lid_; }
  bool jumping() const { return jumpTime_ >= 0; }

  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("body", &ChestModelAnimator::body);
    v("lidHinge", &ChestModelAnimator::lidHinge);
  }

 private:
  float jumpTime_ = -1;  ///< s into the hop; -1 when none
  bool open_ = false;
  float lid_ = 0;
  float bodyRestY_ = 0;
  bool restKnown_ = false;
};

class Chest3DObject : public eng::Component {
 public:
  /// Objects that show only while the chest opens.
  std::vector<eng::Ref<eng::GameObject>> openChestEffects;

  void OnEnable() override { SetEffectsActive(false); }
  void SetEffectsActive(bool active);
  void PlayOpenEffects() { SetEffectsActive(true); }
};

class ChestAnimationRenderer : public eng::Component {
 public:
  /// Seconds of game time between switching the effects on and opening the lid.
  static constexpr float kOpenLidDelay = 0.5f;
  /// Side of the rig's picture, pixels.
  static constexpr int kPictureSize = 512;

  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::Transform> posMarker;
  const ChestTypeMeta* openedChestMeta = nullptr;
  eng::Ref<eng::GameObject> chestInst;
  eng::Ref<ChestModelAnimator> animator;
  eng::Ref<Chest3DObject> chestScript;
  /// Where the picture goes (the screen's raw image); none: drawn nowhere.
  eng::Ref<eng::RawImage> targetImage;

  void OnEnable() override;
  /// Creates the chest type's model on the marker.
  void SetupScript(const ChestTypeMeta& chestType);
  void PlayOpenChest();
  void PlayIdleJump();
  void LateUpdate() override;

 private:
  eng::Routine OpenLidLater();
  std::shared_ptr<eng::Texture2D> picture_;
};

/// Registers the chest models and the rig template ("GUI/ChestOpening/ChestRenderer") on the world.
void RegisterChestModelTemplates(eng::World& world);
inline constexpr const char* kChestRendererTemplatePath = "GUI/ChestOpening/ChestRenderer";

}  // namespace game
