/*
 * Parses dictionary text into a JSONDataHolder; both entry points pass the same options, so they
 * differ only in the engine reader called.
 */
#include "game/content/json_data_holder.h"

#include "engine/data/json.h"

namespace game {

eng::Outcome<JSONDataHolder> JSONDataHolder::ReadDocument(std::string_view text) {
  return eng::ReadJson<JSONDataHolder>(text, eng::FiniteTolerantJsonOptions());
}

eng::Outcome<JSONDataHolder> JSONDataHolder::ReadDocumentInPlace(const std::string& text) {
  return eng::ReadJsonString<JSONDataHolder>(text, eng::FiniteTolerantJsonOptions());
}

}  // namespace game
