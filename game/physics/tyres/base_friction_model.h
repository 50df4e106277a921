#pragma once
// The tyre-model interface: each wheel fills one input record per fixed step and asks its model for
// the tyre force. Calculate guards every model: a result with a NaN force or slip is replaced by
// zeros, with one warning per run of NaN results.
//
// Inside the models camber is in radians, slip angle is carried as its tangent and slip as a ratio;
// slip denominators never fall below 0.001 m/s; temperatures are in °C.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vector2.h"
#include "game/physics/tyres/friction_model_kind.h"

namespace eng {
class Rigidbody;
}

namespace game {

struct WheelSettings;

class BaseFrictionModel {
 public:
  using FrictionModel = game::FrictionModel;

  static constexpr float EpsilonX = 0.001f;
  static constexpr float EpsilonY = 0.001f;
  static constexpr float EpsilonK = 0.001f;

  /// Names of the model inputs, outputs and Magic Formula terms (for the override hooks).
  enum class KeyValues {
    Input_F_z, Input_V_cx, Input_V_cy, Input_V_sx, Input_V_sy, Input_gamma, Input_Lambda_muV, Input_Lambda_mux,
    Input_Lambda_muy, Output_Fx, Output_Fy, Output_SlipX, Output_SlipY, Output_M_y, K_xk0, K_xk, S_Vx, S_Hx, k_x,
    C_x, mu_x, D_x0, D_x, E_x, B_x, F_xo, S_Hy, alpha_y, C_y, mu_y, D_y0, D_y, E_y, K_yalphao, K_yalpha0, K_yalpha,
    B_y0, B_y, C_gamma, K_ygamma, E_gamma, B_gamma, F_yo, C_xalpha, S_Hxalpha, B_xalpha, G_xalphao, alpha_s,
    G_xalpha, C_yk, S_Hyk, k_S, B_yk, G_yko, G_yk, D_Vyk, S_Vyk
  };

  /// One wheel's contact state, refilled before every call.
  struct Inputs {
    float F_z = 0;                 ///< vertical load, N
    eng::Vector2 V_c;              ///< contact-point velocity: x forward, y lateral, m/s (tyre axes)
    eng::Vector2 V_s;              ///< slip velocity: x forward speed − spin × radius, y lateral, m/s
    float gamma = 0;               ///< camber, rad
    float baseTemperature = 0;     ///< ambient temperature, °C
    float wheelAngVel = 0;         ///< wheel spin, rad/s
    float wheelTemperature = 0;    ///< tread temperature, °C
    float Lambda_muV = 0;          ///< surface: speed decay of friction
    eng::Vector2 Lambda_mu{1, 1};  ///< surface: friction scaling, x longitudinal, y lateral
    float Lambda_My = 1;           ///< surface: rolling resistance scaling
  };

  /// A model's answer (a new record per call).
  struct Result {
    eng::Vector2 F;            ///< tyre force in the tyre axes: x longitudinal, y lateral, N
    eng::Vector2 slip;         ///< x slip ratio, y slip-angle tangent
    float M_y = 0;             ///< rolling resistance moment, N·m
    std::string debugMessage;  ///< never set
    std::string error;         ///< last failed parameter check of a Magic Formula model, else empty
  };

  virtual ~BaseFrictionModel() = default;
  BaseFrictionModel(const BaseFrictionModel&) = delete;
  BaseFrictionModel& operator=(const BaseFrictionModel&) = delete;

  /// The model named in the wheel record; null for a value outside the list (a record validated
  /// by WheelSettings::Validate never has one).
  static std::unique_ptr<BaseFrictionModel> CreateInstance(FrictionModel model, WheelSettings& settings,
                                                           eng::Rigidbody* body);

  /// The only entry wheels call: the model's result, with NaN forces and slips replaced by zeros.
  Result Calculate(const Inputs& inputs);

  /// Calculate(inputs).F.y: the same number, with the same NaN handling, computed more cheaply
  /// when the model can give the lateral force alone.
  float CalculateLateral(const Inputs& inputs);

  /// A run of lateral-force calls on records that differ only in their velocities: entry k is the
  /// record `inputs` with V_c = (V_cx[k], V_cy[k]) and V_s = (V_sx[k], V_sy[k]).
  struct LateralBatch {
    int count = 0;
    const float* V_cx = nullptr;
    const float* V_cy = nullptr;
    const float* V_sx = nullptr;
    const float* V_sy = nullptr;
    float* lateral = nullptr;  ///< out: count forces, N
  };
  /// CalculateLateral of each entry, in order (lateral[k] and the model's state as that many calls
  /// leave them); the base makes the calls.
  virtual void CalculateLateralBatch(const Inputs& inputs, const LateralBatch& batch);

  /// The model's own computation.
  virtual Result MakeCalculation(const Inputs& inputs) = 0;
  /// MakeCalculation's F.y, when the model can tell that the rest of that result would hold no
  /// NaN unless F.y is NaN; none otherwise (CalculateLateral then runs the whole computation).
  virtual std::optional<float> MakeLateral(const Inputs& /*inputs*/) { return std::nullopt; }

  /// Between these two calls the model may read what it needs of its vehicle once and reuse it:
  /// for a run of evaluations while the vehicle does not move (the steering assistant's searches).
  /// They nest.
  virtual void HoldVehicleState() {}
  virtual void ReleaseVehicleState() {}

  // Hooks for inspecting model terms; they change nothing.
  void RegisterAndOverrideIfNeeded(float& /*value*/, KeyValues /*key*/) {}
  void RegisterAndOverrideIfNeeded(eng::Vector2& /*value*/, KeyValues /*keyX*/, KeyValues /*keyY*/) {}
  void RegisterAndOverrideIfNeeded(Inputs& /*inputs*/) {}

  /// The model's class name, as the NaN warning writes it.
  std::string_view className() const { return m_className; }
  WheelSettings& settings() const { return *m_settings; }

 protected:
  BaseFrictionModel(WheelSettings& settings, std::string_view className)
      : m_settings(&settings), m_className(className) {}

  WheelSettings* m_settings;
  bool m_nanWarningIssued = false;

 private:
  std::string_view m_className;
};

}  // namespace game
