#pragma once
// Quality levels. Everything a level switches is one row of the table in quality_settings.cpp;
// the renderer reads the current row each frame. A level pinned (the command line's) holds for the
// whole run: later SetLevel calls (the player's stored setting applied at start-up) change nothing.
// QualitySettings::Reset (fixtures) unpins and returns to HIGH.
#include <string_view>

namespace eng {

enum class QualityLevel { LOW = 0, HIGH = 1, ULTRA = 2 };

struct QualityRow {
  QualityLevel level;
  std::string_view name;
  /// Scene pixels per screen pixel on each axis (the scene is drawn smaller and scaled up).
  float renderScale;
  /// Multiplies every camera's per-layer cull distances (not the far clip).
  float cullDistanceScale;
  /// Blob shadows under cars are drawn.
  bool shadows;
  /// Fog is drawn when the scene asks for it.
  bool fog;
  /// The sky gradient is drawn for cameras that clear to the sky; otherwise a flat horizon colour.
  bool skyGradient;
  /// Largest number of live particles per emitter (emission beyond it is dropped).
  int maxParticlesPerEmitter;
  /// Scene textures sample their mipmaps trilinearly with this anisotropy (1: none). Anisotropic
  /// filtering is the top level's alone: a software rasteriser spends most of a frame on it (an
  /// 8-car ride frame 57 ms at 4, 6.7 ms at 1).
  int textureAnisotropy;
  /// Particles are drawn at this fraction of the scene's resolution on each axis and laid over it
  /// (1: with the scene). Smoke is soft, so half shows little; it blends a quarter of the pixels.
  float particleScale;
};

class QualitySettings {
 public:
  static const QualityRow& Row(QualityLevel level);
  static const QualityRow& current();
  static QualityLevel level();
  static void SetLevel(QualityLevel level);
  /// The level by its name ("LOW", "HIGH", "ULTRA"); false for another name.
  static bool SetLevel(std::string_view name);
  /// Sets the level by its name and pins it; false (nothing changed) for another name.
  static bool Pin(std::string_view name);
  static bool pinned();
  static void Reset();
};

}  // namespace eng
