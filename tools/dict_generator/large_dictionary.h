#pragma once
// A large game dictionary for benchmarks and load tests: thousands of cars, tracks, customisation
// items, missions, quests and the rest, with consistent references, made deterministically from a
// seed. The text is the dictionary document as the server sends it (before gzip).
#include <cstdint>
#include <string>

#include "game/content/json_data_holder.h"

namespace game::tools {

struct LargeDictionaryOptions {
  int cars = 2000;
  int tracks = 1000;
  int missionsPerCar = 5;
  int customizationItems = 6000;
  int quests = 600;
  int battlePassLevels = 200;
  std::uint32_t seed = 20240611;
};

/// The dictionary as records.
JSONDataHolder MakeLargeDictionary(const LargeDictionaryOptions& options = {});
/// The dictionary as document text (compact JSON).
std::string GenerateLargeDictionaryText(const LargeDictionaryOptions& options = {});

}  // namespace game::tools
