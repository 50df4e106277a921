#include "game/progress/decals_data.h"

#include <charconv>
#include <cmath>

#include "engine/data/gzip.h"
#include "engine/data/json.h"

namespace game {

namespace {

void AppendFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, std::size_t(r.ptr - buf));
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
  return text.substr(first, last - first + 1) == "null";
}

}  // namespace

float DecalsData::LimitPrecision(float value) {
  const double wide = value;
  if (!std::isfinite(wide) || std::fabs(wide) >= 1e16) return value;
  return float(std::nearbyint(wide * 1000.0) / 1000.0);  // the default rounding mode: ties to even
}

void DecalData::LimitPrecision() {
  for (float* f : {&decalPosition.x, &decalPosition.y, &decalRotation, &decalScale.x, &decalScale.y,
                   &decalMeshPointPosition.x, &decalMeshPointPosition.y, &decalMeshPointPosition.z,
                   &cameraRotation.x, &cameraRotation.y})
    *f = DecalsData::LimitPrecision(*f);
}

std::string DecalsData::Serialize() {
  std::string out = "{\"i\":" + std::to_string(lastSelectedSlot) + ",\"s\":[";
  for (std::size_t s = 0; s < slots.size(); ++s) {
    if (s) out += ',';
    out += "{\"d\":[";
    bool first = true;
    for (const auto& layer : slots[s].decals) {
      if (!first) out += ',';
      first = false;
      if (!layer) {
        out += "null";
        continue;
      }
      layer->LimitPrecision();
      AppendLayer(out, *layer);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

std::vector<std::uint8_t> DecalsData::SerializeCompressed() { return eng::Gzip::CompressText(Serialize()); }

eng::Outcome<std::optional<DecalsData>> DecalsData::Deserialize(std::string_view text) {
  if (text.size() > kMaxTextBytes)
    return eng::Outcome<std::optional<DecalsData>>::Failure("decal text larger than 1 MiB");
  if (IsBlankOrNull(text)) return std::optional<DecalsData>();
  eng::JsonReadOptions options = eng::RecordTextOptions();
  options.limits.maxBytes = kMaxTextBytes;
  options.limits.maxDepth = kMaxDepth;
  auto read = eng::ReadJson<DecalsData>(text, options);
  if (!read) return eng::Outcome<std::optional<DecalsData>>::Failure(read.error());
  DecalsData data = std::move(read.value());
  // A null layer in the text names no layer: dropped, so every holder may read the layers.
  for (auto& slot : data.slots) std::erase(slot.decals, nullptr);
  return std::optional<DecalsData>(std::move(data));
}

eng::Outcome<DecalsData> DecalsData::DeserializeCompressed(std::span<const std::uint8_t> bytes) {
  auto text = eng::Gzip::DecompressText(bytes, kMaxTextBytes);
  if (!text) return eng::Outcome<DecalsData>::Failure(text.error());
  auto read = Deserialize(*text);
  if (!read) return eng::Outcome<DecalsData>::Failure(read.error());
  if (!read->has_value()) return DecalsData();
  return std::move(**read);
}

}  // namespace game
