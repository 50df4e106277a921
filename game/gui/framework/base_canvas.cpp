/*
 * Registers a waking root canvas with the GUI manager and fits a rect to the device's safe area.
 * In Awake the injection comes first, because the manager is read from the injected field, and
 * both component references are filled before the manager receives the canvas.
 */
#include "game/gui/framework/base_canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"

namespace game {

void BaseCanvas::Awake() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  if (!canvas) canvas = gameObject()->GetComponent<eng::Canvas>();
  if (!canvasScaler) canvasScaler = gameObject()->GetComponent<eng::CanvasScaler>();
  if (GUIManager* manager = m_guiManager.get()) manager->SetMainCanvas(this);
}

void RidingCanvas::Start() { GuiNeighbours::ads().TryLoadRewardedAds(); }

eng::RectTransform* SafeAreaFromFullScreenSetter::rectTransform() {
  // The cast gives null when the object has a plain transform; UpdateSafeArea then leaves the
  // layout alone.
  if (!_rectTransform) _rectTransform = dynamic_cast<eng::RectTransform*>(transform());
  return _rectTransform.get();
}

void SafeAreaFromFullScreenSetter::OnEnable() { UpdateSafeArea(); }

void SafeAreaFromFullScreenSetter::UpdateSafeArea() {
  eng::RectTransform* rt = rectTransform();
  if (!rt) return;
  const eng::Rect safe = eng::Screen::safeArea();
  const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
  // With a screen 2400 wide and a safe area at x 100, width 2300, the size delta is -100 and the
  // position 100 - 50 = 50.
  rt->SetSizeDelta({safe.width - w, safe.height - h});
  rt->SetAnchoredPosition({safe.x + (safe.width - w) * 0.5f, safe.y + (safe.height - h) * 0.5f});
}

}  // namespace game

KV_COMPONENT(game::BaseCanvas, "BaseCanvas");
KV_COMPONENT(game::RidingCanvas, "RidingCanvas");
KV_COMPONENT(game::MainCanvasHelper, "MainCanvasHelper");
KV_COMPONENT(game::SafeAreaFromFullScreenSetter, "SafeAreaFromFullScreenSetter");
