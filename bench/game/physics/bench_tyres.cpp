// Cost of one evaluation of each tyre model behind the friction interface (the call every wheel
// makes once per fixed step), at a combined-slip state on tuned coefficients. The inputs vary a
// little per iteration so that nothing is hoisted out of the loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/pacejka_car_combined_friction_model.h"
#include "game/physics/tyres/pacejka_car_friction_model.h"
#include "game/physics/tyres/pacejka_classic_car_friction_model.h"
#include "game/physics/tyres/pacejka_moto_friction_model.h"

namespace {

using game::BaseFrictionModel;
using game::WheelSettings;

BaseFrictionModel::Inputs CorneringAndBraking(float gamma) {
  BaseFrictionModel::Inputs in;
  in.F_z = 4000;
  in.V_c = eng::Vector2(20, -1.5f);
  in.V_s = eng::Vector2(1.2f, -1.5f);
  in.gamma = gamma;
  in.wheelAngVel = 62;
  in.baseTemperature = 20;
  in.wheelTemperature = 45;
  in.Lambda_muV = 0.01f;
  return in;
}

WheelSettings CarWheel() {
  WheelSettings w;
  w.pacejkaSettingsCar.p_Ky3 = 0.3f;
  w.pacejkaSettingsCar.r_Hx1 = 0.01f;
  return w;
}

WheelSettings MotoWheel() {
  WheelSettings w;
  w.pacejkaSettingsMoto.p_Ky3 = 1.2f;  // the record default 0 gives no lateral force upright
  w.dMuTodTy = -0.003f;
  w.dCTodTy = 0.002f;
  return w;
}

WheelSettings ClassicWheel() {
  WheelSettings w;
  w.pacejkaSettingsClassicCar.a = {1.3f, -49, 1216, 1632, 11, 0.006f, -0.004f, -0.4f, 0.003f, -0.002f, 0.1f,
                                   -0.005f, -0.03f, 0.08f};
  w.pacejkaSettingsClassicCar.b = {1.65f, -21.3f, 1144, 49.6f, 226, 0.069f, -0.006f, 0.056f, 0.486f};
  return w;
}

template <class Model>
void Evaluate(benchmark::State& state, WheelSettings wheel, float gamma) {
  Model model(wheel, false);
  BaseFrictionModel::Inputs in = CorneringAndBraking(gamma);
  float wobble = 0;
  for (auto _ : state) {
    in.V_c.y = -1.5f + wobble;
    in.V_s.y = in.V_c.y;
    wobble = wobble > 0.5f ? 0 : wobble + 0.001f;
    BaseFrictionModel::Result r = model.Calculate(in);
    benchmark::DoNotOptimize(r);
  }
}

void BM_PacejkaCar(benchmark::State& state) { Evaluate<game::PacejkaCar>(state, CarWheel(), 0.02f); }
void BM_PacejkaCarCombined_Ellipse(benchmark::State& state) {
  Evaluate<game::PacejkaCarCombined>(state, CarWheel(), 0.02f);
}
void BM_PacejkaCarCombined_Formulas(benchmark::State& state) {
  WheelSettings w = CarWheel();
  w.pacejkaSettingsCarCombined.useSimpleForcesCombination = false;
  Evaluate<game::PacejkaCarCombined>(state, w, 0.02f);
}
void BM_PacejkaClassicCar(benchmark::State& state) {
  Evaluate<game::PacejkaClassicCar>(state, ClassicWheel(), 0.02f);
}
void BM_PacejkaMoto(benchmark::State& state) { Evaluate<game::PacejkaMoto>(state, MotoWheel(), 0.6f); }

BENCHMARK(BM_PacejkaCar);
BENCHMARK(BM_PacejkaCarCombined_Ellipse);
BENCHMARK(BM_PacejkaCarCombined_Formulas);
BENCHMARK(BM_PacejkaClassicCar);
BENCHMARK(BM_PacejkaMoto);

}  // namespace
