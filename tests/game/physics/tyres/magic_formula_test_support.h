#pragma once
// Shared by the Magic Formula tyre tests: a compact input row, coefficient tables applied to the
// tyre records by field name, and the records with every term switched on that the reference
// script (reference/magic_formula_reference.py) uses.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/base_friction_model.h"

namespace game::tyre_test {

/// One set of tyre inputs; the lateral slip speed equals the lateral contact speed, as on a wheel.
struct InputRow {
  float F_z;                  ///< N
  float V_cx, V_cy;           ///< m/s
  float V_sx;                 ///< m/s
  float gamma;                ///< rad
  float wheelAngVel;          ///< rad/s
  float Lambda_muV, Lambda_mux, Lambda_muy, Lambda_My;
  float baseTemperature, wheelTemperature;  ///< °C
};

inline BaseFrictionModel::Inputs ToInputs(const InputRow& r) {
  BaseFrictionModel::Inputs in;
  in.F_z = r.F_z;
  in.V_c = eng::Vector2(r.V_cx, r.V_cy);
  in.V_s = eng::Vector2(r.V_sx, r.V_cy);
  in.gamma = r.gamma;
  in.wheelAngVel = r.wheelAngVel;
  in.Lambda_muV = r.Lambda_muV;
  in.Lambda_mu = eng::Vector2(r.Lambda_mux, r.Lambda_muy);
  in.Lambda_My = r.Lambda_My;
  in.baseTemperature = r.baseTemperature;
  in.wheelTemperature = r.wheelTemperature;
  return in;
}

/// Plain inputs: load, contact and slip speeds, camber; neutral surface, equal temperatures.
inline BaseFrictionModel::Inputs Plain(float F_z, float V_cx, float V_cy, float V_sx, float gamma = 0,
                                       float wheelAngVel = 0) {
  return ToInputs({F_z, V_cx, V_cy, V_sx, gamma, wheelAngVel, 0, 1, 1, 1, 20, 20});
}

using Coefficients = std::initializer_list<std::pair<std::string_view, float>>;

/// Sets the named float fields of a tyre record; a name the record does not have fails the test.
/// Sets one named float field of a record (a visitor of the record's field list).
template <class Record>
struct CoefficientSetter {
  Record& record;
  std::string_view name;
  float value;
  bool found = false;
  template <class C, class M>
  void operator()(std::string_view field, M C::*member) {
    if constexpr (std::is_same_v<M, float>) {
      if (field == name) {
        record.*member = value;
        found = true;
      }
    }
  }
};

/// Sets the named float fields of a tyre record; a name the record does not have fails the test.
template <class Record>
void SetCoefficients(Record& record, Coefficients values) {
  for (const auto& [name, value] : values) {
    CoefficientSetter<Record> setter{record, name, value};
    Record::Fields(setter);
    EXPECT_TRUE(setter.found) << "no float field " << name;
  }
}

/// The car tyre coefficients with every term switched on (they apply to both car records).
inline constexpr std::pair<std::string_view, float> kTunedCar[] = {
    {"F_zo", 4000},          {"V_o", 3},           {"q_sy1", 0.012f},      {"q_sy2", 0.02f},
    {"p_Cx1", 1.6f},         {"p_Dx1", 1.1f},      {"p_Dx2", -0.05f},      {"p_Ex1", -0.4f},
    {"p_Ex2", 0.1f},         {"p_Ex3", 0.05f},     {"p_Ex4", 0.2f},        {"p_Kx1", 14},
    {"p_Kx2", 8},            {"p_Kx3", -0.5f},     {"p_Hx1", 0.002f},      {"p_Hx2", -0.001f},
    {"p_Vx1", 0.01f},        {"p_Vx2", 0.005f},    {"p_Cy1", 1.4f},        {"p_Dy1", 0.95f},
    {"p_Dy2", -0.08f},       {"p_Dy3", 0.5f},      {"p_Ey1", -0.8f},       {"p_Ey2", -0.1f},
    {"p_Ey3", 0.1f},         {"p_Ey4", 0.2f},      {"p_Ey5", -0.5f},       {"p_Ky1", 11},
    {"p_Ky2", 1.6f},         {"p_Ky3", 0.3f},      {"p_Ky4", 1.9f},        {"p_Ky5", 0.4f},
    {"p_Ky6", 2.2f},         {"p_Ky7", 0.1f},      {"p_Hy1", 0.001f},      {"p_Hy2", 0.002f},
    {"p_Vy1", 0.01f},        {"p_Vy2", 0.02f},     {"p_Vy3", 0.12f},       {"p_Vy4", 0.1f},
    {"Epsilon_V", 0.2f},     {"A_mu", 8},          {"r_Bx1", 6},           {"r_Bx2", 7},
    {"r_Bx3", 0.5f},         {"r_Cx1", 1.1f},      {"r_Hx1", 0.01f},       {"r_Ex1", 0.8f},
    {"r_Ex2", 0.1f},         {"r_By1", 6.5f},      {"r_By2", 2.2f},        {"r_By3", 0.01f},
    {"r_By4", 0.3f},         {"r_Cy1", 1.05f},     {"r_Ey1", 0.7f},        {"r_Ey2", -0.1f},
    {"r_Hy1", 0.015f},       {"r_Hy2", 0.01f},     {"r_Vy1", 0.05f},       {"r_Vy2", 0.02f},
    {"r_Vy3", -0.15f},       {"r_Vy4", 12},        {"r_Vy5", 1.8f},        {"r_Vy6", 9},
    {"Lambda_Fzo", 1.1f},    {"Lambda_Cx", 0.95f}, {"Lambda_Cy", 1.05f},   {"Lambda_Ex", 0.9f},
    {"Lambda_Ey", 1.1f},     {"Lambda_Kxk", 0.9f}, {"Lambda_Vx", 1.2f},    {"Lambda_Kyalpha", 0.95f},
    {"Lambda_Hx", 1.1f},     {"Lambda_Hy", 0.9f},  {"Lambda_Kygamma", 1.2f}, {"Lambda_xalpha", 0.9f},
    {"Lambda_yk", 1.1f},     {"Lambda_Vy", 0.8f},  {"Lambda_Vyk", 0.7f},
};
inline constexpr float kTunedCarRadius = 0.32f;  ///< m

/// The motorcycle tyre coefficients with every term switched on.
inline constexpr std::pair<std::string_view, float> kTunedMoto[] = {
    {"F_zo", 1800},          {"V_o", 3},            {"p_Cx1", 1.6f},        {"p_Dx1", 1.2f},
    {"p_Dx2", -0.1f},        {"p_Ex1", -0.3f},      {"p_Ex2", 0.1f},        {"p_Ex3", 0.02f},
    {"p_Ex4", 0.1f},         {"p_Kx1", 20},         {"p_Kx2", 5},           {"p_Kx3", -0.4f},
    {"p_Vx1", 0.01f},        {"p_Vx2", 0.02f},      {"p_Cy1", 1.2f},        {"p_Cy2", 0.5f},
    {"p_Dy1", 1.3f},         {"p_Dy2", -0.1f},      {"p_Dy3", 0.3f},        {"p_Ey1", -0.6f},
    {"p_Ey2", 0.2f},         {"p_Ey3", 0.1f},       {"p_Ey4", 0.3f},        {"p_Ey5", -0.8f},
    {"p_Ky1", 22},           {"p_Ky2", 1.7f},       {"p_Ky3", 1.2f},        {"p_Ky4", 0.5f},
    {"p_Ky5", 0.2f},         {"p_Ky6", 1.1f},       {"p_Ky7", 0.1f},        {"p_Hy1", 0.002f},
    {"q_sy1", 0.012f},       {"q_sy2", 0.01f},      {"Epsilon_V", 0.15f},   {"A_mu", 9},
    {"r_Bx1", 6},            {"r_Bx2", 7},          {"r_Bx3", 0.3f},        {"r_Cx1", 0.9f},
    {"r_Hx1", 0.01f},        {"r_By1", 5},          {"r_By2", 2.4f},        {"r_By3", 0.02f},
    {"r_By4", 0.2f},         {"r_Cy1", 1.05f},      {"r_Hy1", 0.015f},      {"r_Vy1", 0.05f},
    {"r_Vy2", 0.02f},        {"r_Vy3", -0.1f},      {"r_Vy4", 12},          {"r_Vy5", 1.8f},
    {"r_Vy6", 9},            {"Lambda_Fzo", 1.05f}, {"Lambda_Cx", 0.95f},   {"Lambda_Cy", 1.02f},
    {"Lambda_Ex", 0.9f},     {"Lambda_Ey", 1.1f},   {"Lambda_Kxk", 0.9f},   {"Lambda_My", 1.1f},
    {"Lambda_Vx", 1.2f},     {"Lambda_Kyalpha", 0.95f}, {"Lambda_Hy", 0.9f}, {"Lambda_Cgamma", 1.1f},
    {"Lambda_Kygamma", 1.05f}, {"Lambda_Egamma", 0.9f}, {"Lambda_xalpha", 0.95f}, {"Lambda_yk", 1.1f},
    {"Lambda_Vyk", 0.8f},
};

template <class Record, std::size_t N>
void SetCoefficients(Record& record, const std::pair<std::string_view, float> (&values)[N]) {
  for (const auto& v : values) SetCoefficients(record, {v});
}

/// A wheel record running the car tyres with every term switched on.
inline WheelSettings TunedCarWheel() {
  WheelSettings w;
  w.radius = kTunedCarRadius;
  SetCoefficients(w.pacejkaSettingsCar, kTunedCar);
  SetCoefficients(w.pacejkaSettingsCarCombined, kTunedCar);
  return w;
}

/// A wheel record running the motorcycle tyre with every term, temperature terms included.
inline WheelSettings TunedMotoWheel() {
  WheelSettings w;
  w.frictionModel = FrictionModel::PacejkaMoto;
  w.radius = 0.31f;
  w.dMuTodTx = -0.002f;
  w.dCTodTx = 0.001f;
  w.dMuTodTy = -0.003f;
  w.dCTodTy = 0.002f;
  SetCoefficients(w.pacejkaSettingsMoto, kTunedMoto);
  return w;
}

/// The classic tyre's coefficient arrays of the reference script.
inline WheelSettings ClassicWheel() {
  WheelSettings w;
  w.frictionModel = FrictionModel::PacejkaClassicCar;
  w.pacejkaSettingsClassicCar.a = {1.3f,   -49,    1216,  1632,  11,   0.006f, -0.004f,
                                   -0.4f, 0.003f, -0.002f, 0.1f, -0.005f, -0.03f, 0.08f};
  w.pacejkaSettingsClassicCar.b = {1.65f, -21.3f, 1144, 49.6f, 226, 0.069f, -0.006f, 0.056f, 0.486f};
  return w;
}

}  // namespace game::tyre_test
