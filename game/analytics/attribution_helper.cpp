/*
 * Fills the scene object's attribution tokens from a configuration file in one step, after
 * existence, size and parsing have been checked in that order.
 */
#include "game/analytics/attribution_helper.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/data/files.h"
#include "engine/data/json.h"

namespace game {

KV_JOIN_RESET("attribution helper", eng::ResetOrder::GameObjects, [] { AttributionHelper::instance = nullptr; });

bool AttributionHelper::LoadTokens(const std::string& path) {
  if (!eng::Files::Exists(path)) {
    eng::Log::Warning("Attribution tokens are not configured (no " + path + ")");
    return false;
  }
  // Asking for 65537 bytes lets a file of exactly 65536 pass the size test.
  eng::Outcome<std::string> text = eng::Files::ReadText(path, kMaxTokensFileBytes + 1);
  if (!text || text->size() > kMaxTokensFileBytes) {
    eng::Log::Error("Attribution tokens refused: " + (text ? std::string("larger than 64 KiB") : text.error()));
    return false;
  }
  eng::Outcome<AttributionTokens> read = eng::ReadRecordText<AttributionTokens>(*text);
  if (!read) {
    eng::Log::Error("Attribution tokens refused: " + read.error());
    return false;
  }
  // Reached only after a full parse, so a refused file leaves earlier tokens in place.
  tokens = std::move(read).value();
  return true;
}

}  // namespace game
