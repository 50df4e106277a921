// The template of the ride's on-screen controls: three layouts (wheel, arrows, tilt), each with the
// pedals at the bottom right (smooth or digital gas, brake, rear handbrake) and its steering at the
// bottom left. Corner-anchored, so the controls keep their size and corner at 16:9 and 4:3.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/effects.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/ride/touch_controls.h"

namespace game {
namespace {

using namespace PanelLayout;
using ControlType = EditableControlItem::ControlType;

// Control passes its corner as both anchors and as the pivot, so a position is the gap between the
// layout's corner and the same corner of the box. Controls at the bottom right therefore have a
// negative x.
constexpr eng::Vector2 kBottomLeft{0, 0}, kBottomRight{1, 0};

/// The layout editor's mark of a held control, off until then.
eng::Outline* Outline(eng::GameObject* go) {
  auto* outline = go->AddComponent<eng::Outline>();
  outline->effectColor = eng::Color(1, 1, 1, 1);
  outline->effectDistance = {6, -6};
  outline->SetEnabled(false);
  return outline;
}

/// A control's box in a corner of the layout, dressed as a button of the style in `color`, with an
/// icon; marked as an editable control of `type`.
eng::GameObject* Control(eng::Transform* parent, const std::string& name, const std::string& itemId, ControlType type,
                         eng::Vector2 corner, eng::Vector2 position, eng::Vector2 size, const eng::Color& color,
                         eng::LookIcon icon) {
  eng::RectTransform* rt = Box(parent, name, corner, corner, corner, position, size);
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  GuiStyle::Dress(*image, GuiStyle::Role::Button, color);
  Icon(rt, "Icon", icon, {0, 0}, std::min(size.x, size.y) * 0.45f);
  auto* item = rt->gameObject()->AddComponent<EditableControlItem>();
  item->itemId = itemId;
  item->type = type;
  item->mainImage = image;
  item->outlineEffect = Outline(rt->gameObject());
  return rt->gameObject();
}

// Makes a control react to touches. The caller then sets on the returned zone what a press
// changes, and passes the same colour as to Control so that the resting colour matches the dressed
// button.
PointerEventsCatcher* Zone(eng::GameObject* go, const eng::Color& color) {
  auto* zone = go->AddComponent<PointerEventsCatcher>();
  zone->baseColor = color;
  zone->activeColor = GuiStyle::kControlPressed;
  return zone;
}

PointerEventsCatcher* Gas(eng::Transform* parent, const std::string& prefix, const std::string& name, bool smooth) {
  eng::GameObject* go = Control(parent, name, prefix + (smooth ? "gas_smooth" : "gas"), ControlType::THROTTLE, kBottomRight, {-50, 50}, {210, 370},
                                GuiStyle::kControlGas, eng::LookIcon::ArrowUp);
  PointerEventsCatcher* zone = Zone(go, GuiStyle::kControlGas);
  zone->changeThrottle = true;
  zone->throttle_when_pressed = 1;
  zone->isSmooth = smooth;
  if (smooth) {
    eng::RectTransform* level = Box(go->transform(), "Level", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {-24, 370});
    Fill(level->gameObject(), GuiStyle::kControlLevel)->raycastTarget = false;
    level->SetAsFirstSibling();
    zone->m_smoothIndicatorPanelRectTransform = level;
  }
  return zone;
}

/// The pedals every layout has, under one RideControlsSubpanel; their layout ids start with the
/// layout's `prefix` (each control's stored layout is its own).
void Pedals(eng::Transform* layout, const std::string& prefix) {
  eng::RectTransform* pedals = Stretch(layout, "Pedals");
  auto* sub = pedals->gameObject()->AddComponent<RideControlsSubpanel>();
  sub->smoothThrottleGroup = Gas(pedals, prefix, "GasSmooth", true)->gameObject();
  sub->digitalThrottleGroup = Gas(pedals, prefix, "GasDigital", false)->gameObject();
  PointerEventsCatcher* brake = Zone(Control(pedals, "Brake", prefix + "brake", ControlType::BRAKE, kBottomRight, {-290, 50},
                                             {200, 240}, GuiStyle::kControlBrake, eng::LookIcon::ArrowDown),
                                     GuiStyle::kControlBrake);
  brake->changeThrottle = true;
  brake->throttle_when_pressed = -1;
  PointerEventsCatcher* handbrake =
      Zone(Control(pedals, "Handbrake", prefix + "handbrake", ControlType::HANDBRAKE, kBottomRight, {-290, 320}, {200, 160},
                   GuiStyle::kControlHandbrake, eng::LookIcon::Lock),
           GuiStyle::kControlHandbrake);
  handbrake->changeRearHandbrake = true;
}

eng::RectTransform* Layout(eng::Transform* root, const std::string& name, const std::string& prefix) {
  eng::RectTransform* layout = Stretch(root, name);
  Pedals(layout, prefix);
  return layout;
}

// `steer` is the value while pressed, -1 for left and 1 for right. At x 50 and 290 the two
// buttons, 210 wide, stand 30 apart.
void SteerButton(eng::Transform* layout, const std::string& name, const std::string& itemId, float x, float steer,
                 eng::LookIcon icon) {
  PointerEventsCatcher* zone = Zone(Control(layout, name, itemId, ControlType::STEER, kBottomLeft, {x, 50}, {210, 240},
                                            GuiStyle::kControlSteer, icon),
                                    GuiStyle::kControlSteer);
  zone->changeSteer = true;
  zone->steer_when_pressed = steer;
}

void Wheel(eng::Transform* layout) {
  eng::RectTransform* box = Box(layout, "SteeringWheel", kBottomLeft, kBottomLeft, kBottomLeft, {60, 50}, {380, 380});
  auto* catcher = box->gameObject()->AddComponent<eng::Image>();
  catcher->SetColor(eng::Color(0, 0, 0, 0));  // the whole square takes the wheel's touches
  eng::RectTransform* wheel = Box(box, "Wheel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {340, 340});
  auto* image = wheel->gameObject()->AddComponent<eng::Image>();
  GuiStyle::Dress(*image, GuiStyle::Role::Button, GuiStyle::kControlSteer);
  image->raycastTarget = false;
  Icon(wheel, "Top", eng::LookIcon::ArrowUp, {0, 110}, 110);
  auto* controller = box->gameObject()->AddComponent<SteeringWheelGUIController>();
  controller->steeringWheelTransform = wheel;
  controller->imageToChange = image;
  controller->baseColor = GuiStyle::kControlSteer;
  controller->activeColor = GuiStyle::kControlPressed;
  auto* item = box->gameObject()->AddComponent<EditableControlItem>();
  item->itemId = "wheel";
  item->type = ControlType::STEER;
  item->mainImage = image;
  item->outlineEffect = Outline(wheel->gameObject());
}

}  // namespace

void RegisterInputPanelTemplate(eng::World& world) {
  RegisterRidePanel<InputPanel>(world, [&world] {
    eng::GameObject* go = world.CreateGameObject<eng::RectTransform>("InputPanel");
    static_cast<eng::RectTransform*>(go->transform())->Stretch();
    auto* panel = go->AddComponent<InputPanel>();
    eng::RectTransform* wheelLayout = Layout(go->transform(), "WheelAndPedals", "wheel_");
    Wheel(wheelLayout);
    eng::RectTransform* arrowsLayout = Layout(go->transform(), "ArrowsAndPedals", "arrows_");
    SteerButton(arrowsLayout, "SteerLeft", "steer_left", 50, -1, eng::LookIcon::ArrowLeft);
    SteerButton(arrowsLayout, "SteerRight", "steer_right", 290, 1, eng::LookIcon::ArrowRight);
    eng::RectTransform* tiltLayout = Layout(go->transform(), "TiltAndPedals", "tilt_");
    panel->controlsTypePanels = {wheelLayout->gameObject(), arrowsLayout->gameObject(), tiltLayout->gameObject()};
    go->SetActive(false);
    return go;
  });
}

}  // namespace game
