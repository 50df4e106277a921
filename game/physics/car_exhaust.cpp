// Exhaust backfire series of the car: short random bursts of onExhaustExplosion started by a gear
// change, by hitting the rev limiter and by a throttle release. A series routine runs on the car:
// N series (seriesExplosionsMin..Max) of M pops each (subExplosionsMin..Max, drawn anew per series),
// with a pause of subExplosionDelayMin..Max seconds after every pop and of
// seriesExplosionDelayMin..Max seconds after every series. Pauses are game time. The routine runs
// up to its first pause inside the start call, so the first pop comes at once.
#include "engine/core/routine.h"
#include "game/physics/car.h"
#include "game/physics/extensions.h"
#include "game/physics/vehicle_random.h"

namespace game {

namespace {

eng::Routine ExhaustExplosionSeries(Car* car, ExhaustExplosionSeriesSettings settings) {
  const int series = VehicleRandom::Range(settings.seriesExplosionsMin, settings.seriesExplosionsMax);
  for (int k = 0; k < series; ++k) {
    const int pops = VehicleRandom::Range(settings.subExplosionsMin, settings.subExplosionsMax);
    for (int p = 0; p < pops; ++p) {
      Extensions::SafeCall(car->onExhaustExplosion);
      co_await eng::WaitForSeconds{VehicleRandom::Range(settings.subExplosionDelayMin, settings.subExplosionDelayMax)};
    }
    co_await eng::WaitForSeconds{VehicleRandom::Range(settings.seriesExplosionDelayMin, settings.seriesExplosionDelayMax)};
  }
}

}  // namespace

void Car::StartExhaustExplosion(const ExhaustExplosionSeriesSettings& settings) {
  ++m_exhaustSeriesStartRequests;
  // A draw of 1..100 below startProbability: 50 gives 49 chances in 100, 1 or less never.
  if (VehicleRandom::Range(1, 100) >= settings.startProbability) return;
  StopExhaustExplosion();
  m_startedExhaustExplosionCoroutine = StartCoroutine(ExhaustExplosionSeries(this, settings));
}

void Car::StopExhaustExplosion() {
  if (!m_startedExhaustExplosionCoroutine.valid()) return;
  StopCoroutine(m_startedExhaustExplosionCoroutine);
  m_startedExhaustExplosionCoroutine = eng::RoutineHandle();
}

}  // namespace game
