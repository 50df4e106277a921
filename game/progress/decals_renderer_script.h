#pragma once
// `DecalsRendererScript`: the off-screen rig that draws a car's decal texture. Every layer of the
// shown slot of a DecalsData is a textured, tinted quad (DecalsManager::DecalEditorInstance) under
// the decal parent, in the 20 x 20 unit decal square; the rig's orthographic camera photographs the
// square into its 1024 x 1024 render texture (the live decal texture of the editor). A bake
// (CreateDecalsTexture) shows the decals, waits for their images (10 s of real time at most), lets
// the camera draw them, reads the render texture back into an ordinary texture and hands it to the
// callback; with "destroy when done" the rig destroys itself afterwards. Cancellation is looked at
// until the picture is read; a cancelled bake calls nothing back.
//
// Rig objects are on the layer "RenderToTexture", which only the rig's camera draws. Each rig has a
// render texture of its own: a copy made from a template gets a new one (BindRig).
//
// `VehicleDecalsTarget` marks the body mesh of a car model that wears the decal texture: its mesh
// renderer's material takes it as "_DecalTex", laid over the body through the second texture
// coordinates.
//
// Main thread only. Frames: the bake moves one step per frame (TimeHelper routine); its clock is
// the world's real time.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/image/texture2d.h"
#include "engine/render/render_texture.h"
#include "game/core/dependency_injector.h"
#include "game/progress/decal_editor_instance.h"
#include "game/progress/decals_data.h"

namespace eng {
class Camera;
class World;
}  // namespace eng

namespace game {

class DB;

/// Asks a bake to stop; shared between whoever started the bake and the bake.
class CancellationTokenSource {
 public:
  void Cancel() { cancelled_ = true; }
  bool IsCancellationRequested() const { return cancelled_; }

 private:
  bool cancelled_ = false;
};

/// Marks the body mesh that receives the decal texture (no members).
class VehicleDecalsTarget : public eng::Component {};

class DecalsRendererScript : public eng::Component {
 public:
  using TextureCallback = std::function<void(std::shared_ptr<eng::Texture2D>)>;
  static constexpr int kTextureSize = 1024;
  /// Real seconds a bake waits for its images at most.
  static constexpr float kImageWaitSeconds = 10.0f;

  DI::Dependency<DB> db;
  eng::Ref<eng::Camera> renderCamera;
  std::vector<std::shared_ptr<DecalEditorInstance>> decalsInstances;
  eng::Ref<eng::GameObject> decalInstancePref;
  eng::Ref<eng::Transform> editorDecalsParent;
  std::shared_ptr<DecalsData> currentDecalsData;
  std::shared_ptr<eng::Texture2D> blackTexture;

  template <class V>
  static void Fields(V& v) {
    v("db", &DecalsRendererScript::db);
  }

  /// Builds a rig under `parent` (camera "RenderCamera", parent "Decals", inactive quad template
  /// "DecalInstance"), switched off like a template, with its own render texture.
  static DecalsRendererScript* BuildRig(const std::string& name, eng::Transform* parent = nullptr);
  /// Gives a rig whose render texture may be shared (a copy) a render texture of its own.
  void BindRig();

  /// Fills the injected fields, keeps the blank texture and switches the camera off.
  void SetupRenderer(std::shared_ptr<eng::Texture2D> blank);
  /// The dictionary's highest decal slot count (at least 1).
  int maxDecalsSlotsCount() const;
  void SetupDecalsData(std::shared_ptr<DecalsData> decals);
  void SetupDecal(const std::shared_ptr<DecalData>& layer, int index);
  std::shared_ptr<DecalEditorInstance> CreateNewDecalInstance();
  void ApplyDecalData(const std::shared_ptr<DecalEditorInstance>& instance, const std::shared_ptr<DecalData>& layer);
  void SetCameraActive(bool on);
  std::shared_ptr<DecalEditorInstance> AddDecal();
  void RemoveDecal(const std::shared_ptr<DecalEditorInstance>& instance);
  void RemoveDecal(int index);
  void UpdateDecalInstancesPositions();
  std::shared_ptr<DecalEditorInstance> CopyLayer(const std::shared_ptr<DecalEditorInstance>& source);
  void MoveDecalOrder(const std::shared_ptr<DecalEditorInstance>& instance, int step);
  /// The bake (see the header).
  void CreateDecalsTexture(std::shared_ptr<DecalsData> decals, bool destroyWhenDone,
                           std::shared_ptr<CancellationTokenSource> cancellation, TextureCallback callback);
  /// The render texture read into a new 1024 x 1024 RGBA texture without mipmaps; null without a
  /// drawing device.
  std::shared_ptr<eng::Texture2D> RenderDecals();
  bool HasNotLoadedTexture() const;
  /// The render texture the camera draws into (the live decal texture).
  std::shared_ptr<eng::RenderTexture> renderTexture() const;

  void OnDestroy() override;

 private:
  void ShowBlankImage(const std::shared_ptr<DecalEditorInstance>& instance);
};

}  // namespace game
