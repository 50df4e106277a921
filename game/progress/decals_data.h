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
// ignored, missing ones keep their defaults. A list read as JSON null stays absent (none) and is
// written back as null. Decals from the server are read with ReadServerDecals, which also holds
// the tree to the dictionary's slot and layer limits, finite floats and colour bytes.
//
// Main thread (a layer's dictionary lookup goes through the dependency injector); otherwise plain
// data.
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

struct CustomizationItem;
struct DecalsDictSettings;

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

  /// The dictionary record of customizationItemId (a DECAL item), looked up on first use in the
  /// dictionary of the dependency injector and kept while the id stays the same; none for an id of
  /// 0 or less or one the dictionary does not have.
  const CustomizationItem* customizationItem() const;
  /// The tint as floats 0..1 (each byte / 255).
  eng::Color decalColor() const;
  /// Stores a tint: each component clamped to 0..1, times 255, rounded half to even.
  void SetDecalColor(const eng::Color& color);
  /// A new layer with every stored member copied (not the kept dictionary record).
  std::shared_ptr<DecalData> Clone() const;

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

 private:
  // The kept lookup: valid while keptForId_ equals customizationItemId.
  mutable const CustomizationItem* keptItem_ = nullptr;
  mutable int keptForId_ = 0;
};

/// One slot: one complete decal design.
struct DecalsSlotData {
  using Layers = std::vector<std::shared_ptr<DecalData>>;
  /// Layers, bottom first; shared with whoever edits them. None only after reading a JSON null;
  /// never holds a null layer after a read.
  std::optional<Layers> decals = Layers();

  /// The layers, or an empty list when there are none.
  const Layers& layers() const;

  template <class V>
  static void Fields(V& v) {
    v("d", &DecalsSlotData::decals);
  }
};

struct DecalsData {
  static constexpr std::size_t kMaxTextBytes = std::size_t(1) << 20;
  static constexpr std::size_t kMaxDepth = 16;

  using Slots = std::vector<DecalsSlotData>;

  /// Index of the slot shown on the car.
  int lastSelectedSlot = 0;
  /// The slots in order; none only after reading a JSON null.
  std::optional<Slots> slots = Slots();

  /// The slot shown on the car: lastSelectedSlot clamped to the first min(count, maxSlots) slots
  /// (maxSlots at least 1); an absent or empty list first gets one empty slot.
  DecalsSlotData& GetLastSelectedSlotSafe(int maxSlots);
  /// The slot at `index` clamped to the list; an absent or empty list first gets one empty slot.
  DecalsSlotData& GetSlotSafe(int index);
  /// Grows the list to maxSlots slots (more stay) and selects `index` clamped to the list.
  void SetLastSelectedSlot(int index, int maxSlots);
  /// Number of slots (0 when the list is absent).
  std::size_t slotCount() const { return slots ? slots->size() : 0; }

  /// Rounds every layer in place, then the JSON text.
  std::string Serialize();
  /// The JSON text of the tree as it is (no rounding).
  std::string SerializeWithoutRounding() const;
  /// Serialize, then gzip of the UTF-8 text.
  std::vector<std::uint8_t> SerializeCompressed();
  /// The tree of a JSON text; none for an empty text or the literal null; an error for anything else
  /// that is not decal JSON or is larger than kMaxTextBytes.
  static eng::Outcome<std::optional<DecalsData>> Deserialize(std::string_view text);
  /// Gunzip (at most kMaxTextBytes), then Deserialize; a text that reads as nothing gives an empty tree.
  static eng::Outcome<DecalsData> DeserializeCompressed(std::span<const std::uint8_t> bytes);

  /// The compressed decals of a car as the server hands them out or stores them: DeserializeCompressed,
  /// with floats that must be finite, then at most `limits->maxDecalsSlotsCount()` slots and
  /// `limits->GetMaxDecalsLayersCount()` layers in each (no limits: only the size and depth caps).
  static eng::Outcome<DecalsData> ReadServerDecals(std::span<const std::uint8_t> bytes,
                                                    const DecalsDictSettings* limits);

  /// One float rounded to three decimals, ties to even (magnitudes of 1e16 and more unchanged).
  static float LimitPrecision(float value);

  template <class V>
  static void Fields(V& v) {
    v("i", &DecalsData::lastSelectedSlot);
    v("s", &DecalsData::slots);
  }
};

}  // namespace game
