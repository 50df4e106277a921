#include "game/devtools/tuning/driving_tuning_panel.h"

#include <cctype>
#include <ctime>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/data/files.h"
#include "engine/data/text_format.h"
#include "engine/physics/rigidbody.h"
#include "game/core/settings_manager.h"
#include "game/devtools/tuning/driving_tuning_rows.h"
#include "game/devtools/tuning/record_field_path.h"
#include "game/gui/ride/touch_controls.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/settings/settings_json.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"
#include "game/progress/gd_manager.h"
#include "game/ride/input_manager.h"
#include "game/ride/my_auto_cam.h"
#include "game/ride/ride_manager.h"

KV_COMPONENT(game::DrivingTuningPanel, "DrivingTuningPanel");

// The statics the panel edits keep their values for the rest of a run; tests start from the defaults.
KV_JOIN_RESET("tuning statics", eng::ResetOrder::Game, [] {
  game::Car::DRIFT_MODE_ENABLED = true;
  game::Car::TotalMaxCheatDA_LIMIT = 90;
  game::MyAutoCam::DYNAMIC_CAMERA_ON_COEF_VALUE = 0.4f;
  game::PointerEventsCatcher::SteerButtonsCoef = 1.5f;
});

namespace game {
namespace {

using namespace DrivingTuningRows;

/// Ticks from the start of year 1 to the Unix epoch.
constexpr std::int64_t kEpochTicks = 621355968000000000LL;

/// The field of a simple tyre record; a missing drift curve is made only for a write (`create`).
float* WheelFieldOf(WheelSettingsSimple& s, WheelField f, bool create) {
  // Returns a pointer into the optional's own storage, so it stays good only while that curve
  // remains set. A curve made here starts from the FrictionCurve defaults, and the caller then
  // writes one of its two values.
  auto point = [create](std::optional<FrictionCurve>& curve, bool extremum) -> float* {
    if (!curve && !create) return nullptr;
    if (!curve) curve.emplace();
    return extremum ? &curve->extremum.value : &curve->asymptote.value;
  };
  switch (f) {
    case WheelField::StartDA1: return &s.f_startDA1;
    case WheelField::EndDA1: return &s.f_endDA1;
    case WheelField::MaxDeltaFy1: return &s.maxDeltaFy1;
    case WheelField::StartDA2: return &s.f_startDA2;
    case WheelField::EndDA2: return &s.f_endDA2;
    case WheelField::MaxDeltaFy2: return &s.maxDeltaFy2;
    case WheelField::LongExtremum: return point(s.driftFrictionForward, true);
    case WheelField::LongAsymptote: return point(s.driftFrictionForward, false);
    case WheelField::SidewaysExtremum: return point(s.driftFrictionSideways, true);
    case WheelField::SidewaysAsymptote: return point(s.driftFrictionSideways, false);
  }
  return nullptr;
}

}  // namespace

void DrivingTuningPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

std::string DrivingTuningPanel::SetColor(const std::string& text, const std::string& color) {
  return "<color=" + color + ">" + text + "</color>";
}

// Scales in place, so successive calls multiply: 1.25 followed by 0.8 brings the values back to
// where they were, apart from rounding.
void DrivingTuningPanel::UpdateWSP(WheelSuspensionPhysics* wsp, float coef) {
  SuspensionSettings* s = wsp ? wsp->suspensionSettings() : nullptr;
  if (!s) return;
  s->spring *= coef;
  s->damperCompression *= coef;
  s->damperRelaxation *= coef;
  s->antiRollBarStiffness *= coef;
}

std::string DrivingTuningPanel::SafeFileName(const std::string& name) {
  std::string out;
  // The unsigned type matters: isalnum is undefined for negative values, which plain char can give
  // for non-ASCII bytes. Other characters are dropped, not replaced, so "My Car #2" becomes
  // "MyCar2" and a name made only of such characters becomes empty.
  for (unsigned char c : name)
    if (std::isalnum(c) || c == '_' || c == '-') out += char(c);
  return out;
}

std::int64_t DrivingTuningPanel::LocalTicks(long long utcMs) {
  const std::time_t seconds = std::time_t(utcMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset is in seconds east of UTC and a millisecond holds 10000 ticks. For 1000 ms at UTC+1
  // the sum is 1000 + 3600 × 1000 = 3601000 ms, so 36010000000 ticks are added to the epoch.
  return kEpochTicks + (std::int64_t(utcMs) + std::int64_t(local.tm_gmtoff) * 1000) * 10000;
}

void DrivingTuningPanel::SetupItems() {
  RideManager* ride = m_rideManager.get();
  // The cast also gives null for a player vehicle that is not a Car, and then no rows are built.
  car_ = ride ? dynamic_cast<Car*>(ride->playerVehicleInst()) : nullptr;
  Car* car = car_.get();
  if (!car || !car->settings()) {
    eng::Log::Error("DrivingTuningPanel: no player car to tune");
    return;
  }
  // The row callbacks below capture raw pointers into these records, so they may be called only
  // while this car's settings exist.
  BodySettings* body = car->settings();
  CheatPhysicsSettings* cheat = &body->cheatPhysicsSettings;
  SettingsManager* prefs = m_settingsManager.get();

  for (const Row& row : kMainRows) {
    const std::string label = row.label;
    // Chooses the widget from the row's kind; the step sizes matter only to the variant with
    // buttons.
    auto stepped = [&](FloatGetter get, FloatSetter set) {
      if (row.kind == Kind::Slider)
        AddSliderItem(label, std::move(get), std::move(set), row.min, row.max);
      else
        AddButtonsSliderItem(label, std::move(get), std::move(set), row.min, row.max, row.smallStep, row.bigStep);
    };
    // Binds a row to a plain float. A null field, as from a path that does not resolve, costs just
    // that row: it is logged and the loop goes on.
    auto onFloat = [&](float* field) {
      if (!field) {
        eng::Log::Error("DrivingTuningPanel: no field " + label);
        return;
      }
      stepped([field] { return *field; }, [field](float v, float) { *field = v; });
    };
    switch (row.target) {
      case Target::None: AddSeparatorItem(label); break;
      case Target::SaveSettings: AddButtonItem(label, [this] { SaveSettings(); }); break;
      case Target::DriftModeEnabled:
        AddToggleItem(label, [] { return Car::DRIFT_MODE_ENABLED; }, [](bool v) { Car::DRIFT_MODE_ENABLED = v; });
        break;
      case Target::TotalMaxCheatDaLimit: onFloat(&Car::TotalMaxCheatDA_LIMIT); break;
      case Target::CheatField: onFloat(FloatFieldAt(*cheat, row.path)); break;
      case Target::Chained: {
        float* a = FloatFieldAt(*cheat, row.path);
        float* b = FloatFieldAt(*cheat, row.alsoPath);
        if (!a || !b) {
          eng::Log::Error("DrivingTuningPanel: no field " + label);
          break;
        }
        // The row shows the first field and writes both, so a difference between the two lasts
        // until the first edit.
        stepped([a] { return *a; }, [a, b](float v, float) { *a = *b = v; });
        break;
      }
      case Target::DisableSpeed: {
        float* field = FloatFieldAt(*cheat, row.path);
        if (!field) break;
        stepped([field] { return *field; },
                [field, cheat](float v, float) {
                  // The comparison is strict: with a minimum enabling speed of 30, 29 is stored
                  // but 30 is ignored and the field keeps its previous value. The limit is read at
                  // each edit, so it follows changes made to it meanwhile.
                  if (v < cheat->minDriftEnabledSpeedKmPHAuto) *field = v;
                });
        break;
      }
      case Target::CameraCoef:
        stepped([] { return MyAutoCam::DYNAMIC_CAMERA_ON_COEF_VALUE; },
                [prefs](float v, float) {
                  MyAutoCam::DYNAMIC_CAMERA_ON_COEF_VALUE = v;
                  if (!prefs) return;
                  // The follow camera recomputes its coefficient on every change of the preference.
                  prefs->isDynamicCameraEnabled().SetValue(false);
                  // Ending on true leaves the preference switched on, even if it was off before
                  // the edit.
                  prefs->isDynamicCameraEnabled().SetValue(true);
                });
        break;
      case Target::SteeringAssistantKb: onFloat(&body->steeringAssistantKb); break;
      case Target::SteeringAssistantKr: onFloat(&body->steeringAssistantKr); break;
      case Target::SteeringAssistantMaxDA: onFloat(&body->steeringAssistantMaxDriftAngle); break;
      case Target::TiltSensitivity:
        stepped([prefs] { return prefs ? prefs->tiltSensivity().GetValue() : 0.0f; },
                [prefs](float v, float) {
                  if (prefs) prefs->tiltSensivity().SetValue(v);
                });
        break;
      case Target::SteerButtonsCoef: onFloat(&PointerEventsCatcher::SteerButtonsCoef); break;
    }
  }

  AddSeparatorItem("WHEELS");
  Wheel* front = car->frontWheelLeft();
  Wheel* rear = car->rearWheelLeft();
  // The centre-of-mass and tyre rows are built only for the simple friction model, since the tyre
  // rows edit simpleSettings. Each axle is reached through its left wheel.
  if (front && rear && front->settings() && rear->settings() &&
      front->settings()->frictionModel == FrictionModel::Simple) {
    AddSeparatorItem("CENTER MASS");
    eng::Ref<eng::Transform> marker = car->comMarker;
    for (const ComRow& row : kComRows) {
      const int axis = row.axis;
      AddButtonsSliderItem(
          row.label,
          [marker, axis] {
            eng::Transform* t = marker.get();
            return t ? (axis == 1 ? t->localPosition().y : t->localPosition().z) : 0.0f;
          },
          [marker, axis](float v, float) {
            eng::Transform* t = marker.get();
            if (!t) return;
            eng::Vector3 p = t->localPosition();
            (axis == 1 ? p.y : p.z) = v;
            t->SetLocalPosition(p);
          },
          row.min, row.max, row.smallStep, row.bigStep);
    }
    const struct {
      const char* header;
      WheelSettingsSimple* record;
      bool isFront;
    } axles[] = {{"REAR WHEELS ", &rear->settings()->simpleSettings, false},
                 {"FRONT WHEELS ", &front->settings()->simpleSettings, true}};
    for (const auto& axle : axles) {
      AddSeparatorItem(axle.header + body->name);
      for (const WheelRow& row : kWheelRows) {
        WheelSettingsSimple* record = axle.record;
        const WheelField f = row.field;
        AddButtonsSliderItem(
            axle.isFront ? row.frontLabel : row.rearLabel,
            [record, f] {
              // Reading passes false, so merely showing the panel does not add a drift curve to
              // the record; an absent curve shows as 0.
              const float* field = WheelFieldOf(*record, f, false);
              return field ? *field : 0.0f;
            },
            [record, f](float v, float) { *WheelFieldOf(*record, f, true) = v; }, row.min, row.max, row.smallStep,
            row.bigStep);
      }
    }
  }

  AddSeparatorItem("ENGINE");
  EngineSettings* engine = car->engine() ? car->engine()->settings() : nullptr;
  for (int i = 0; i < kTorqueRows; ++i) {
    // The number of rows is fixed whatever the engine has. With three torque points, rows 0 to 2
    // are bound and the rest get empty functions. The callbacks index the vector on each call
    // instead of keeping an element's address, which a reallocation would invalidate.
    const bool present = engine && int(engine->rpmTorquePoints.size()) > i;
    AddButtonsSliderItem(
        eng::Format("Torque[{0}]", i),
        present ? FloatGetter([engine, i] { return engine->rpmTorquePoints[i].torque; }) : FloatGetter(),
        present ? FloatSetter([engine, i](float v, float) { engine->rpmTorquePoints[i].torque = v; }) : FloatSetter(),
        kTorqueMin, kTorqueMax, kTorqueSmallStep, kTorqueBigStep);
  }

  AddSeparatorItem("OTHER");
  AddSliderItem(
      "Mass", [body] { return body->mass; }, [this](float v, float) { OnMassChanged(v); }, kMassMin, kMassMax);
}

void DrivingTuningPanel::OnMassChanged(float mass) {
  if (Car* car = car_.get()) RescaleMass(*car, mass);
}

void DrivingTuningPanel::RescaleMass(Car& carRef, float mass) {
  Car* car = &carRef;
  if (!car->settings()) return;
  BodySettings* body = car->settings();
  const float old = body->mass;
  body->mass = mass;
  if (eng::Rigidbody* rb = car->rigidbody()) rb->SetMass(mass);
  // A record without a usable mass gives no ratio: the new mass is taken as it is.
  if (!(old > 0)) return;
  const float ratio = mass / old;
  for (Wheel* w : {car->rearWheelLeft(), car->frontWheelLeft()})
    if (w && w->settings()) w->settings()->pacejkaSettingsCar.F_zo *= ratio;
  UpdateWSP(car->frontLeftWSP(), ratio);
  UpdateWSP(car->rearLeftWSP(), ratio);
}

std::string DrivingTuningPanel::SaveSettings() {
  Car* car = car_.get();
  auto* proxy = car ? car->gameObject()->GetComponent<SettingsProxy>() : nullptr;
  VehicleSettings* record = proxy ? proxy->settings.vehicleSettings.get() : nullptr;
  if (!record || !record->bodySettings) {
    eng::Log::Error("DrivingTuningPanel: no tuning record to save");
    return {};
  }
  const eng::SystemUtcClock systemClock;
  // A clock set on the panel takes precedence, which lets the time in the file name be controlled;
  // otherwise the system clock is used.
  const long long nowMs = (clock ? clock : &systemClock)->NowMs();
  const std::string path = eng::Format("{0}/{1}_{2}.json", eng::Files::persistentDataPath(),
                                       SafeFileName(record->bodySettings->name), LocalTicks(nowMs));
  // The centre-of-mass rows move only the marker, so its position has to be copied into the record
  // before the record is written, or those edits would be absent from the file.
  if (eng::Transform* marker = car->comMarker.get()) record->bodySettings->CoM = marker->localPosition();
  const eng::Status written = eng::Files::WriteText(path, WriteSettingsJson(*record));
  // On failure the caller gets an empty string, the same result as when there is no record;
  // success returns the full path.
  if (!written.ok()) {
    eng::Log::Error("DrivingTuningPanel: could not write " + path);
    return {};
  }
  eng::Log::Info("Save settings Onclick! path=" + path);
  return path;
}

}  // namespace game
