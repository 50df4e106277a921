#include "game/gui/ride/input_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/try_catch_prefs.h"
#include "game/gui/ride/touch_controls.h"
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

float EditableControlItem::ClampAndSnapScale(float s) {
  s = std::clamp(s, kMinScale, kMaxScale);
  return std::nearbyint(s / kScaleStep) * kScaleStep;  // the default rounding: halves to even
}

eng::RectTransform* EditableControlItem::rect() const { return dynamic_cast<eng::RectTransform*>(transform()); }

void EditableControlItem::SetScale(float s) { transform()->SetLocalScale({s, s, 1}); }

void EditableControlItem::OnEnable() {
  eng::RectTransform* rt = rect();
  if (!initialized_ && rt) {
    initialPosition_ = rt->anchoredPosition();
    initialScale_ = rt->localScale();
    initialized_ = true;
  }
  if (!outlineEffect) outlineEffect = gameObject()->GetComponentInChildren<eng::Outline>(true);
  UpdateOutline();
  if (rt) rt->SetAnchoredPosition(LoadPosition());
  SetScale(LoadScale());
}

eng::Vector2 EditableControlItem::LoadPosition() const {
  if (TryCatchPrefs::HasKey(GetPosXPrefsKey()) && TryCatchPrefs::HasKey(GetPosYPrefsKey()))
    return {TryCatchPrefs::GetFloat(GetPosXPrefsKey(), 0), TryCatchPrefs::GetFloat(GetPosYPrefsKey(), 0)};
  eng::RectTransform* rt = rect();
  return rt ? rt->anchoredPosition() : eng::Vector2{};
}

float EditableControlItem::LoadScale() const {
  if (TryCatchPrefs::HasKey(GetScalePrefsKey())) return TryCatchPrefs::GetFloat(GetScalePrefsKey(), 0);
  return transform()->localScale().x;
}

void EditableControlItem::SavePosition() {
  eng::RectTransform* rt = rect();
  if (!rt) return;
  TryCatchPrefs::SetFloat(GetPosXPrefsKey(), rt->anchoredPosition().x);
  TryCatchPrefs::SetFloat(GetPosYPrefsKey(), rt->anchoredPosition().y);
  TryCatchPrefs::SetFloat(GetScalePrefsKey(), rt->localScale().x);
}

void EditableControlItem::ResetPosition() {
  if (eng::RectTransform* rt = rect()) rt->SetAnchoredPosition(initialPosition_);
  transform()->SetLocalScale(initialScale_);
}

void EditableControlItem::UpdateOutline() {
  if (eng::Outline* outline = outlineEffect.get()) outline->SetEnabled(activePointers_ > 0);
}

void EditableControlItem::OnPointerUp(eng::PointerEventData&) {
  if (!isEditModeActive) return;
  activePointers_ = std::max(0, activePointers_ - 1);
  UpdateOutline();
}

void EditableControlItem::OnDrag(eng::PointerEventData& e) {
  if (!isEditModeActive) return;
  eng::RectTransform* rt = rect();
  if (!rt) return;
  // The box is placed by its anchored position: a move in pixels is a move in the parent's units.
  const eng::Vector2 before = rt->anchoredPosition();
  const eng::Vector3 from = rt->position();
  const eng::Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : eng::Vector3{1, 1, 1};
  const eng::Vector2 moved{before.x + (e.position.x - from.x) / parentScale.x,
                           before.y + (e.position.y - from.y) / parentScale.y};
  rt->SetAnchoredPosition(moved);
  // The box in screen pixels from the top left; an axis that puts it outside the screen stays.
  const auto corners = rt->GetWorldCorners();
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const auto& c : corners) {
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  }
  const float W = float(eng::Screen::width()), H = float(eng::Screen::height());
  const float width = maxX - minX, height = maxY - minY, yFromTop = H - maxY;
  const bool keepX = minX < 0 || minX + width > W;
  const bool keepY = yFromTop < 0 || yFromTop + height > H;
  if (keepX || keepY) rt->SetAnchoredPosition({keepX ? before.x : moved.x, keepY ? before.y : moved.y});
}

void EditableControlItem::OnScroll(eng::PointerEventData& e) {
  if (!isEditModeActive || activePointers_ <= 0 || e.scrollDelta.y == 0) return;
  SetScale(ClampAndSnapScale(transform()->localScale().x + kScaleStep * e.scrollDelta.y));
}

void EditableControlItem::Update() {
  if (isEditModeActive && activePointers_ > 0 && eng::Input::touchCount() == 2) {
    const eng::Touch& a = eng::Input::touches()[0];
    const eng::Touch& b = eng::Input::touches()[1];
    const float current = (a.position - b.position).magnitude();
    const float previous = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
    SetScale(ClampAndSnapScale(transform()->localScale().x + kPinchScalePerPixel * (current - previous)));
  }
  if (!isTutorialIlluminationEnabled || !mainImage) return;
  if (type == ControlType::HANDBRAKE && !CouldStartDriftMode()) return;
  const float a = minAlfa + alfaSinYScale * std::sin(eng::Time::time() * alfaSinXScale + alfaDeltaPhase);
  mainImage->SetColor(eng::Color(0.5f, 1, 0.5f, a));
}

void EditableControlItem::OnPointerDown(eng::PointerEventData&) {
  if (isEditModeActive) {
    ++activePointers_;
    UpdateOutline();
  }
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

void InputPanel::SetEditableMode(bool on) {
  isEditableModeOn_ = on;
  for (EditableControlItem* item : gameObject()->GetComponentsInChildren<EditableControlItem>(false))
    item->isEditModeActive = on;
  for (PointerEventsCatcher* zone : gameObject()->GetComponentsInChildren<PointerEventsCatcher>(true)) {
    zone->SetEnabled(!on);
    if (zone->enabled()) zone->UpdateScreenRect();  // the controls may have moved
  }
  for (SteeringWheelGUIController* wheel : gameObject()->GetComponentsInChildren<SteeringWheelGUIController>(true))
    wheel->SetEnabled(!on);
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
