#pragma once
// The curve-based tyre model: race and drift friction curves blended by the car's drift-layer
// parameter, optionally combined by a friction ellipse scaled by the wheel's load (FERZ).
#include <cstdint>
#include <optional>

#include "game/physics/tyres/base_friction_model.h"

#include "game/physics/tyres/friction_curve.h"
#include "game/physics/tyres/wheel_settings_simple.h"

namespace game {

class BaseVehicle;
class Car;

class SimpleFrictionModel final : public BaseFrictionModel {
 public:
  using FrictionPoint = game::FrictionPoint;
  using FrictionCurve = game::FrictionCurve;
  using SimpleForcesCombinationType = game::SimpleForcesCombinationType;

  /// What the model reads of its vehicle in every call.
  struct VehicleState {
    float driftCheatEnabledParam = 0;  ///< the car's drift-layer switch (0 without a car)
    bool hasInputData = false;         ///< the vehicle has an input record
    bool rearHandbrake = false;        ///< that record's rear handbrake
    float bodyMass = 0;                ///< kg
    float gravityY = -9.81f;           ///< vertical component of gravity, m/s²
    float speedKmH = 0;                ///< body speed |v|, km/h
    float driftAngleDeg = 0;           ///< signed drift angle of the body, degrees
  };

  /// The model for a wheel record on a vehicle body (the body's vehicle and car are looked up here).
  SimpleFrictionModel(WheelSettings& settings, eng::Rigidbody* body);

  Result MakeCalculation(const Inputs& inputs) override;
  /// ComputeLateral while the vehicle state is held and the record passes LongitudinalIsBounded.
  std::optional<float> MakeLateral(const Inputs& inputs) override;
  /// ComputeLateralBatch while the vehicle state is held and the record passes
  /// LongitudinalIsBounded, an entry it leaves NaN by the whole computation; else the base's calls.
  void CalculateLateralBatch(const Inputs& inputs, const LateralBatch& batch) override;
  void HoldVehicleState() override;
  void ReleaseVehicleState() override;

  /// One-entry memories of Compute's pure pieces, for a run of calls on settings that do not change
  /// meanwhile: a curve's value or a direction factor's power is reused when its argument is the
  /// previous call's to the bit (in the steering assistant's steer search the slip ratio is the
  /// same in every call). A default Memo remembers nothing yet.
  struct Memo {
    struct Entry {
      bool set = false;
      std::uint32_t argument = 0, exponent = 0;  ///< bits of the arguments
      float value = 0;
    };
    Entry fxRace, fxDrift, fyRace, fyDrift, powX, powY;
  };

  /// The whole computation for a given vehicle state (MakeCalculation reads the state from the body);
  /// with a memo, the same result to the bit with the repeated pieces taken from it.
  static Result Compute(WheelSettingsSimple& settings, const Inputs& inputs, const VehicleState& vehicle,
                        Memo* memo = nullptr);
  VehicleState ReadVehicleState() const;
  /// Compute's F.y, the same to the bit, without the pieces only F.x needs; none when Compute's F.x
  /// or slip might then be NaN while F.y is not: a slip or the load factor not finite, or a
  /// longitudinal direction factor that could be NaN. Only for a record that passes
  /// LongitudinalIsBounded. Leaves the record as Compute would (the forward curves' correction).
  static std::optional<float> ComputeLateral(WheelSettingsSimple& settings, const Inputs& inputs,
                                             const VehicleState& vehicle, Memo* memo = nullptr);
  /// ComputeLateral of each entry of the batch (the same bits, and the record left as that many
  /// calls leave it), NaN for an entry it gives none for. Only for a record that passes
  /// LongitudinalIsBounded.
  static void ComputeLateralBatch(WheelSettingsSimple& settings, const Inputs& inputs, const VehicleState& vehicle,
                                  Memo* memo, const LateralBatch& batch);
  /// Whether Compute's F.x stays finite for finite slips and load factor: all four curves present
  /// with points of magnitude at most 1e9, f_Cx1 and rearHandbrakeFxCoef at most 1e9 in magnitude,
  /// f_minKCoef finite and 0 <= f_Bx1 <= 1e6.
  static bool LongitudinalIsBounded(const WheelSettingsSimple& settings);

  /// Slip ratio −V_sx / max(|V_cx|, 0.001).
  static float Make_k_x(float V_cx, float V_sx);
  /// Slip-angle tangent −V_cy / max(|V_cx|, 0.001).
  static float Make_alpha_y(float V_cx, float V_cy);
  /// Lateral boost by drift angle: |fyo| grows by t × maxDeltaFY with t the position of |curDA|
  /// between startDa and endDA (clamped); the sign of fyo is kept and the magnitude never negative.
  static float ApplyCheatDiapazon(float fyo, float curDA, float startDa, float endDA, float maxDeltaFY);

  /// The two-segment curve from explicit values (the extremum slip clamped to the asymptote slip).
  static float CalcFriction(float slip, float extrValue, float extrSlip, float asympValue, float asympSlip);
  /// A three-segment form with a first break point below the extremum.
  static float CalcFriction(float slip, float be1Value, float be1Slip, float extrValue, float extrSlip,
                            float asympValue, float asympSlip);

 private:
  WheelSettingsSimple* m_simpleSettings;
  eng::Rigidbody* m_rigidbody;
  BaseVehicle* m_vehicle = nullptr;
  Car* m_car = nullptr;
  int m_holds = 0;         ///< open HoldVehicleState calls
  VehicleState m_held;     ///< read at the first of them
  Memo m_memo;             ///< used while held, cleared at the first hold
  bool m_heldBounded = false;  ///< LongitudinalIsBounded, read at the first hold
};

}  // namespace game
