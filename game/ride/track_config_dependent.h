#pragma once
// Track-scene objects that set themselves up from the loaded track configuration.
//
// `TrackConfigDependentBase`: once per object, when first enabled, `OnTrackIsLoadedInternal` runs
// at once when the ride's track is already loaded, else at the ride manager's next
// `onTrackLoaded` (the handler removes itself when it runs). Without a ride manager it waits for
// the event.
//
// `TrackConfigDependentArrows`: a set of direction arrows; once the track is loaded it is active
// exactly when its `directionToEnable` is the configuration's `ArrowsParamHolder` direction (the
// first holder among the configuration's `customHolder` and its children). Without a custom holder
// or an ArrowsParamHolder it is left as it is. One track scene so carries the arrows of both
// driving directions, and the chosen configuration shows the right set.
//
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/enum_table.h"

namespace game {

class ArrowsParamHolder : public eng::Component {
 public:
  enum class TrackArrowsDirection { Forward = 0, Back = 1 };
  KV_ENUM_IN_CLASS(TrackArrowsDirection, Forward, Back)

  TrackArrowsDirection trackArrowsDirection = TrackArrowsDirection::Forward;

  template <class V>
  static void Fields(V& v) {
    v("trackArrowsDirection", &ArrowsParamHolder::trackArrowsDirection);
  }
};

class TrackConfigDependentBase : public eng::Component {
 public:
  bool initialized() const { return initialized_; }

  void OnEnable() override;
  void OnDestroy() override;

 protected:
  virtual void OnTrackIsLoadedInternal() {}

 private:
  void OnTrackIsLoaded();
  bool initialized_ = false;
};

class TrackConfigDependentArrows : public TrackConfigDependentBase {
 public:
  ArrowsParamHolder::TrackArrowsDirection directionToEnable = ArrowsParamHolder::TrackArrowsDirection::Forward;

  template <class V>
  static void Fields(V& v) {
    v("directionToEnable", &TrackConfigDependentArrows::directionToEnable);
  }

 protected:
  void OnTrackIsLoadedInternal() override;
};

}  // namespace game
