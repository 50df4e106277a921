#pragma once
// A car's marker on the minimap: the component on each opponent car's marker object (the template
// "Prefabs/MotoParts/common_MapMarker", placed under the car by the game car component), drawn in
// `color`. Once the ride's minimap exists (IMinimap, the minimap's controller; found through
// `findMinimap`, or announced by `onMinimapCreated`) the marker makes its image under the minimap's
// marker group ("Marker", `markerSize` square, hidden) and every frame asks the minimap to place it
// (checkIn, `showAlways` to show it whatever the distance). Destroyed, it destroys its image.
// A marker without a sprite logs " Please, specify the marker sprite." Main thread only.
//
// Scene text: component "MapMarker" with the field "color".
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ui/image.h"

namespace eng {
class Image;
class RectTransform;
struct Sprite;
}  // namespace eng

namespace game {

class MapMarker;

/// What a marker needs of the minimap it is drawn on (the minimap's controller is one).
class IMinimap {
 public:
  virtual ~IMinimap() = default;
  /// A new, active marker image under the minimap's marker group; null without a group.
  virtual eng::Image* CreateMarkerImage() = 0;
  /// Places, turns, fades or hides the marker.
  virtual void checkIn(MapMarker& marker, bool showAnyWay) = 0;
};

class MapMarker : public eng::Component {
 public:
  /// The ride's minimap (none when it has none); set by the minimap's controller.
  static inline IMinimap* (*findMinimap)() = nullptr;
  /// Raised by the minimap's controller when it has started.
  static eng::Event<IMinimap*>& onMinimapCreated();

  std::shared_ptr<eng::Sprite> markerSprite;
  /// Width and height of the marker image, minimap units.
  float markerSize = 6.5f;
  /// The marker's colour on the minimap (opaque white unless the car component sets it).
  eng::Color color = eng::Color::white;
  /// The marker may show.
  bool isActive = true;
  /// Show regardless of distance.
  bool showAlways = false;

  template <class V>
  static void Fields(V& v) {
    v("color", &MapMarker::color);
    v("markerSize", &MapMarker::markerSize);
    v("isActive", &MapMarker::isActive);
    v("showAlways", &MapMarker::showAlways);
  }

  eng::Image* MarkerImage() const { return markerImage_.get(); }
  eng::Vector3 getPosition() const;
  eng::Quaternion getRotation() const;
  /// The marker image's object is active.
  bool isVisible() const;
  void show();
  void hide();
  void setLocalPos(const eng::Vector3& position);
  void setLocalRotation(const eng::Quaternion& rotation);
  /// The image colour = (color r, g, b, opacity).
  void setOpacity(float opacity);

  /// Makes the marker's image on that minimap.
  void OnMinimapCreated(IMinimap* minimap);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  eng::Ref<eng::Image> markerImage_;
  eng::Ref<eng::Component> controller_;
  IMinimap* minimap() const;
};

}  // namespace game
