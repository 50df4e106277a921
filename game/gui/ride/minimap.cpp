/*
 * Keeps the player's car at the centre of the minimap by moving and turning the road image beneath
 * it, and places markers around it. Start finds the car, the map points and the child parts,
 * starts loading the track's texture and then announces the map to the markers. After that Update
 * realigns the road every frame, while checkIn shows, fades or hides one marker at a time. Both
 * work from the same player transform, road image and map points, and checkIn turns its offsets by
 * the rotation that the last realignment left on the road.
 */
#include "game/gui/ride/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/map_points_holder.h"
#include "game/ride/ride_manager.h"

namespace game {
namespace {

eng::Ref<MapCanvasController>& Cached() {
  static eng::Ref<MapCanvasController> cached;
  return cached;
}

// A plain function, so that Start can hand its address to MapMarker and markers reach the map
// through IMinimap alone.
IMinimap* FindMinimap() { return MapCanvasController::Instance(); }

// Heading in degrees about the vertical axis; on the flat map it is used as a rotation about z.
float Yaw(const eng::Quaternion& q) { return q.eulerAngles().y; }

template <class T>
T* FindChild(eng::Component& self) {
  return self.gameObject()->GetComponentInChildren<T>(true);
}

// The key is the same for every controller, so the Remove in Start also drops a handler left by an
// earlier one.
const eng::HandlerKey kVehicleKey = eng::HandlerKey::Of("MapCanvasController.OnUserVehicleCreated");

}  // namespace

KV_JOIN_RESET("minimap controller", eng::ResetOrder::Game, [] { Cached() = nullptr; });

// --- MiniMapPanel -------------------------------------------------------------------------------

void MiniMapPanel::Apply(const PanelPositionData& p) {
  // The stored data are rect transform values, so on an object with a plain transform nothing is
  // moved.
  auto* rt = dynamic_cast<eng::RectTransform*>(transform());
  if (!rt) return;
  rt->SetAnchoredPosition(p.anchoredPosition);
  rt->SetSizeDelta(p.sizeDelta);
  rt->SetAnchorMin(p.anchorMin);
  rt->SetAnchorMax(p.anchorMax);
}

void MiniMapPanel::OnRoadButtonClick() {
  // `minimized` still holds the state before the click here, so true selects the large position.
  Apply(minimized ? maximizedPosition : minimizedPosition);
  minimized = !minimized;
}

void MiniMapPanel::SetMaximized() {
  Apply(maximizedPosition);
  minimized = false;
}

void MiniMapPanel::SetMinimized() {
  Apply(minimizedPosition);
  minimized = true;
}

// --- children -----------------------------------------------------------------------------------

eng::RectTransform* InnerMap::rect() {
  if (!rect_) rect_ = dynamic_cast<eng::RectTransform*>(transform());
  return rect_.get();
}

float InnerMap::getMapRadius() {
  eng::RectTransform* rt = rect();
  if (!rt) return 0;
  // Corner 0 is the bottom left one, measured from the pivot. With a centred pivot a 200 × 160 map
  // has it at (-100, -80), which gives a radius of 80, the largest circle that fits.
  const eng::Vector3 corner = rt->GetLocalCorners()[0];
  return std::min(std::fabs(corner.x), std::fabs(corner.y));
}

eng::RectTransform* MarkerGroup::rect() {
  if (!rect_) rect_ = dynamic_cast<eng::RectTransform*>(transform());
  return rect_.get();
}

eng::RectTransform* MapArrow::rect() {
  if (!rect_) rect_ = dynamic_cast<eng::RectTransform*>(transform());
  // Nothing is cached on failure, so this is logged on every call, and `rotate` then does nothing.
  if (!rect_) eng::Log::Error("RectTransform not found. MapArrow script must by attached to an Image.");
  return rect_.get();
}

void MapArrow::rotate(float degrees) {
  if (eng::RectTransform* rt = rect()) rt->SetLocalRotation(eng::Quaternion::Euler(0, 0, degrees));
}

// --- MapCanvasController ------------------------------------------------------------------------

MapCanvasController* MapCanvasController::Instance() {
  // A cached controller is returned without a new search, so the check for duplicates runs only
  // while the slot is empty.
  if (Cached()) return Cached().get();
  eng::World* world = eng::World::currentOrNull();
  if (!world) return nullptr;
  std::vector<MapCanvasController*> all = world->FindObjectsOfType<MapCanvasController>();
  if (all.size() > 1) {
    // With several controllers none is chosen or cached, and the next call searches again.
    eng::Log::Error("You have more than one MapCanvasController in the scene.");
    return nullptr;
  }
  if (all.empty()) return nullptr;
  Cached() = all.front();
  return all.front();
}

// Distance on the ground, height ignored: 3 along x and 4 along z give 5 even if the marker is far
// above the car. Without a player it is 0.
float MapCanvasController::distanceToPlayer(const eng::Vector3& world) const {
  if (!playerTransform) return 0;
  const eng::Vector3 p = playerTransform->position();
  const float dx = world.x - p.x, dz = world.z - p.z;
  return std::sqrt(dx * dx + dz * dz);
}

void MapCanvasController::Start() {
  MapMarker::findMinimap = &FindMinimap;
  // 2. The player's car, now or when it is made.
  RideManager::onUserVehicleCreated.Remove(kVehicleKey);
  // The handler can outlive this object, so it holds a Ref and checks it before use.
  eng::Ref<MapCanvasController> self = this;
  RideManager::onUserVehicleCreated.Add(kVehicleKey, [self](BaseVehicle* car) {
    if (self && car) self->playerTransform = car->transform();
  });
  if (!playerTransform)
    if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>())
      if (BaseVehicle* car = ride->playerVehicleInst()) playerTransform = car->transform();
  // 3.
  mapPoints_ = gameObject()->world()->FindObjectOfType<MapPointsHolder>();
  // 4.
  innerMap_ = FindChild<InnerMap>(*this);
  mapArrow_ = FindChild<MapArrow>(*this);
  markerGroup_ = FindChild<MarkerGroup>(*this);
  // A missing part is reported but does not stop Start; the pointer stays null and
  // CreateMarkerImage tests the marker group before using it.
  if (!innerMap_) eng::Log::Error("InnerMap component is missing from children");
  if (!mapArrow_) eng::Log::Error("MapArrow component is missing from children");
  if (!markerGroup_) eng::Log::Error("MerkerGroup component is missing. It must be a child of InnerMap");
  // 5.
  innerMapRadius_ = innerMap_ ? innerMap_->getMapRadius() : 0;
  // 6.
  UpdateMapTexture();
  // Comes last, as a listener may use the map at once and needs the player, map points and marker
  // group found above.
  if (!MapMarker::onMinimapCreated().empty()) MapMarker::onMinimapCreated().SafeInvoke(Instance());
}

void MapCanvasController::OnDestroy() {
  RideManager::onUserVehicleCreated.Remove(kVehicleKey);
  // Clears the slot only if it holds this controller, so destroying another one leaves the active
  // map registered.
  if (Cached().get() == this) Cached() = nullptr;
}

void MapCanvasController::UpdateMapTexture() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  const TrackMeta* track = ride ? ride->track() : nullptr;
  if (!track || track->minimapTexturePath.empty() || !roadImage) return;
  // The image is transparent while loading and turns white only once a texture is there, so a load
  // without a result shows no blank square.
  roadImage->SetColor(eng::Color(0, 0, 0, 0));
  eng::Ref<MapCanvasController> self = this;
  LoaderHelper::LoadTextureToImageAsyncFromWeb(
      LoaderHelper::GetFullUrlForWebImage(track->minimapTexturePath), roadImage.get(),
      [self](const std::string&, eng::IImageTarget*) {
        // The load may finish after the minimap has been destroyed, hence the checks on both the
        // controller and its image.
        if (!self || !self->roadImage) return;
        const std::shared_ptr<eng::Texture2D>& texture = self->roadImage->texture();
        if (!texture) return;
        self->roadImage->SetColor(eng::Color::white);
        if (eng::RectTransform* rt = self->roadImage->rectTransform())
          rt->SetSizeDelta({float(texture->width()), float(texture->height())});
        // One canvas unit per texture pixel. CalcMapPosition divides both axes by this width,
        // which fits a square texture.
        self->roadCanvasSize = float(texture->width());
      });
}

void MapCanvasController::Update() {
  transform()->SetAsFirstSibling();  // drawn below the minimap's other parts
  if (playerTransform) CalcMapPosition();
}

void MapCanvasController::CalcMapPosition() {
  if (!mapPoints_ || !mapPoints_->semiCenterPoint || !playerTransform || !roadImage) return;
  eng::RectTransform* road = roadImage->rectTransform();
  if (!road) return;
  const eng::Vector3 p = playerTransform->position();
  const eng::Vector3 c = mapPoints_->semiCenterPoint->position();
  // Puts the pivot on the car's spot in the image, at two pixels per world unit from the centre
  // point. With a canvas size of 1000, a car 100 units along x from the centre gives 100 * 2 /
  // 1000 + 0.5 = 0.7.
  road->SetPivot({(p.x - c.x) * 2 / roadCanvasSize + 0.5f, (p.z - c.z) * 2 / roadCanvasSize + 0.5f});
  // With the pivot on the car, placing it at the parent's origin centres the car, and the rotation
  // below then turns the road about that point.
  road->SetLocalPosition({0, 0, 0});
  // Turns the map so that the driving direction points up: at a yaw of 90 the car heads along +x,
  // and a turn of 90 about z brings the map's +x to the top.
  road->SetRotation(eng::Quaternion::Euler(0, 0, Yaw(playerTransform->rotation())));
}

eng::Image* MapCanvasController::CreateMarkerImage() {
  if (!markerTemplate || !markerGroup_ || !markerGroup_->rect()) return nullptr;
  eng::GameObject* go = gameObject()->world()->Instantiate(markerTemplate.get(), markerGroup_->rect(), false);
  // Activated explicitly, so the template itself can stay inactive in the scene.
  go->SetActive(true);
  return go->GetComponent<eng::Image>();
}

void MapCanvasController::checkIn(MapMarker& marker, bool showAnyWay) {
  // 1.
  if (!playerTransform) return;
  // 2.
  if (!marker.isActive) {
    if (marker.isVisible()) marker.hide();
    return;
  }
  // 3.
  const eng::Vector3 m = marker.getPosition();
  const float d = distanceToPlayer(m);
  // Used for markers within the radar distance, for those forced by `showAnyWay`, and beyond that
  // distance when `useOpacity` is off.
  float opacity = 0.7f;
  const float near = radarDistance * scale;
  const float far = maxRadarDistance * scale;
  // 4.
  if (!showAnyWay && d > near) {
    // Between `near` and `far` a marker survives only if `hideOutOfRadius` is off; beyond `far` it
    // is hidden either way.
    if (hideOutOfRadius || d > far) {
      if (marker.isVisible()) marker.hide();
      return;
    }
    if (useOpacity) {
      // Keeps the division below from a zero or negative range; the marker is then left as it was.
      if (far - near <= 0) {
        eng::Log::Error("Max radar distance should be bigger than radar distance");
        return;
      }
      // Fades linearly over the outer ring: with near 100 and far 200, a distance of 150 gives
      // 0.5, and 200 gives 0, which is raised to `minimalOpacity`.
      opacity = std::max(minimalOpacity, 1 - (d - near) / (far - near));
    }
  }
  // 5.
  if (!marker.isVisible()) marker.show();
  // 6.
  const eng::Vector3 p = playerTransform->position();
  float w = 1;
  if (mapPoints_ && mapPoints_->rightTopPoint && mapPoints_->leftBottomPoint)
    w = mapPoints_->rightTopPoint->position().x - mapPoints_->leftBottomPoint->position().x;
  eng::RectTransform* road = roadImage ? roadImage->rectTransform() : nullptr;
  const float W = road ? road->rect().width : 0;
  // Scales world units to canvas units: with w = 500 and a road 1000 wide, a marker 50 units away
  // along x lands 100 from the centre. Both axes use the same ratio, so directions are kept, and a
  // zero width puts the marker at the centre.
  const eng::Vector3 offset(w != 0 ? (m.x - p.x) / w * W : 0, w != 0 ? (m.z - p.z) / w * W : 0, 0);
  // The offset gets the road's own rotation, so the marker stays on its spot of the map while the
  // map turns with the car.
  const eng::Vector3 turned = road ? road->rotation() * offset : offset;
  marker.setLocalPos({turned.x, turned.y, 0});
  // 7.
  marker.setLocalRotation(eng::Quaternion::Euler(0, 0, Yaw(playerTransform->rotation()) - Yaw(marker.getRotation())));
  // 8.
  marker.setOpacity(opacity);
}

}  // namespace game

KV_COMPONENT(game::MiniMapPanel, "MiniMapPanel");
KV_COMPONENT(game::MapCanvasController, "MapCanvasController");
KV_COMPONENT(game::InnerMap, "InnerMap");
KV_COMPONENT(game::MarkerGroup, "MarkerGroup");
KV_COMPONENT(game::MapArrow, "MapArrow");
