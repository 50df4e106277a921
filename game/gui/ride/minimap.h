#pragma once
// The ride's minimap: the track picture around the player's car, turned so that the car's heading
// points up, with a marker for every other car.
//
// MiniMapPanel toggles between its small and large placement (the map tapped, or the input button
// "Minimap" through the ride's screens). MapCanvasController (one per scene) loads the track's
// minimap picture (`minimapTexturePath`, a web image under the dictionary's image address; the road
// image stays transparent until it has loaded) and every frame pivots the road image on the car's
// point of the picture (2 picture pixels per world unit around the map points' `semiCenterPoint`)
// and turns it by the car's yaw; the arrow of the car stays fixed at the centre. A marker
// (MapMarker) is hidden beyond `radarDistance` × `scale` (or faded down to `minimalOpacity` up to
// `maxRadarDistance` × `scale` with `hideOutOfRadius` off), placed at its offset from the car
// scaled by the road image's width over the map points' x distance and turned with the map, and
// turned by the difference of the two cars' yaws. Distances are horizontal (x and z); opacity 0.7
// inside the radar distance.
//
// Failure handling: missing children and fading distances that leave no band between them are logged
// as errors (the marker keeps its last state); a track without a picture shows no road image;
// nothing moves before the player's car exists. Main thread only; world units are metres.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/ride/map_marker.h"
#include "game/ride/map_points_holder.h"

namespace eng {
class GameObject;
class Image;
class RawImage;
class RectTransform;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class MapPointsHolder;

class MiniMapPanel : public BaseGUIPanel {
 public:
  struct PanelPositionData {
    eng::Vector2 anchoredPosition, sizeDelta, anchorMin, anchorMax;
  };

  MiniMapPanel() { selectDefaultOnShow = false; }

  bool minimized = true;
  PanelPositionData minimizedPosition;
  PanelPositionData maximizedPosition;

  /// The map tapped: the other placement.
  void OnRoadButtonClick();
  void SetMaximized();
  void SetMinimized();

 private:
  void Apply(const PanelPositionData& placement);
};

/// The round area the map shows through.
class InnerMap : public eng::Component {
 public:
  eng::RectTransform* rect();
  /// min(|x|, |y|) of the rect's first local corner.
  float getMapRadius();

 private:
  eng::Ref<eng::RectTransform> rect_;
};

/// The parent of the marker images.
class MarkerGroup : public eng::Component {
 public:
  eng::RectTransform* rect();

 private:
  eng::Ref<eng::RectTransform> rect_;
};

/// The player's car's arrow at the centre.
class MapArrow : public eng::Component {
 public:
  /// Logs "RectTransform not found. MapArrow script must by attached to an Image." without one.
  eng::RectTransform* rect();
  void rotate(float degrees);

 private:
  eng::Ref<eng::RectTransform> rect_;
};

class MapCanvasController : public eng::Component, public IMinimap {
 public:
  eng::Ref<eng::Transform> playerTransform;
  float radarDistance = 10;
  float maxRadarDistance = 10;
  bool hideOutOfRadius = true;
  bool useOpacity = true;
  float scale = 1;
  float minimalOpacity = 0.3f;
  bool rotateMap = false;
  /// The image showing the track picture.
  eng::Ref<eng::RawImage> roadImage;
  /// Template of a marker image (an inactive image under the controller).
  eng::Ref<eng::GameObject> markerTemplate;
  /// Width of the track picture, pixels.
  float roadCanvasSize = 1024;

  template <class V>
  static void Fields(V& v) {
    using M = MapCanvasController;
    v("radarDistance", &M::radarDistance);
    v("maxRadarDistance", &M::maxRadarDistance);
    v("hideOutOfRadius", &M::hideOutOfRadius);
    v("useOpacity", &M::useOpacity);
    v("scale", &M::scale);
    v("minimalOpacity", &M::minimalOpacity);
    v("roadImage", &M::roadImage);
    v("markerTemplate", &M::markerTemplate);
  }

  /// The scene's one controller: the cached one, else looked up (none, or logged with several).
  static MapCanvasController* Instance();

  void SetPlayerTransform(eng::Transform* player) { playerTransform = player; }
  InnerMap* InnerMapComponent() const { return innerMap_.get(); }
  MarkerGroup* markerGroup() const { return markerGroup_.get(); }
  float innerMapRadius() const { return innerMapRadius_; }
  MapPointsHolder* mapPoints() const { return mapPoints_.get(); }
  /// Horizontal (x, z) distance from the player's car.
  float distanceToPlayer(const eng::Vector3& world) const;

  eng::Image* CreateMarkerImage() override;
  void checkIn(MapMarker& marker, bool showAnyWay) override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateMapTexture();
  void CalcMapPosition();

  eng::Ref<InnerMap> innerMap_;
  eng::Ref<MapArrow> mapArrow_;
  eng::Ref<MarkerGroup> markerGroup_;
  eng::Ref<MapPointsHolder> mapPoints_;
  float innerMapRadius_ = 0;
};

}  // namespace game
