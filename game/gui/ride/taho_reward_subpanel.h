#pragma once
// `TahoRewardSubpanel`: the duel result screen's tachometer gauge that picks the video bonus's
// multiplier. The needle (`arrowIcon`, turned about the screen normal to `currentAngle` degrees)
// swings between `minAngle` and `maxAngle`, starting towards `minAngle` at the dictionary's base
// speed (degrees per second of game time) and speeding up to `adTahometrMaxSpeedCoef` times as its
// tip turns away from marker 0. The markers (`angleMarkersTransforms`, one more than the
// multipliers, ordered by growing angle from marker 0) bound the sectors; the multiplier under the
// needle is that of the last marker whose angle is not greater than the tip's. Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace eng {
class Transform;
}

namespace game {

class TahoRewardSubpanel : public eng::Component {
 public:
  eng::Ref<eng::Transform> arrowIcon;
  eng::Ref<eng::Transform> currentAngleMarker;
  std::vector<eng::Ref<eng::Transform>> angleMarkersTransforms;
  std::vector<int> angleMultiplayers{2, 3, 4};
  float minAngle = -90;  ///< degrees
  float maxAngle = 90;   ///< degrees
  bool rotateArrow = true;
  float currentAngle = 0;       ///< degrees
  float currentAngleSpeed = 0;  ///< degrees per second, signed

  void OnEnable() override;
  void Update() override;

  /// The multiplier of the sector under the needle.
  int ActualMultiplayer() const { return actualMultiplayer_; }
  /// The unsigned angle of each marker from marker 0 (degrees), taken when enabled.
  const std::vector<float>& angleMarkersAngles() const { return angleMarkersAngles_; }
  /// Turns the needle to `angle` degrees and takes the multiplier under it.
  void SetAngle(float angle);

  /// The multiplier for a tip at `arrowAngle` degrees from marker 0: that of the first marker
  /// whose angle is greater, less one (0 for the first marker), within the list; the last one
  /// when no marker's angle is greater.
  static int MultiplierAt(float arrowAngle, const std::vector<float>& markerAngles, const std::vector<int>& multipliers);

  template <class V>
  static void Fields(V& v) {
    v("arrowIcon", &TahoRewardSubpanel::arrowIcon);
    v("currentAngleMarker", &TahoRewardSubpanel::currentAngleMarker);
    v("angleMarkersTransforms", &TahoRewardSubpanel::angleMarkersTransforms);
    v("angleMultiplayers", &TahoRewardSubpanel::angleMultiplayers);
    v("minAngle", &TahoRewardSubpanel::minAngle);
    v("maxAngle", &TahoRewardSubpanel::maxAngle);
    v("rotateArrow", &TahoRewardSubpanel::rotateArrow);
  }

 private:
  void UpdateMarkerAngles();
  void UpdateActualMultiplayer();
  float AngleFromBase(const eng::Vector3& direction) const;

  eng::Vector3 baseAngleVector_;
  std::vector<float> angleMarkersAngles_;
  float currentArrowAngle_ = 0;
  int actualMultiplayer_ = 0;
  float baseSpeed_ = 100;
  float maxSpeedCoef_ = 6;
};

}  // namespace game
