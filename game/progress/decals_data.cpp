/*
 * Converts decal designs to and from compact JSON text, plain or gzip-compressed, and holds the
 * slot and layer helpers that work on them. Writing goes from Serialize, which rounds the layers,
 * to SerializeWithoutRounding, which builds the text by hand. Reading goes through ReadText, which
 * bounds size and depth and drops null layers; compressed input is unpacked first. Server data
 * takes the same path and is then checked against the slot and layer limits.
 */
#include "game/progress/decals_data.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/data/gzip.h"
#include "engine/data/json.h"
#include "game/content/customization_item.h"
#include "game/content/db.h"
#include "game/content/decals_dict_settings.h"
#include "game/core/dependency_injector.h"

namespace game {

namespace {

void AppendFloat(std::string& out, float value) {
  // JSON has no number for NaN or infinity, so they are written as quoted strings.
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
    return;
  }
  char buf[64];
  // to_chars without a precision gives the shortest text that reads back as the same float,
  // independent of the locale.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, std::size_t(r.ptr - buf));
  // Text without a point or exponent is a whole number and gets a fraction, so 5 is written as
  // 5.0.
  if (text.find_first_of(".e") == std::string_view::npos) {
    if (text.size() > 15) {
      r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
      out.append(buf, r.ptr);
      return;
    }
    out.append(text);
    out += ".0";
    return;
  }
  out.append(text);
}

void AppendVector(std::string& out, const eng::Vector2& v) {
  out += "{\"x\":";
  AppendFloat(out, v.x);
  out += ",\"y\":";
  AppendFloat(out, v.y);
  out += '}';
}

void AppendVector(std::string& out, const eng::Vector3& v) {
  out += "{\"x\":";
  AppendFloat(out, v.x);
  out += ",\"y\":";
  AppendFloat(out, v.y);
  out += ",\"z\":";
  AppendFloat(out, v.z);
  out += '}';
}

// The key "a" occurs twice with different meanings: the position in the layer itself and alpha
// inside the nested "f" object. The looked-up item is not written, only its id.
void AppendLayer(std::string& out, const DecalData& d) {
  out += "{\"z\":" + std::to_string(d.customizationItemId);
  out += ",\"a\":";
  AppendVector(out, d.decalPosition);
  out += ",\"b\":";
  AppendFloat(out, d.decalRotation);
  out += ",\"c\":";
  AppendVector(out, d.decalScale);
  out += ",\"d\":";
  AppendVector(out, d.decalMeshPointPosition);
  out += ",\"e\":";
  AppendVector(out, d.cameraRotation);
  out += ",\"g\":";
  out += d.mirrored ? "true" : "false";
  out += ",\"h\":";
  out += d.reflected ? "true" : "false";
  out += ",\"f\":{\"r\":" + std::to_string(d.decalColor32.r) + ",\"g\":" + std::to_string(d.decalColor32.g) +
         ",\"b\":" + std::to_string(d.decalColor32.b) + ",\"a\":" + std::to_string(d.decalColor32.a) + "}}";
}

bool IsBlankOrNull(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return true;
  const auto last = text.find_last_not_of(" \t\r\n");
  // For two spaces, null and a line break, first is 2 and last is 5, so the four characters
  // between them are compared. A quoted "null" does not match.
  return text.substr(first, last - first + 1) == "null";
}

}  // namespace

// Rounds to three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235. A tie goes to the even
// neighbour, so 0.0625 becomes 62.5, then 62, then 0.062. The work is done in double because a
// float has too few digits for the scaled value. NaN, infinities and values from 1e16 up, which
// have no fraction, come back unchanged.
float DecalsData::LimitPrecision(float value) {
  const double wide = value;
  if (!std::isfinite(wide) || std::fabs(wide) >= 1e16) return value;
  return float(std::nearbyint(wide * 1000.0) / 1000.0);  // the default rounding mode: ties to even
}

// Walks a list of pointers to the float fields, so a new float field is rounded only once it is
// added here. The id, colour bytes and flags need no rounding.
void DecalData::LimitPrecision() {
  for (float* f : {&decalPosition.x, &decalPosition.y, &decalRotation, &decalScale.x, &decalScale.y,
                   &decalMeshPointPosition.x, &decalMeshPointPosition.y, &decalMeshPointPosition.z,
                   &cameraRotation.x, &cameraRotation.y})
    *f = DecalsData::LimitPrecision(*f);
}

const CustomizationItem* DecalData::customizationItem() const {
  // The kept item counts only while the id is the one it was found for, so changing
  // customizationItemId leads to a new search without an explicit reset.
  if (keptItem_ && keptForId_ == customizationItemId) return keptItem_;
  // Cleared before the search so that a failed lookup cannot leave the previous item behind.
  // Misses are not remembered: the next call searches again.
  keptItem_ = nullptr;
  if (customizationItemId <= 0) return nullptr;
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  const JSONDataHolder* holder = db ? db->dataHolder() : nullptr;
  if (!holder) return nullptr;
  for (const CustomizationItem& item : holder->customizations) {
    if (item.id != customizationItemId) continue;
    // Points into the holder's list rather than at a copy, so it relies on that list staying in
    // place.
    keptItem_ = &item;
    keptForId_ = customizationItemId;
    return keptItem_;
  }
  return nullptr;
}

eng::Color DecalData::decalColor() const {
  return eng::Color(float(decalColor32.r) / 255.0f, float(decalColor32.g) / 255.0f, float(decalColor32.b) / 255.0f,
                    float(decalColor32.a) / 255.0f);
}

void DecalData::SetDecalColor(const eng::Color& color) {
  // Out-of-range input is clamped and NaN becomes 0 before the conversion, since converting a
  // float that does not fit the byte is undefined. 0.5 gives 127.5, which rounds to 128; 1.7 gives
  // 255.
  auto byte = [](float f) {
    const float clamped = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    return std::uint8_t(std::nearbyint(clamped * 255.0f));  // the default rounding mode: ties to even
  };
  decalColor32 = eng::Color32(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

// Copies field by field, so a new field must be added here. The kept item is left out, and the
// copy looks its own up when asked.
std::shared_ptr<DecalData> DecalData::Clone() const {
  auto copy = std::make_shared<DecalData>();
  copy->customizationItemId = customizationItemId;
  copy->decalPosition = decalPosition;
  copy->decalRotation = decalRotation;
  copy->decalScale = decalScale;
  copy->decalMeshPointPosition = decalMeshPointPosition;
  copy->cameraRotation = cameraRotation;
  copy->decalColor32 = decalColor32;
  copy->mirrored = mirrored;
  copy->reflected = reflected;
  return copy;
}

const DecalsSlotData::Layers& DecalsSlotData::layers() const {
  // One shared empty list lets callers loop or take the size without testing for a missing list,
  // and the returned reference stays valid.
  static const Layers kNone;
  return decals ? *decals : kNone;
}

DecalsSlotData& DecalsData::GetLastSelectedSlotSafe(int maxSlots) {
  if (!slots) slots.emplace();
  if (slots->empty()) slots->emplace_back();
  // The last usable index is bound by both the slots present and maxSlots, which counts as at
  // least 1. With 5 slots, maxSlots 3 and a stored selection of 4, slot 2 is returned; the stored
  // selection itself is not changed.
  const int n = std::min(int(std::min<std::size_t>(slots->size(), INT32_MAX)), std::max(maxSlots, 1)) - 1;
  return (*slots)[std::size_t(std::clamp(lastSelectedSlot, 0, n))];
}

// Creates the first slot when there is none, so there is always one to return. An index of -3
// gives the first slot, one past the end the last.
DecalsSlotData& DecalsData::GetSlotSafe(int index) {
  if (!slots) slots.emplace();
  if (slots->empty()) slots->emplace_back();
  const int n = int(std::min<std::size_t>(slots->size(), INT32_MAX)) - 1;
  return (*slots)[std::size_t(std::clamp(index, 0, n))];
}

void DecalsData::SetLastSelectedSlot(int index, int maxSlots) {
  if (!slots) slots.emplace();
  while (int(slots->size()) < maxSlots) slots->emplace_back();
  const int n = int(std::min<std::size_t>(slots->size(), INT32_MAX)) - 1;
  // With no slots and maxSlots of 0 or less, n is -1, and std::clamp must not be called with its
  // upper bound below the lower. With 2 slots, maxSlots 5 and index 7, the list has grown to 5 and
  // 4 is stored.
  lastSelectedSlot = n < 0 ? 0 : std::clamp(index, 0, n);
}

// Layers are held by pointer, so whoever shares one sees the rounded values too. Use
// SerializeWithoutRounding where the design must stay as it is.
std::string DecalsData::Serialize() {
  if (slots)
    for (auto& slot : *slots)
      if (slot.decals)
        for (const auto& layer : *slot.decals)
          if (layer) layer->LimitPrecision();
  return SerializeWithoutRounding();
}

std::string DecalsData::SerializeWithoutRounding() const {
  std::string out = "{\"i\":" + std::to_string(lastSelectedSlot) + ",\"s\":";
  // A missing slot list, a missing layer list and an empty one are written differently (null, null
  // and []), so the text keeps them apart.
  if (!slots) {
    out += "null}";
    return out;
  }
  out += '[';
  for (std::size_t s = 0; s < slots->size(); ++s) {
    if (s) out += ',';
    const auto& decals = (*slots)[s].decals;
    if (!decals) {
      out += "{\"d\":null}";
      continue;
    }
    out += "{\"d\":[";
    bool first = true;
    for (const auto& layer : *decals) {
      if (!first) out += ',';
      first = false;
      // A null layer still takes its place in the array, which keeps the commas right; ReadText
      // drops it on the way back.
      if (layer) AppendLayer(out, *layer);
      else out += "null";
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

std::vector<std::uint8_t> DecalsData::SerializeCompressed() { return eng::Gzip::CompressText(Serialize()); }

namespace {

// Has three results: a failure, success without a value for blank or null text, and success with a
// design. The size is tested before anything scans the text.
eng::Outcome<std::optional<DecalsData>> ReadText(std::string_view text, bool finiteNumbers) {
  if (text.size() > DecalsData::kMaxTextBytes)
    return eng::Outcome<std::optional<DecalsData>>::Failure("decal text larger than 1 MiB");
  if (IsBlankOrNull(text)) return std::optional<DecalsData>();
  eng::JsonReadOptions options = eng::RecordTextOptions();
  options.limits.maxBytes = DecalsData::kMaxTextBytes;
  options.limits.maxDepth = DecalsData::kMaxDepth;
  options.finiteNumbers = finiteNumbers;
  auto read = eng::ReadJson<DecalsData>(text, options);
  if (!read) return eng::Outcome<std::optional<DecalsData>>::Failure(read.error());
  DecalsData data = std::move(read.value());
  // A null layer in the text names no layer: dropped, so every holder may read the layers.
  if (data.slots)
    for (auto& slot : *data.slots)
      if (slot.decals) std::erase(*slot.decals, nullptr);
  return std::optional<DecalsData>(std::move(data));
}

eng::Outcome<DecalsData> ReadCompressed(std::span<const std::uint8_t> bytes, bool finiteNumbers) {
  // The limit applies to the unpacked text, so a small input cannot expand past it.
  auto text = eng::Gzip::DecompressText(bytes, DecalsData::kMaxTextBytes);
  if (!text) return eng::Outcome<DecalsData>::Failure(text.error());
  auto read = ReadText(*text, finiteNumbers);
  if (!read) return eng::Outcome<DecalsData>::Failure(read.error());
  // Blank or null text becomes a default design here, whereas Deserialize reports it as no value.
  if (!read->has_value()) return DecalsData();
  return std::move(**read);
}

}  // namespace

eng::Outcome<std::optional<DecalsData>> DecalsData::Deserialize(std::string_view text) { return ReadText(text, false); }

eng::Outcome<DecalsData> DecalsData::DeserializeCompressed(std::span<const std::uint8_t> bytes) {
  return ReadCompressed(bytes, false);
}

// A design over a limit is refused whole, not trimmed. Without limits only the checks made while
// reading apply.
eng::Outcome<DecalsData> DecalsData::ReadServerDecals(std::span<const std::uint8_t> bytes,
                                                       const DecalsDictSettings* limits) {
  auto read = ReadCompressed(bytes, true);
  if (!read || !limits) return read;
  // The lower bounds come before the conversion because a negative count would turn into a huge
  // unsigned one. At least one slot is allowed, while zero layers is a valid limit.
  const std::size_t maxSlots = std::size_t(std::max(limits->maxDecalsSlotsCount(), 1));
  const std::size_t maxLayers = std::size_t(std::max(limits->GetMaxDecalsLayersCount(), 0));
  if (read->slotCount() > maxSlots)
    return eng::Outcome<DecalsData>::Failure("decals hold " + std::to_string(read->slotCount()) +
                                             " slots, more than " + std::to_string(maxSlots));
  if (read->slots)
    for (std::size_t s = 0; s < read->slots->size(); ++s) {
      // A slot without a layer list counts as 0, and null layers are already gone. With a limit of
      // 50, a slot of 50 passes and one of 51 fails; the message numbers slots from 0.
      const std::size_t layers = (*read->slots)[s].layers().size();
      if (layers > maxLayers)
        return eng::Outcome<DecalsData>::Failure("decal slot " + std::to_string(s) + " holds " +
                                                 std::to_string(layers) + " layers, more than " +
                                                 std::to_string(maxLayers));
    }
  return read;
}

}  // namespace game
