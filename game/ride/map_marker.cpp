/*
 * Ties one car's marker to whichever minimap the ride has. Start either finds the minimap at once
 * or waits for its announcement, and both paths end in OnMinimapCreated, which makes the image.
 * From then on Update hands the marker to the minimap every frame. Until an image exists the show,
 * hide and set operations do nothing, so they may be called at any time.
 */
#include "game/ride/map_marker.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

// Built on first use, so code that runs during static initialisation can reach the event in any
// order.
eng::Event<IMinimap*>& CreatedEvent() {
  static eng::Event<IMinimap*> event;
  return event;
}

}  // namespace

// The finder goes together with the handlers: until it is set again, Start takes the waiting path.
KV_JOIN_RESET("map markers", eng::ResetOrder::Game, [] {
  CreatedEvent().Clear();
  MapMarker::findMinimap = nullptr;
});

eng::Event<IMinimap*>& MapMarker::onMinimapCreated() { return CreatedEvent(); }

// The controller is held as a component reference and cast back at each use; without one the cast
// gives null and Update skips the frame.
IMinimap* MapMarker::minimap() const { return dynamic_cast<IMinimap*>(controller_.get()); }

void MapMarker::Start() {
  if (!markerSprite) eng::Log::Error(" Please, specify the marker sprite.");
  IMinimap* found = findMinimap ? findMinimap() : nullptr;
  if (found) {
    OnMinimapCreated(found);
  } else {
    // Removing the key before adding it keeps a single registration. The handler stays until
    // OnDestroy, so a later announcement moves the marker to the new minimap.
    const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
    onMinimapCreated().Remove(key);
    onMinimapCreated().Add(key, [this](IMinimap* m) { OnMinimapCreated(m); });
  }
}

void MapMarker::OnMinimapCreated(IMinimap* m) {
  if (!m) return;
  controller_ = dynamic_cast<eng::Component*>(m);
  // A repeated announcement would otherwise leave the earlier image behind.
  if (markerImage_) markerImage_->gameObject()->world()->Destroy(markerImage_->gameObject());
  eng::Image* image = m->CreateMarkerImage();
  if (!image) return;
  image->gameObject()->SetName("Marker");
  image->sprite = markerSprite;
  if (auto* rt = image->rectTransform()) {
    rt->SetLocalPosition({0, 0, 0});
    rt->SetLocalScale({1, 1, 1});
    rt->SetSizeDelta({markerSize, markerSize});
  }
  markerImage_ = image;
  // Must follow the assignment of markerImage_, through which hide works. The marker stays unseen
  // until a checkIn shows it.
  hide();
}

void MapMarker::Update() {
  if (IMinimap* m = minimap()) m->checkIn(*this, showAlways);
}

void MapMarker::OnDestroy() {
  // The handler captures this, so it has to leave the static event before the component is gone.
  onMinimapCreated().Remove(eng::HandlerKey::Of(1, this));
  if (markerImage_) markerImage_->gameObject()->world()->Destroy(markerImage_->gameObject());
}

eng::Vector3 MapMarker::getPosition() const { return transform()->position(); }
eng::Quaternion MapMarker::getRotation() const { return transform()->rotation(); }
bool MapMarker::isVisible() const { return markerImage_ && markerImage_->gameObject()->activeSelf(); }
void MapMarker::show() {
  if (markerImage_) markerImage_->gameObject()->SetActive(true);
}
void MapMarker::hide() {
  if (markerImage_) markerImage_->gameObject()->SetActive(false);
}
void MapMarker::setLocalPos(const eng::Vector3& p) {
  if (markerImage_) markerImage_->transform()->SetLocalPosition(p);
}
void MapMarker::setLocalRotation(const eng::Quaternion& r) {
  if (markerImage_) markerImage_->transform()->SetLocalRotation(r);
}
// Only the alpha comes from the argument; a changed color reaches the image at the next call.
void MapMarker::setOpacity(float opacity) {
  if (markerImage_) markerImage_->SetColor(eng::Color(color.r, color.g, color.b, opacity));
}

}  // namespace game

KV_COMPONENT(game::MapMarker, "MapMarker");
