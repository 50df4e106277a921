#pragma once
// A car's decals as plain records: `DecalsData` holds slots (`DecalsSlotData`), each slot an ordered
// list of layers (`DecalData`, bottom layer first). Its JSON text has one-letter member names, floats
// rounded to three decimals before writing (in place), whole floats written with ".0"; the
// compressed form sent to and received from the server is the gzip of that UTF-8 text.
//
//   std::vector<std::uint8_t> bytes = decals.SerializeCompressed();       // rounds `decals` in place
//   eng::Outcome<DecalsData> back = DecalsData::DeserializeCompressed(bytes);
//
// Reading is bounded: the compressed form inflates to at most kMaxTextBytes (1 MiB) and the JSON
// nests at most kMaxDepth deep; beyond either, or for bytes that are not gzip or text that is not
// decal JSON, the read fails with an error text (nothing is logged here). Unknown members are
// ignored, missing ones keep their defaults. Plain data; no threading rules of its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/json_types.h"
#include "engine/data/outcome.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace game {

/// One layer: one decal image placed on the car's decal texture.
struct DecalData {
  /// The decal's customisation item id; -1: no image chosen.
  int customizationItemId = -1;
  /// Centre on the texture plane, each coordinate -10..10 (texture coordinate x 20 - 10).
  eng::Vector2 decalPosition{0.0f, 0.0f};
  /// Rotation about the plane's normal, degrees.
  float decalRotation = 0.0f;
  /// Width and height factors, each 0.1..3.
  eng::Vector2 decalScale{1.0f, 1.0f};
  /// Where the layer was placed on the body, car-local coordinates.
  eng::Vector3 decalMeshPointPosition{0.0f, 0.0f, 0.0f};
  /// The editor's orbit-camera angles (x, y) when the layer was placed, degrees.
  eng::Vector2 cameraRotation{0.0f, 0.0f};
  bool mirrored = false;   ///< flipped left to right
  bool reflected = false;  ///< a second copy reflected across the texture's horizontal centre line
  eng::Color32 decalColor32{255, 255, 255, 255};  ///< tint; alpha 255 = opaque

  /// Rounds the ten floats in place (position, rotation, scale, mesh point, camera rotation).
  void LimitPrecision();

  template <class V>
  static void Fields(V& v) {
    v("z", &DecalData::customizationItemId);
    v("a", &DecalData::decalPosition);
    v("b", &DecalData::decalRotation);
    v("c", &DecalData::decalScale);
    v("d", &DecalData::decalMeshPointPosition);
    v("e", &DecalData::cameraRotation);
    v("g", &DecalData::mirrored);
    v("h", &DecalData::reflected);
    v("f", &DecalData::decalColor32);
  }
};

/// One slot: one complete decal design.
struct DecalsSlotData {
  /// Layers, bottom first; shared with whoever edits them. Never holds none after a read.
  std::vector<std::shared_ptr<DecalData>> decals;

  template <class V>
  static void Fields(V& v) {
    v("d", &DecalsSlotData::decals);
  }
};

struct DecalsData {
  static constexpr std::size_t kMaxTextBytes = std::size_t(1) << 20;
  static constexpr std::size_t kMaxDepth = 16;

  /// Index of the slot shown on the car.
  int lastSelectedSlot = 0;
  std::vector<DecalsSlotData> slots;

  /// Rounds every layer in place, then the JSON text.
  std::string Serialize();
  /// Serialize, then gzip of the UTF-8 text.
  std::vector<std::uint8_t> SerializeCompressed();
  /// The tree of a JSON text; none for an empty text or the literal null; an error for anything else
  /// that is not decal JSON or is larger than kMaxTextBytes.
  static eng::Outcome<std::optional<DecalsData>> Deserialize(std::string_view text);
  /// Gunzip (at most kMaxTextBytes), then Deserialize; a text that reads as nothing gives an empty tree.
  static eng::Outcome<DecalsData> DeserializeCompressed(std::span<const std::uint8_t> bytes);

  /// One float rounded to three decimals, ties to even (magnitudes of 1e16 and more unchanged).
  static float LimitPrecision(float value);

  template <class V>
  static void Fields(V& v) {
    v("i", &DecalsData::lastSelectedSlot);
    v("s", &DecalsData::slots);
  }
};

}  // namespace game
