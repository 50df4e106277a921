/*
 * Connects the on-screen controls to the stored settings and runs the tutorial blink. The panel
 * and the throttle subpanel work alike: on enable they subscribe under a key made from `this`,
 * remember the manager in `subscribed_` and apply the current value themselves. Their handlers
 * hold a raw `this`, so they have to be removed before the component dies. The control items take
 * no part in this and check their own flag every frame.
 */
#include "game/gui/ride/input_panel.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/utils.h"
#include "game/ride/ride_manager.h"

namespace game {
namespace {

/// The settings manager we subscribed to, when it is still the run's one (a services reset may
/// have replaced it).
SettingsManager* Live(SettingsManager* subscribed) {
  // The old pointer is only compared, never dereferenced, so it may belong to a manager that is
  // already gone.
  if (!subscribed || !DI::DependencyInjector::IsCached<SettingsManager>()) return nullptr;
  return DI::DependencyInjector::Resolve<SettingsManager>() == subscribed ? subscribed : nullptr;
}

}  // namespace

// --- EditableControlItem --------------------------------------------------------------------------

bool EditableControlItem::CouldStartDriftMode() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  // 20 km/h is about 5.56 m/s, and exactly that speed still gives false. The magnitude has no
  // direction, so reversing counts too.
  return car && car->velocity().magnitude() > Utils::KmPerHToMperSec(20);
}

void EditableControlItem::Update() {
  if (!isTutorialIlluminationEnabled || !mainImage) return;
  // The flag stays set here, so the blink resumes by itself once the car is fast enough.
  if (type == ControlType::HANDBRAKE && !CouldStartDriftMode()) return;
  // With the default fields alpha swings between 0.2 and 1.0 (0.6 ± 0.4), one cycle taking 2π / 2,
  // about 3.14 s of game time.
  const float a = minAlfa + alfaSinYScale * std::sin(eng::Time::time() * alfaSinXScale + alfaDeltaPhase);
  mainImage->SetColor(eng::Color(0.5f, 1, 0.5f, a));
}

void EditableControlItem::OnPointerDown(eng::PointerEventData&) {
  if (type == ControlType::HANDBRAKE && !(CouldStartDriftMode() && eng::Time::timeScale() > 0.5f)) return;
  isTutorialIlluminationEnabled = false;
}

// --- InputPanel -----------------------------------------------------------------------------------

void InputPanel::OnEnable() {
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  if (!settings) return;
  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  // Hiding the panel does not unsubscribe, so a second enable would add a second handler without
  // this Remove.
  settings->onControlsTypeChanged().Remove(key);
  settings->onControlsTypeChanged().Add(key, [this](ControlsType type) { ApplyControlsType(type); });
  subscribed_ = settings;
  ApplyControlsType(settings->controlsType());
}

void InputPanel::OnDestroy() {
  if (SettingsManager* s = Live(subscribed_)) s->onControlsTypeChanged().Remove(eng::HandlerKey::Of(1, this));
  subscribed_ = nullptr;
  BaseGUIPanel::OnDestroy();
}

void InputPanel::ApplyControlsType(ControlsType type) {
  // Hiding all layouts first means an index without a layout leaves none shown: with three
  // entries, 1 shows the second and 3 shows nothing.
  for (const auto& layout : controlsTypePanels)
    if (layout) layout->SetActive(false);
  const int index = int(type);
  if (index >= 0 && index < int(controlsTypePanels.size()) && controlsTypePanels[index])
    controlsTypePanels[index]->SetActive(true);
}

void InputPanel::IlluminateControl(EditableControlItem::ControlType type) {
  // Controls of hidden layouts are passed over, so a later change of layout does not bring the
  // blink along.
  for (EditableControlItem* item : gameObject()->GetComponentsInChildren<EditableControlItem>(false))
    if (item->type == type) item->isTutorialIlluminationEnabled = true;
}

// --- RideControlsSubpanel -------------------------------------------------------------------------

void RideControlsSubpanel::OnEnable() {
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  if (!settings) return;
  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  settings->isSmoothThrottleEnabled().onValueChangedAction().Remove(key);
  settings->isSmoothThrottleEnabled().onValueChangedAction().Add(key, [this](bool smooth) { Apply(smooth); });
  subscribed_ = settings;
  Apply(settings->isSmoothThrottleEnabled().GetValue());
}

void RideControlsSubpanel::OnDisable() {
  // Unlike InputPanel, this one unsubscribes on disable; the next OnEnable reads the value again
  // and so catches up with changes made meanwhile.
  if (SettingsManager* s = Live(subscribed_))
    s->isSmoothThrottleEnabled().onValueChangedAction().Remove(eng::HandlerKey::Of(1, this));
  subscribed_ = nullptr;
}

void RideControlsSubpanel::Apply(bool smooth) {
  if (smoothThrottleGroup) smoothThrottleGroup->SetActive(smooth);
  if (digitalThrottleGroup) digitalThrottleGroup->SetActive(!smooth);
}

}  // namespace game

KV_COMPONENT(game::InputPanel, "InputPanel");
KV_COMPONENT(game::EditableControlItem, "EditableControlItem");
KV_COMPONENT(game::RideControlsSubpanel, "RideControlsSubpanel");
