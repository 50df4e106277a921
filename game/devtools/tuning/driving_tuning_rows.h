/*
 * Describes the editable values and headers of a tuning screen as constants built at compile time;
 * no live object is touched here. Small builder functions turn short calls into `Row` values, and
 * `kMainRows` lists these in order. Wheel, centre-of-mass, torque and mass rows have tables or
 * bounds of their own, because they edit other records and need other members than `Row` has. Code
 * that walks `kMainRows` takes the widget from `kind` and the edited value from `target`, and has
 * to resolve `path` by name at run time. A misspelt path therefore still compiles and shows up
 * only when the lookup finds no field.
 */
#pragma once
// The rows of the driving tuning panel (driving_tuning_panel.h), in display order, as data: label
// shown as it stands (rich-text markup included), row kind, range and the two step sizes, and what
// the row edits. `CheatField` rows edit the float of the car's drift-assist record named by `path`
// (a dotted path through its curve records); `Chained` rows also write `alsoPath`, the start of the
// next speed band; `DisableSpeed` rows take a value only while it stays below
// `minDriftEnabledSpeedKmPHAuto`.
#include <cstddef>
#include <span>

namespace game::DrivingTuningRows {

// The kind decides which members of a `Row` carry meaning. Separators, buttons and toggles have no
// range, a `Slider` uses only `min` and `max`, and a `Stepped` row uses the range and both step
// sizes.
enum class Kind { Separator, Button, Toggle, Stepped, Slider };

// `CheatField`, `Chained` and `DisableSpeed` are shared by many rows or told apart by `path`; each
// remaining value target stands for one fixed thing and needs no path. A new fixed target
// therefore needs an enumerator here, a row in `kMainRows` and a case wherever targets are bound
// to live values.
enum class Target {
  // The default, kept by separator rows, which edit nothing.
  None,
  // An action and not a value, so its row has neither path nor range.
  SaveSettings,
  DriftModeEnabled,
  TotalMaxCheatDaLimit,
  CheatField,
  // Keeps two neighbouring curves joined. Setting `lowSpeedPower.maxInput` to 80 also puts 80 into
  // `midSpeedPower.minInput`, so the low band ends exactly where the middle one begins; a plain
  // `CheatField` row would leave a gap or an overlap.
  Chained,
  // The limit is strict and read from another field: with `minDriftEnabledSpeedKmPHAuto` at 30, a
  // value of 29 is taken and 30 is not. The row's own range cannot ensure this, since both these
  // rows and the row of the limit run from 0 to 100.
  DisableSpeed,
  CameraCoef,
  SteeringAssistantKb,
  SteeringAssistantKr,
  TiltSensitivity,
  SteeringAssistantMaxDA,
  SteerButtonsCoef,
};

// A plain aggregate that the builders below fill by position. The last four members are all
// floats, so swapping two of them here would still compile while giving every row wrong bounds or
// steps; change the builders together with this order.
struct Row {
  Kind kind = Kind::Separator;
  // Display text only, never a key for the lookup. It may hold colour tags or leave out the parent
  // record: the row labelled `m_arrowsSteerSmootherToZeroWhenDriftAndPedals` has a path that
  // starts with `steerInputSettings.`.
  const char* label = "";
  Target target = Target::None;
  // Set for `CheatField`, `Chained` and `DisableSpeed`, null for the other targets. Look at
  // `target` before passing it to `FloatFieldAt`, because a `std::string_view` must not be built
  // from a null pointer. The path has to end at a float: `lowSpeedPower.maxInput` does, while
  // `lowSpeedPower` alone names a whole record and yields null.
  const char* path = nullptr;
  // Non-null only for `Chained` rows; it follows the same path rules as `path` and starts from the
  // same record.
  const char* alsoPath = nullptr;
  // In units of the edited field. All four stay 0 for separators, buttons and toggles, and both
  // steps are 0 for the continuous slider, so a step of 0 means that there are no step buttons to
  // serve, not a tiny step.
  float min = 0, max = 0, smallStep = 0, bigStep = 0;
};

namespace detail {
using T = Target;
// These two short names let the table rows omit the `Kind::` prefix. They live in `detail` so that
// they do not spill into the namespace that users of the tables see.
constexpr Kind Stepped = Kind::Stepped;
constexpr Kind Slider = Kind::Slider;
// The members left out take their defaults, so the target is `None` and both paths are null.
constexpr Row Sep(const char* header) { return {Kind::Separator, header}; }
// The target is fixed, so every button made this way saves the settings whatever its label says. A
// second kind of button needs a target parameter here first.
constexpr Row Btn(const char* label) { return {Kind::Button, label, T::SaveSettings}; }
// Carries no range, since a toggle has just two states; the target alone tells what it switches.
constexpr Row Tgl(const char* label, Target t) { return {Kind::Toggle, label, t}; }
// The label and the path are separate arguments even where they are equal, because some labels
// carry markup that would break the lookup. The null in the middle holds the place of `alsoPath`;
// without it the bounds would land in the wrong members.
constexpr Row Cheat(const char* label, const char* path, Kind k, float mn, float mx, float s, float b) {
  return {k, label, T::CheatField, path, nullptr, mn, mx, s, b};
}
// `path` should be the end of one band and `also` the start of the next, input with input and
// output with output. Pairing a `maxInput` with a `minOutput` would compile but write a speed into
// the output side of the next curve.
constexpr Row Chained(const char* label, const char* path, const char* also, Kind k, float mn, float mx, float s,
                      float b) {
  return {k, label, T::Chained, path, also, mn, mx, s, b};
}
// Has the same shape as `Cheat` and differs only in the target, which is what brings in the upper
// limit taken from the live record. Built with `Cheat`, the same row would accept values at or
// above that limit.
constexpr Row DisableSpeed(const char* label, const char* path, Kind k, float mn, float mx, float s, float b) {
  return {k, label, T::DisableSpeed, path, nullptr, mn, mx, s, b};
}
// For values outside the drift-assist record: both paths are null, and the target alone identifies
// the value. The kind stays a parameter because one of these rows, "Sensivity", is a continuous
// slider and passes 0 for both steps.
constexpr Row Other(const char* label, Target t, Kind k, float mn, float mx, float s, float b) {
  return {k, label, t, nullptr, nullptr, mn, mx, s, b};
}
}  // namespace detail

namespace detail {
/// The rows from "Input" to the steering assistant's, before "WHEELS".
inline constexpr Row kMainRows[] = {
    Sep("Input"),
    Tgl("DRIFT_MODE_ENABLED", T::DriftModeEnabled),
    Other("TotalMaxCheatDA_LIMIT", T::TotalMaxCheatDaLimit, Stepped, 50, 150, 1, 5),
    Cheat("velocitySteerSpeedCoefByDA.minInput", "velocitySteerSpeedCoefByDA.minInput", Stepped, 0, 90, 1, 5),
    Cheat("velocitySteerSpeedCoefByDA.maxInput", "velocitySteerSpeedCoefByDA.maxInput", Stepped, 0, 90, 1, 5),
    Cheat("velocitySteerSpeedCoefByDA.minOutput", "velocitySteerSpeedCoefByDA.minOutput", Stepped, 0, 10, 0.05f, 0.1f),
    Cheat("velocitySteerSpeedCoefByDA.maxOutput", "velocitySteerSpeedCoefByDA.maxOutput", Stepped, 0, 10, 0.05f, 0.1f),
    Cheat("startDriftingChangeDACoefDurationBySpeed.minInput", "startDriftingChangeDACoefDurationBySpeed.minInput", Stepped, 0, 100, 1, 5),
    Cheat("startDriftingChangeDACoefDurationBySpeed.maxInput", "startDriftingChangeDACoefDurationBySpeed.maxInput", Stepped, 0, 100, 1, 5),
    Cheat("startDriftingChangeDACoefDurationBySpeed.minOutput", "startDriftingChangeDACoefDurationBySpeed.minOutput", Stepped, 0, 5, 0.05f, 0.1f),
    Cheat("startDriftingChangeDACoefDurationBySpeed.maxOutput", "startDriftingChangeDACoefDurationBySpeed.maxOutput", Stepped, 0, 5, 0.05f, 0.1f),
    Cheat("m_arrowsSteerSmootherToZeroWhenRacingAndPedals", "steerInputSettings.m_arrowsSteerSmootherToZeroWhenRacingAndPedals", Stepped, 0, 50, 0.1f, 1),
    Cheat("m_arrowsSteerSmootherToZeroWhenDriftAndPedals", "steerInputSettings.m_arrowsSteerSmootherToZeroWhenDriftAndPedals", Stepped, 0, 50, 0.1f, 1),
    Cheat("startDriftingChangeDACoefByTimePower", "startDriftingChangeDACoefByTimePower", Stepped, 0, 10, 0.01f, 0.1f),
    Cheat("zAxisRotationLimit", "zAxisRotationLimit", Stepped, 0, 10, 0.1f, 1),
    Cheat("minSteerToStartDrift", "minSteerToStartDrift", Stepped, 0, 1, 0.01f, 0.1f),
    Cheat("throttleCoefByDAWhenDrifting.maxInput", "throttleCoefByDAWhenDrifting.maxInput", Stepped, 0, 100, 1, 5),
    Cheat("throttleCoefByDAWhenDrifting.maxOutput", "throttleCoefByDAWhenDrifting.maxOutput", Stepped, 0, 1, 0.01f, 0.1f),
    Cheat("throttleCoefBySteerWhenRacing.maxOutput", "throttleCoefBySteerWhenRacing.maxOutput", Stepped, 0, 1, 0.01f, 0.1f),
    Cheat("rotationCoefWhenRacing", "rotationCoefWhenRacing", Stepped, 0, 100, 0.2f, 2),
    Cheat("<color=green>rotationCoefWhenRacingBySpeedLow</color>.maxInput", "rotationCoefWhenRacingBySpeedLow.maxInput", Stepped, 0, 100, 0.2f, 1),
    Cheat("rotationCoefWhenRacingBySpeedLow.maxOutput", "rotationCoefWhenRacingBySpeedLow.maxOutput", Stepped, 0, 100, 0.2f, 1),
    Cheat("rotationCoefAdditionByOverspeed", "rotationCoefAdditionByOverspeed", Stepped, -20, 20, 0.01f, 0.5f),
    Chained("lowSpeedPower.maxInput", "lowSpeedPower.maxInput", "midSpeedPower.minInput", Stepped, 0, 250, 1, 5),
    Chained("lowSpeedPower.maxOutput", "lowSpeedPower.maxOutput", "midSpeedPower.minOutput", Stepped, 0, 100, 0.1f, 1),
    Chained("midSpeedPower.maxInput", "midSpeedPower.maxInput", "hiSpeedPower.minInput", Stepped, 0, 250, 1, 5),
    Chained("midSpeedPower.maxOutput", "midSpeedPower.maxOutput", "hiSpeedPower.minOutput", Stepped, 0, 100, 0.1f, 1),
    Cheat("hiSpeedPower.maxInput", "hiSpeedPower.maxInput", Stepped, 0, 250, 1, 5),
    Cheat("hiSpeedPower.maxOutput", "hiSpeedPower.maxOutput", Stepped, 0, 50, 0.1f, 1),
    Cheat("minDriftEnabledSpeedKmPHAuto", "minDriftEnabledSpeedKmPHAuto", Stepped, 0, 100, 1, 5),
    Cheat("minDriftEnabledSpeedKmPHWithHandbrake", "minDriftEnabledSpeedKmPHWithHandbrake", Stepped, 0, 100, 1, 5),
    DisableSpeed("maxDriftDisableSpeedInstantKmPH", "maxDriftDisableSpeedInstantKmPH", Stepped, 0, 100, 1, 5),
    DisableSpeed("maxDriftDisableSpeedWithDelayKmPH", "maxDriftDisableSpeedWithDelayKmPH", Stepped, 0, 100, 1, 5),
    Sep("Cheats"),
    Btn("Save settings"),
    Cheat("rearHandbrakeAdditionalMaxDA", "rearHandbrakeAdditionalMaxDA", Stepped, 0, 50, 1, 5),
    Cheat("rearHandbrakeAdditionalMaxDAChangeSpeed", "rearHandbrakeAdditionalMaxDAChangeSpeed", Stepped, 0, 100, 0.2f, 5),
    Cheat("speedSteerStepAngleCoefWhenRearhandbrake", "speedSteerStepAngleCoefWhenRearhandbrake", Stepped, 0, 2, 0.05f, 0.1f),
    Cheat("rearHandbrakeMemoryDurationSec", "rearHandbrakeMemoryDurationSec", Stepped, 0, 10, 0.1f, 2),
    Cheat("rearHandbrakeFromMemoryToActualDegreesPerSec", "rearHandbrakeFromMemoryToActualDegreesPerSec", Stepped, 0, 100, 0.1f, 2),
    Other("DYNAMIC_CAMERA_ON_COEF_VALUE", T::CameraCoef, Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("rearHandreakRotationCoef", "rearHandbreakRotationCoef", Stepped, 0, 10, 0.1f, 1),
    Cheat("<color=red>overspeedBrakePerSecDuringThrottleByDA</color>.minInput", "overspeedBrakePerSecDuringThrottleByDA.minInput", Stepped, 0, 10, 1, 5),
    Cheat("overspeedBrakePerSecDuringThrottleByDA.maxInput", "overspeedBrakePerSecDuringThrottleByDA.maxInput", Stepped, 0, 100, 1, 5),
    Cheat("overspeedBrakePerSecDuringThrottleByDA.minOutput", "overspeedBrakePerSecDuringThrottleByDA.minOutput", Stepped, 1, 100, 1, 5),
    Cheat("overspeedBrakePerSecDuringThrottleByDA.maxOutput", "overspeedBrakePerSecDuringThrottleByDA.maxOutput", Stepped, 1, 100, 1, 5),
    Cheat("<color=green>overspeedBrakeCoefCoefByOverspeed</color>.minInput", "overspeedBrakeCoefCoefByOverspeed.minInput", Stepped, 0, 50, 1, 5),
    Cheat("overspeedBrakeCoefCoefByOverspeed.maxInput", "overspeedBrakeCoefCoefByOverspeed.maxInput", Stepped, 0, 100, 1, 5),
    Cheat("overspeedBrakeCoefCoefByOverspeed.minOutput", "overspeedBrakeCoefCoefByOverspeed.minOutput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("overspeedBrakeCoefCoefByOverspeed.maxOutput", "overspeedBrakeCoefCoefByOverspeed.maxOutput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("<color=green>noThrottleBrakePerSecByDA</color>.minOutput", "noThrottleBrakePerSecByDA.minOutput", Stepped, 0, 10, 0.1f, 1),
    Cheat("<color=green>noThrottleBrakePerSecByDA</color>.maxOutput", "noThrottleBrakePerSecByDA.maxOutput", Stepped, 0, 10, 0.1f, 1),
    Cheat("<color=green>noThrottleBrakePerSecBySteer</color>.minOutput", "noThrottleBrakePerSecBySteer.minOutput", Stepped, 0, 10, 0.1f, 1),
    Cheat("<color=green>noThrottleBrakePerSecBySteer</color>.maxOutput", "noThrottleBrakePerSecBySteer.maxOutput", Stepped, 0, 10, 0.1f, 1),
    Cheat("yAngleSpeedCoefBySpeed.minInput", "yAngleSpeedCoefBySpeed.minInput", Stepped, 0, 100, 1, 5),
    Cheat("yAngleSpeedCoefBySpeed.minOutput", "yAngleSpeedCoefBySpeed.minOutput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("yAngleSpeedCoefBySpeed.maxInput", "yAngleSpeedCoefBySpeed.maxInput", Stepped, 0, 100, 1, 5),
    Cheat("yAngleSpeedCoefBySpeed.maxOutput", "yAngleSpeedCoefBySpeed.maxOutput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("yAngleSpeedCoefBySpeedPower", "yAngleSpeedCoefBySpeedPower", Stepped, 0, 10, 0.05f, 0.1f),
    Cheat("brakePerSec", "brakePerSec", Stepped, 0, 90, 1, 5),
    Cheat("rearHandbrakePerSec", "rearHandbrakePerSec", Stepped, 0, 90, 1, 5),
    Cheat("<color=green>yAngleSpeedDeltaByDeltaDA.minInput</color>", "yAngleSpeedDeltaByDeltaDA.minInput", Stepped, 0, 150, 1, 5),
    Cheat("yAngleSpeedDeltaByDeltaDA.maxInput", "yAngleSpeedDeltaByDeltaDA.maxInput", Stepped, 0, 150, 1, 5),
    Cheat("yAngleSpeedDeltaByDeltaDA.minOutput", "yAngleSpeedDeltaByDeltaDA.minOutput", Stepped, 0, 150, 1, 5),
    Cheat("yAngleSpeedDeltaByDeltaDA.maxOutput", "yAngleSpeedDeltaByDeltaDA.maxOutput", Stepped, 0, 750, 5, 20),
    Cheat("<b>velocitySteerSpeedBySpeedLow</b>.<color=#2FC10C><i>minInput</i></color>", "velocitySteerSpeedBySpeedLow.minInput", Stepped, 0, 300, 1, 5),
    Chained("<b>velocitySteerSpeedBySpeedLow</b>.<color=#2FC10C><i>maxInput</i></color>", "velocitySteerSpeedBySpeedLow.maxInput", "velocitySteerSpeedBySpeedHigh.minInput", Stepped, 0, 300, 1, 5),
    Cheat("<b>velocitySteerSpeedBySpeedLow</b>.minOutput", "velocitySteerSpeedBySpeedLow.minOutput", Stepped, 0, 300, 1, 5),
    Chained("<b>velocitySteerSpeedBySpeedLow</b>.maxOutput", "velocitySteerSpeedBySpeedLow.maxOutput", "velocitySteerSpeedBySpeedHigh.minOutput", Stepped, 0, 300, 1, 5),
    Cheat("<b>velocitySteerSpeedBySpeedHigh</b>.<color=#2FC10C><i>maxInput</i></color>", "velocitySteerSpeedBySpeedHigh.maxInput", Stepped, 0, 300, 1, 5),
    Cheat("<b>velocitySteerSpeedBySpeedHigh</b>.maxOutput", "velocitySteerSpeedBySpeedHigh.maxOutput", Stepped, 0, 300, 1, 5),
    Cheat("velocitySteerSpeedCoefBySteer.minInput", "velocitySteerSpeedCoefBySteer.minInput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("velocitySteerSpeedCoefBySteer.maxInput", "velocitySteerSpeedCoefBySteer.maxInput", Stepped, 0, 1, 0.05f, 0.1f),
    Cheat("velocitySteerSpeedCoefBySteer.maxOutput", "velocitySteerSpeedCoefBySteer.maxOutput", Stepped, 0, 10, 0.05f, 0.1f),
    Cheat("bodySteerSpeedBySpeed.maxOutput", "bodySteerSpeedBySpeed.maxOutput", Stepped, 0, 300, 1, 5),
    Cheat("maxStepDeltaDAByDeltaDA.maxInput", "maxStepDeltaDAByDeltaDA.maxInput", Stepped, 0, 30, 1, 5),
    Cheat("maxStepDeltaDAByDeltaDA.maxOutput", "maxStepDeltaDAByDeltaDA.maxOutput", Stepped, 0, 30, 0.1f, 1),
    Cheat("maxStepDeltaDAByDeltaDA.minOutput", "maxStepDeltaDAByDeltaDA.minOutput", Stepped, 0, 30, 0.1f, 1),
    Cheat("sideFrictionCoef", "sideFrictionCoef", Stepped, 0, 1, 0.001f, 0.01f),
    Cheat("overspeedBrakeCoefCoefByDA.maxInput", "overspeedBrakeCoefCoefByDA.maxInput", Stepped, 0, 90, 1, 5),
    Cheat("overspeedBrakeCoefCoefByDA.minOutput", "overspeedBrakeCoefCoefByDA.minOutput", Stepped, 0, 1, 0.0001f, 0.0005f),
    Cheat("overspeedBrakeCoefCoefByDA.maxOutput", "overspeedBrakeCoefCoefByDA.maxOutput", Stepped, 0, 1, 0.0001f, 0.0005f),
    Cheat("maxCheatSpeedForward", "maxCheatSpeedForward", Stepped, 20, 250, 1, 5),
    Cheat("maxCheatSpeedMaxDA", "maxCheatSpeedMaxDA", Stepped, 20, 150, 1, 5),
    Cheat("maxCheatDA", "maxCheatDA", Stepped, 15, 150, 1, 5),
    Cheat("inertiaTensorCoef", "inertiaTensorCoef", Stepped, 0.01f, 2, 0.1f, 0.5f),
    Sep("Steering Assistant"),
    Other("SA Kb", T::SteeringAssistantKb, Stepped, 1, 20, 0.1f, 1),
    Other("SA Kr", T::SteeringAssistantKr, Stepped, 1, 20, 0.1f, 1),
    Other("Sensivity", T::TiltSensitivity, Slider, 0.5f, 8, 0, 0),
    Other("SA Max DA", T::SteeringAssistantMaxDA, Stepped, 30, 60, 1, 5),
    Other("Steer Buttons Coef", T::SteerButtonsCoef, Stepped, 0.1f, 5, 0.1f, 0.5f),
};
}  // namespace detail
using detail::kMainRows;

/// The ten rows on an axle's simple tyre record (rear, then front); `frontLabel` differs once.
enum class WheelField {
  // The order matches the rows of `kWheelRows`, but nothing depends on that, as each row names its
  // field. A new field needs an enumerator, a row and a case where the field is mapped to the tyre
  // record.
  StartDA1, EndDA1, MaxDeltaFy1, StartDA2, EndDA2, MaxDeltaFy2,
  LongExtremum, LongAsymptote, SidewaysExtremum, SidewaysAsymptote,
};
// One table serves both axles, so a change to a range or step applies to rear and front alike.
// There is no kind member; every row has two steps and fits a stepped slider.
struct WheelRow {
  const char* rearLabel;
  const char* frontLabel;
  // An enumerator in place of a dotted path, so a misspelt field stops the build and does not fail
  // at run time.
  WheelField field;
  // Both axles share these; only the label can differ between them.
  float min, max, smallStep, bigStep;
};
// The two delta rows run from -5000 to 5000, so they can lower as well as raise a value; crossing
// the whole range takes 200 small steps of 50 or 50 big steps of 200. The sixth row is the one
// with two labels, "maxDeltaFy" at the rear and "maxDeltaFy2" at the front. Whole numbers are
// accepted in these braces only because they are constants that a float holds exactly.
inline constexpr WheelRow kWheelRows[] = {
    {"f_startDA1", "f_startDA1", WheelField::StartDA1, 0, 90, 1, 5},
    {"fy_End1", "fy_End1", WheelField::EndDA1, 0, 90, 1, 5},
    {"maxDeltaFy1", "maxDeltaFy1", WheelField::MaxDeltaFy1, -5000, 5000, 50, 200},
    {"f_startDA2", "f_startDA2", WheelField::StartDA2, 0, 90, 1, 5},
    {"fy_End2", "fy_End2", WheelField::EndDA2, 0, 90, 1, 5},
    {"maxDeltaFy", "maxDeltaFy2", WheelField::MaxDeltaFy2, -5000, 5000, 50, 200},
    {"longExtrValue", "longExtrValue", WheelField::LongExtremum, 1000, 12000, 50, 1000},
    {"longAsymValue", "longAsymValue", WheelField::LongAsymptote, 1000, 12000, 50, 1000},
    {"sidewaysExtrValue", "sidewaysExtrValue", WheelField::SidewaysExtremum, 1000, 12000, 50, 1000},
    {"sidewaysAsymValue", "sidewaysAsymValue", WheelField::SidewaysAsymptote, 1000, 12000, 50, 1000},
};

/// The centre-of-mass rows: z, then y of the marker's local position.
struct ComRow {
  const char* label;
  // Index into the position vector, counted from x as 0. No row uses 0, so these rows leave the
  // sideways position alone.
  int axis;  ///< 1 y, 2 z
  float min, max, smallStep, bigStep;
};
// The z range is symmetric about 0 and spans 180 small steps of 0.01, or 18 big ones of 0.1. The y
// range starts at 0.1 and so stays above 0.
inline constexpr ComRow kComRows[] = {
    {"cm.z", 2, -0.9f, 0.9f, 0.01f, 0.1f},
    {"cm.y", 1, 0.1f, 1, 0.01f, 0.1f},
};

/// "Torque[0]" to "Torque[3]": the first four points of the engine's torque curve.
inline constexpr int kTorqueRows = 4;
// All four points share one range: 0 to 1200 is 24 small steps or 12 big ones. The lower bound of
// 0 keeps negative torque out of the range.
inline constexpr float kTorqueMin = 0, kTorqueMax = 1200, kTorqueSmallStep = 50, kTorqueBigStep = 100;
/// "Mass": a continuous slider on the body record's mass, kg.
inline constexpr float kMassMin = 400, kMassMax = 2000;

}  // namespace game::DrivingTuningRows
