#pragma once
// What one frame draws, as plain data: the scene passes (one per camera, in depth order) and then
// the 2D interface layer. The render system builds it from the world every frame and hands it to
// the device; tests read it to check culling and order without pixels. Pointers to scene objects
// are valid for the frame that built the list only.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/ui_draw_list.h"

namespace eng {

class GameObject;

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;  ///< pixels from the bottom-left corner
  bool operator==(const PixelRect&) const = default;
};

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  int subMesh = 0;
  std::shared_ptr<const Material> material;
  Matrix4x4 localToWorld = Matrix4x4::identity;
  float distance = 0;  ///< m, camera to the bounds centre
  int queue = 0;
  int sortingOrder = 0;
  int layer = 0;
  GameObject* object = nullptr;
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct LightingState {
  bool hasLight = false;
  Vector3 lightDirection{0, -1, 0};  ///< direction the light travels (unit)
  Color lightColor = Color::white;   ///< colour × intensity
  Color ambient;
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor;
  float fogDensity = 0, fogStart = 0, fogEnd = 0;
  bool skyGradient = true;
  SkyGradient sky;
};

struct CameraPass {
  std::string cameraName;
  float depth = 0;
  Matrix4x4 view = Matrix4x4::identity;
  Matrix4x4 projection = Matrix4x4::identity;
  Vector3 position;
  Vector3 right{1, 0, 0}, up{0, 1, 0};  ///< the camera's axes in the world (billboards)
  /// null: the screen; the viewport is then in screen pixels (before the quality's render scale).
  std::shared_ptr<RenderTexture> target;
  PixelRect viewport;
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color background;
  LightingState lighting;
  /// Sorted by queue. Queues up to 2500: opaque depth-writing surfaces first, in groups of equal
  /// program, textures, mesh and sub-mesh, the groups front to back by their nearest draw and the
  /// draws front to back within a group; then the blended ones front to back. Higher queues: by
  /// sorting order, then back to front.
  std::vector<DrawItem> items;
};

struct FrameDrawList {
  int width = 0, height = 0;  ///< screen pixels
  float renderScale = 1;      ///< scene pixels per screen pixel
  int anisotropy = 1;
  /// Particles are drawn at this fraction of their pass's resolution on each axis (1: with it).
  float particleScale = 1;
  std::vector<CameraPass> passes;
  UiDrawList ui;
};

/// What the device did with the last frame.
struct RenderStats {
  int drawCalls = 0;
  std::size_t triangles = 0;
  int passes = 0;
};

}  // namespace eng
