/*
 * Judges a reported race result against ceilings on what the car and track allow.
 * ImplausibleResult turns the race time into an allowance of seconds, then tests the claims in
 * turn and returns the first that fails, taking the points ceiling from MaxDriftPointsPerSecond
 * and the lap floor from ShortestLapSeconds.
 */
#include "server/result_checks.h"

#include <algorithm>
#include <cmath>

#include "game/ride/scoring/drift_points_params.h"

namespace kvserver {

namespace {
// Reads the keys, not the curve between them. An empty curve gives 0, which makes the whole points
// ceiling 0.
float MaxValue(const eng::AnimationCurve& curve) {
  float best = 0.0f;
  for (const auto& k : curve.keys()) best = std::max(best, k.value);
  return best;
}
/// The multiplier at which the combo stops growing: the last key of the share curve.
float ComboCap(const eng::AnimationCurve& share) { return share.keys().empty() ? 1.0f : share.keys().back().time; }
constexpr double kZoneLeeway = 3.0;
}  // namespace

double MaxDriftPointsPerSecond(const game::DB& db, std::int32_t carDictId, std::int32_t level) {
  // Built once, on the first call; the language makes that initialisation thread-safe.
  static const game::DriftPointsParamsHolder params = game::DriftPointsParamsHolder::RideSceneDefaults();
  double coef = 1.0;
  if (const auto* car = db.GetVehicleById(carDictId)) {
    coef = car->driftPointsCoef;
    // The level's percent sum is added to the coefficient, not multiplied in: 1.2 with 30 percent
    // gives 1.5.
    if (const auto* type = db.GetCarSettingsLevelUpTypeById(car->carSettingsLevelUpTypeId))
      coef += type->GetSummForLevel(std::max(level, 1)).driftPointsCoefPercent * 0.01;
  } else {
    // An unknown car: the best of any car at its top level.
    double best = 0.0;
    for (const auto* v : db.GetAllVehicles()) {
      if (!v) continue;
      const auto* type = db.GetCarSettingsLevelUpTypeById(v->carSettingsLevelUpTypeId);
      // One level more than there are entries: 9 entries give top level 10.
      const int top = type ? int(type->settingsForLevels.size()) + 1 : 1;
      best = std::max(best, MaxDriftPointsPerSecond(db, v->id, top));
    }
    // When no car gives a rate above 0, coef stays 1.0 and the plain formula below applies.
    if (best > 0.0) return best;
  }
  return double(params.driftPointsPerSecond) * MaxValue(params.dpSpeedCoefByVehicleSpeedValue) *
         MaxValue(params.dpSpeedCoefByDriftAngleValue) * ComboCap(params.dpMultSpeedCoefByMultValue) * kZoneLeeway *
         std::max(coef, 0.0);
}

double ShortestLapSeconds(const game::DB& db, std::int32_t trackId, double lapMeters, const RaceCheckLimits& limits) {
  const auto* track = db.GetTrackById(trackId);
  // A gold time of 90 s over 3 laps gives 0.5 x 90 / 3 = 15 s a lap.
  if (track && track->goldTATime > 0) return 0.5 * double(track->goldTATime) / double(std::max(track->lapsCount, 1));
  if (lapMeters > 0 && limits.topSpeedMps > 0) return lapMeters / limits.topSpeedMps;
  return 0.0;
}

std::string ImplausibleResult(const game::DB& db, const Protocol::BattleResultProxy& result, std::int32_t carDictId,
                              std::int32_t carLevel, std::int32_t trackId, double raceSeconds,
                              const RaceCheckLimits& limits, double lapMeters) {
  // A 60 s race with 2 s of slack allows 62 s, so 6200 m at 100 m/s.
  const double seconds = std::max(raceSeconds, 0.0) + limits.slackS;
  auto text = [](double v) { return std::to_string(std::int64_t(std::floor(v))); };
  if (result.dp < 0) return "negative drift points";
  const double maxDp = MaxDriftPointsPerSecond(db, carDictId, carLevel) * seconds;
  if (double(result.dp) > maxDp)
    return "drift points " + std::to_string(result.dp) + " above the " + text(maxDp) + " the car can score in " +
           text(seconds) + " s";
  if (double(result.driftTimeSec) > seconds)
    return "drift time " + std::to_string(result.driftTimeSec) + " s longer than the race's " + text(seconds) + " s";
  if (double(result.rodeDistanceMeters) > limits.topSpeedMps * seconds)
    return "distance " + std::to_string(result.rodeDistanceMeters) + " m beyond top speed in " + text(seconds) + " s";
  // A floor of 0 means no lap time is known and skips the check. At 15 s a lap, 62 s allows 4 laps
  // (60 s) but not 5 (75 s).
  if (const double lap = ShortestLapSeconds(db, trackId, lapMeters, limits); lap > 0 && double(result.lapsRidden) * lap > seconds)
    return std::to_string(result.lapsRidden) + " laps cannot be driven in " + text(seconds) + " s";
  return {};
}

}  // namespace kvserver
