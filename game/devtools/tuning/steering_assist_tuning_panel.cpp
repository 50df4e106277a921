#include "game/devtools/tuning/steering_assist_tuning_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/text_format.h"
#include "engine/physics/rigidbody.h"
#include "game/core/settings_manager.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/wheel.h"
#include "game/progress/gd_manager.h"
#include "game/ride/acceleration_helper.h"
#include "game/ride/follow_spline_controller.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_manager.h"

KV_COMPONENT(game::SteeringAssistTuningPanel, "SteeringAssistTuningPanel");

namespace game {
namespace {

/// Which axle's Magic Formula record a row writes; the getter reads the rear record for Rear only.
enum class Axles { Both, Front, Rear };

struct PacejkaRow {
  const char* label;
  float WheelSettingsPacejkaCar::*field;
  Axles axles;
  float min, max;
};

using P = WheelSettingsPacejkaCar;
const PacejkaRow kPacejkaRows[] = {
    {"F_z0", &P::F_zo, Axles::Both, 2500, 4500},
    {"V_o", &P::V_o, Axles::Both, 5, 80},
    {"P_Ky1", &P::p_Ky1, Axles::Both, -15, -2},
    {"P_Ey1", &P::p_Ey1, Axles::Both, -5, 1},
    {"P_Dy1_fr", &P::p_Dy1, Axles::Front, -2, -0.9f},
    {"P_Dy1_rear", &P::p_Dy1, Axles::Rear, -2, -0.9f},
    {"P_Cy1", &P::p_Cy1, Axles::Both, 1, 2},
    {"R_By1", &P::r_By1, Axles::Both, 1, 20},
    {"R_By2", &P::r_By2, Axles::Both, 0.1f, 9},
    {"R_Cy1", &P::r_Cy1, Axles::Both, 0.3f, 1.2f},
    {"P_Dx1", &P::p_Dx1, Axles::Both, 0.8f, 2},
    {"P_\u0421x1", &P::p_Cx1, Axles::Both, 1, 2},  // the second letter is a Cyrillic Es
    {"P_Ex1", &P::p_Ex1, Axles::Both, -5, 1},
    {"R_Cx1", &P::r_Cx1, Axles::Both, 0.2f, 1.2f},
    {"R_Bx1", &P::r_Bx1, Axles::Both, 5, 20},
    {"R_Bx2", &P::r_Bx2, Axles::Both, -15, -3},
};

struct SimpleRow {
  const char* label;
  float WheelSettingsSimple::*field;
  bool stepped;
  float min, max, smallStep, bigStep;
};

using S = WheelSettingsSimple;
const SimpleRow kSimpleRows[] = {
    {"f_minDAToCombine", &S::f_minDAToCombine, false, 0, 15, 0, 0},
    {"f_minSteerToCombine", &S::f_minSteerToCombine, false, 0, 1, 0, 0},
};
/// Only with the FERZ combination.
const SimpleRow kFerzRows[] = {
    {"f_Cx1", &S::f_Cx1, false, 0.001f, 1, 0, 0},    {"f_Cy1", &S::f_Cy1, true, 0.001f, 1, 0.05f, 0.1f},
    {"f_Bx1", &S::f_Bx1, false, 0.1f, 5, 0, 0},      {"f_By1", &S::f_By1, false, 0.1f, 5, 0, 0},
    {"f_Rx1", &S::f_Rx1, false, 0.01f, 2, 0, 0},     {"f_Ry1", &S::f_Ry1, false, 0.01f, 2, 0, 0},
};

P* PacejkaOf(const eng::Ref<Wheel>& wheel) {
  Wheel* w = wheel.get();
  return w && w->settings() ? &w->settings()->pacejkaSettingsCar : nullptr;
}

}  // namespace

void SteeringAssistTuningPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void SteeringAssistTuningPanel::Awake() {
  SettingsListBasePanel::Awake();
  if (!wheelSettingsChanger) wheelSettingsChanger = std::make_shared<WheelSettingsChanger>();
}

void SteeringAssistTuningPanel::AddTiresDropDown() {
  if (!wheelSettingsChanger) wheelSettingsChanger = std::make_shared<WheelSettingsChanger>();
  eng::Dropdown* dd = tiresDD.get();
  if (!dd || !itemsParent) return;
  eng::GameObject* clone = eng::World::current().Instantiate(dd->gameObject());
  clone->SetActive(true);
  clone->transform()->SetParent(itemsParent->transform(), false);
  clone->SetActive(false);  // until the list has arrived
  tiresDDInstance = clone;
  eng::Ref<SteeringAssistTuningPanel> self(this);
  wheelSettingsChanger->UpdateTiresFromWeb([self] {
    if (SteeringAssistTuningPanel* panel = self.get()) panel->OnTiresUpdated();
  });
}

void SteeringAssistTuningPanel::OnTiresUpdated() {
  eng::GameObject* instance = tiresDDInstance.get();
  // The panel was hidden (its rows went) before the list came: nothing to fill.
  if (!instance) return;
  instance->SetActive(true);
  std::vector<std::string> options{"Select tires:"};
  for (std::string& name : wheelSettingsChanger->GetTireNames()) options.push_back(std::move(name));
  if (auto* dd = instance->GetComponent<eng::Dropdown>()) {
    dd->options = std::move(options);
    // Shown again, not applied again: the car keeps what was done to it since.
    dd->SetValueWithoutNotify(lastSelectedTires);
    dd->RefreshShownValue();
  }
  if (eng::Dropdown* dd = tiresDD.get()) dd->gameObject()->SetActive(false);
}

void SteeringAssistTuningPanel::OnTireDDChanged(int i) {
  if (i <= 0) return;
  lastSelectedTires = i;
  RideManager* ride = m_rideManager.get();
  Car* car = ride ? dynamic_cast<Car*>(ride->playerVehicleInst()) : nullptr;
  if (!car) {
    eng::Log::Error("car = null!");
    return;
  }
  if (!wheelSettingsChanger->SetTires(*car, i - 1)) return;
  for (auto& row : sliderItems)
    if (row) row->RefreshValues();
  for (auto& row : toggleItems)
    if (row) row->RefreshValues();
  for (auto& row : buttonsSliderItems)
    if (row) row->RefreshValues();
}

void SteeringAssistTuningPanel::OnSaveForWEBButtonClick() {
  eng::InputField* field = tireSettingsNameInput.get();
  const std::string name = field ? field->text() : std::string();
  if (name.empty()) {
    eng::Log::Error("Set name first!");
    return;
  }
  RideManager* ride = m_rideManager.get();
  wheelSettingsChanger->SaveCurrentTires(ride ? dynamic_cast<Car*>(ride->playerVehicleInst()) : nullptr, name);
}

void SteeringAssistTuningPanel::RescaleInertia(Car& car, float multiplier, float previous) {
  if (BodySettings* body = car.settings()) body->inertiaTensorMultiplier = multiplier;
  eng::Rigidbody* rb = car.rigidbody();
  // From no usable previous value there is no ratio: the multiplier alone is stored.
  if (!rb || !(previous > 0)) return;
  rb->SetInertiaTensor(rb->inertiaTensor() * (multiplier / previous));
}

void SteeringAssistTuningPanel::SetupItems() {
  RideManager* ride = m_rideManager.get();
  car_ = ride ? dynamic_cast<Car*>(ride->playerVehicleInst()) : nullptr;
  Car* car = car_.get();
  if (!car || !car->settings() || !car->frontWheelLeft() || !car->frontWheelLeft()->settings()) {
    eng::Log::Error("SteeringAssistTuningPanel: no player car to tune");
    return;
  }
  AddTiresDropDown();
  BodySettings* body = car->settings();
  SettingsManager* prefs = m_settingsManager.get();
  InputManager* input = m_inputManager.get();
  auto slider = [this](const std::string& label, float* field, float min, float max) {
    AddSliderItem(label, [field] { return *field; }, [field](float v, float) { *field = v; }, min, max);
  };

  AddToggleItem("opt angl Enabled", [body] { return body->steeringAssistantUseOptimalSteerAngle; },
                [body](bool v) { body->steeringAssistantUseOptimalSteerAngle = v; });
  slider("SA enable da", &body->steeringAssistantEnablingDriftAngle, 0, 30);
  slider("SA enable steer", &body->steeringAssistantEnablingSteerInput, 0, 1);
  AddSliderItem(
      "Sensivity", [prefs] { return prefs ? prefs->tiltSensivity().GetValue() : 0.0f; },
      [prefs](float v, float) {
        if (prefs) prefs->tiltSensivity().SetValue(v);
      },
      0.5f, 8);
  if (input) slider("Dead zone", &input->m_steerDeadZone, 0, 0.2f);
  slider("SA Max DA", &body->steeringAssistantMaxDriftAngle, 30, 60);

  switch (car->frontWheelLeft()->settings()->frictionModel) {
    case FrictionModel::PacejkaCar: AddPacejkaRows(); break;
    case FrictionModel::Simple: AddSimpleRows(); break;
    default: break;
  }

  EngineSettings* engine = car->engine() ? car->engine()->settings() : nullptr;
  for (int i = 0; i < 4; ++i) {
    const bool present = engine && int(engine->rpmTorquePoints.size()) > i;
    AddButtonsSliderItem(
        eng::Format("Torque[{0}]", i),
        present ? FloatGetter([engine, i] { return engine->rpmTorquePoints[std::size_t(i)].torque; }) : FloatGetter(),
        present ? FloatSetter([engine, i](float v, float) { engine->rpmTorquePoints[std::size_t(i)].torque = v; })
                : FloatSetter(),
        0, 1200, 50, 100);
  }
  if (input) slider("Accel Smooth", &input->accelerationSmoother, 0.1f, 15);
  eng::Ref<Car> self = car_;
  AddSliderItem(
      "Mass", [body] { return body->mass; },
      [self](float v, float) {
        if (Car* c = self.get()) DrivingTuningPanel::RescaleMass(*c, v);
      },
      400, 2000);
  AddSliderItem(
      "InertiaTensorCoef", [body] { return body->inertiaTensorMultiplier; },
      [self](float v, float previous) {
        if (Car* c = self.get()) RescaleInertia(*c, v, previous);
      },
      0.1f, 2);
  if (auto* follow = car->gameObject()->GetComponent<FollowSplineController>()) {
    AddToggleItem("FollowSpline", [follow] { return follow->isActive; }, [follow](bool v) { follow->isActive = v; });
    slider("FollowSplineStrength", &follow->steerToFollowSpline, 0.01f, 0.2f);
  }
  if (AccelerationHelper* helper = input ? input->accelerationHelper() : nullptr)
    AddSliderItem(
        "AccelAvgCount", [helper] { return float(helper->msCountToAverage); },
        [helper](float v, float) { helper->msCountToAverage = int(v); }, 3, 15);
}

void SteeringAssistTuningPanel::AddPacejkaRows() {
  Car* car = car_.get();
  const eng::Ref<Wheel> front(car->frontWheelLeft()), rear(car->rearWheelLeft());
  for (const PacejkaRow& row : kPacejkaRows) {
    const auto field = row.field;
    const Axles axles = row.axles;
    AddSliderItem(
        row.label,
        [front, rear, field, axles] {
          P* p = PacejkaOf(axles == Axles::Rear ? rear : front);
          return p ? p->*field : 0.0f;
        },
        [front, rear, field, axles](float v, float) {
          if (axles != Axles::Rear)
            if (P* p = PacejkaOf(front)) p->*field = v;
          if (axles != Axles::Front)
            if (P* p = PacejkaOf(rear)) p->*field = v;
        },
        row.min, row.max);
  }
}

void SteeringAssistTuningPanel::AddSimpleRows() {
  Car* car = car_.get();
  WheelSettingsSimple* front = &car->frontWheelLeft()->settings()->simpleSettings;
  WheelSettingsSimple* rear =
      car->rearWheelLeft() && car->rearWheelLeft()->settings() ? &car->rearWheelLeft()->settings()->simpleSettings : nullptr;
  auto add = [&](const SimpleRow& row) {
    const auto field = row.field;
    FloatGetter get = [front, field] { return front->*field; };
    FloatSetter set = [front, rear, field](float v, float) {
      front->*field = v;
      if (rear) rear->*field = v;
    };
    if (row.stepped) AddButtonsSliderItem(row.label, get, set, row.min, row.max, row.smallStep, row.bigStep);
    else AddSliderItem(row.label, get, set, row.min, row.max);
  };
  for (const SimpleRow& row : kSimpleRows) add(row);
  if (front->forcesCombinationType != SimpleForcesCombinationType::FERZ) return;
  for (const SimpleRow& row : kFerzRows) add(row);
  BodySettings* body = car->settings();
  AddSliderItem("CheatsMinSteerToDrift", [body] { return body->cheatsMinSteerToDriftFriction; },
                [body](float v, float) { body->cheatsMinSteerToDriftFriction = v; }, 0, 1.1f);
  AddSliderItem("CheatsMinThrottleToDrift", [body] { return body->cheatsMinThrottleToDriftFriction; },
                [body](float v, float) { body->cheatsMinThrottleToDriftFriction = v; }, 0, 1.1f);
}

}  // namespace game
