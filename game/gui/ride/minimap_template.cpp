// The template of the ride's minimap: a square map at the top left under the points (large in the
// middle of the screen when tapped or on "Minimap"), the track picture masked by the inner map,
// the opponents' markers above it and the player's arrow fixed at the centre.
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/gui/ride/minimap.h"
#include "game/gui/ride/ride_panel_templates.h"

namespace game {

void RegisterMiniMapPanelTemplate(eng::World& world) {
  using namespace PanelLayout;
  RegisterRidePanel<MiniMapPanel>(world, [&world] {
    eng::GameObject* go = world.CreateGameObject<eng::RectTransform>("MiniMapPanel");
    auto* rt = static_cast<eng::RectTransform*>(go->transform());
    auto* panel = go->AddComponent<MiniMapPanel>();
    panel->minimizedPosition = {{40, -370}, {300, 300}, {0, 1}, {0, 1}};
    panel->maximizedPosition = {{-380, 380}, {760, 760}, {.5f, .5f}, {.5f, .5f}};
    rt->SetPivot({0, 1});
    rt->SetAnchors(panel->minimizedPosition.anchorMin, panel->minimizedPosition.anchorMax);
    rt->SetAnchoredPosition(panel->minimizedPosition.anchoredPosition);
    rt->SetSizeDelta(panel->minimizedPosition.sizeDelta);

    eng::RectTransform* canvas = Stretch(go->transform(), "MapCanvas");
    auto* controller = canvas->gameObject()->AddComponent<MapCanvasController>();
    eng::RectTransform* inner = Stretch(canvas, "InnerMap", {8, 8});
    inner->gameObject()->AddComponent<eng::Image>()->SetColor(GuiStyle::kHudBack);
    inner->gameObject()->AddComponent<eng::RectMask>();
    inner->gameObject()->AddComponent<InnerMap>();
    eng::RectTransform* road = Box(inner, "RoadImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1024, 1024});
    auto* roadImage = road->gameObject()->AddComponent<eng::RawImage>();
    roadImage->raycastTarget = false;
    controller->roadImage = roadImage;
    Stretch(inner, "MarkerGroup")->gameObject()->AddComponent<MarkerGroup>();
    eng::Image* arrow = Icon(canvas, "MapArrow", eng::LookIcon::ArrowUp, {0, 0}, 34);
    arrow->gameObject()->AddComponent<MapArrow>();
    eng::RectTransform* marker = Box(canvas, "MarkerTemplate", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {7, 7});
    marker->gameObject()->AddComponent<eng::Image>()->raycastTarget = false;
    marker->gameObject()->SetActive(false);
    controller->markerTemplate = marker->gameObject();

    // The whole map is the button that toggles its size.
    eng::RectTransform* frame = Stretch(go->transform(), "RoadButton");
    auto* frameImage = frame->gameObject()->AddComponent<eng::Image>();
    frameImage->SetColor(eng::Color(0, 0, 0, 0));
    auto* button = frame->gameObject()->AddComponent<eng::Button>();
    button->onClick.AddPersistentListener(panel, "OnRoadButtonClick", &MiniMapPanel::OnRoadButtonClick);
    go->SetActive(false);
    return go;
  });
}

}  // namespace game
