// The game dictionary as it comes from the server: a document (or its gzip stream, when the input
// starts with the gzip magic) read into the records by DB, completed, and then walked by the
// record operations that index into what the document gave (battle-pass unrolling and bonuses,
// mission navigation, slot types, lookups).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/log.h"
#include "engine/data/gzip.h"
#include "game/content/db.h"
#include "game/content/dictionary_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  std::span<const std::uint8_t> bytes(data, size);
  std::string text;
  if (eng::Gzip::LooksLikeGzip(bytes)) {
    eng::Outcome<std::string> unpacked = eng::Gzip::DecompressText(bytes, std::size_t(4) << 20);
    if (!unpacked) return 0;
    text = std::move(unpacked).value();
  } else {
    text.assign(reinterpret_cast<const char*>(data), size);
  }

  game::DB db;
  if (!db.FinishLoadDictionaries(text)) return 0;
  const game::JSONDataHolder& h = *db.dataHolder();
  if (h.battlePass) {
    const game::BattlePassDictEntity& pass = *h.battlePass;
    pass.initialize();
    const int levels = int(pass.unrolledLevels.size());
    for (int level = -1; level <= levels + 1; ++level) {
      for (int step = -1; step <= game::BattlePassDictEntity::SubstepsPerLevel + 1; ++step) {
        (void)pass.getCumulativeBPVipBonus(false, level, step);
        std::vector<game::Prize> prizes;
        pass.addVipPrizesUpTo(prizes, level, step);
      }
      if (const auto* l = pass.getLevel(level)) (void)l->getSubstep(level);
    }
  }
  for (const game::CarMissionsListMeta& list : h.carMissions) {
    for (const game::CarMissionMeta& m : list.missions) {
      const game::CarMissionMeta* other = nullptr;
      list.GetNextMission(&m, other);
      list.GetPreviousMission(&m, other);
      (void)db.GetCarMissionById(m.id);
    }
  }
  for (const game::CarSettingsLevelUpType& t : h.carSettingsLevelUpTypes) (void)t.GetSummForLevel(int(t.settingsForLevels.size()) + 1);
  for (const game::TrackMeta& t : h.tracks)
    (void)t.GetRequirementStringForCup(t.rideMode, t.GetDriftReward(t.goldDrifPoints));
  (void)db.GetDecalGroups();
  (void)db.GetDailyBonusByDayNum(int(h.dailyBonuses.size()));
  (void)game::DictionaryLoader::ComputeDataHash(text);
  return 0;
}
