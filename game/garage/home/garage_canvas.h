#pragma once
// `GarageCanvas`: the garage scene's main canvas (tagged "MAIN_CANVAS"). When it starts it brings
// up the garage home: the background, the drag catcher that turns the showroom camera, the top bar
// and the bottom bar on its home screen; it follows the membership status (the reward popup when
// the membership has just become active or the status carries a gift), fetches the legal texts
// early when the dictionary asks for it, and checks the season. It opens the battle pass when the
// last online battle was a league duel and the tutorial is not running (the battle stays the last
// one until the next, so every garage start after a league duel opens it), or else once after the
// tutorial's ride (`GarageCanvasFlags::showBattlePassPanelAfterTutorial`, cleared by either). One second of engine time later (the
// ready moment, in its own update) it hides the loading screen, raises `onGarageGUILoaded`, lets the
// run's `SpecialOfferPromoShower` (made by the first garage) decide on a promo, asks for a rewarded video
// and runs the one-shot actions queued with `AddActionOnGarageGUILoaded` (in the order added, once,
// as one safe call: an exception in one is logged and skips those after it; the queue is cleared
// either way).
//
// The canvas also owns the three camera presets of the garage's orbit camera (near, far, decals;
// nothing without an orbit camera), and switches between the scene's 3D and GUI cameras.
//
// The static side outlives the scene and is what the account controllers know of the garage
// screens (`screens()`, an `IGarageScreens`): whether the garage state is current, the garage-up
// event and queue, and the popups they ask for. The static state joins the one services reset.
// Main thread only.
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "game/gui/framework/base_canvas.h"
#include "game/progress/garage_neighbours.h"

namespace eng {
class Camera;
}

namespace game {

class DB;
class GDManager;
class GarageOrbitRotator;
class SettingsManager;
class TutorialManager;

class GarageCanvas : public BaseCanvas {
 public:
  /// Engine seconds from the start to the garage being up.
  static constexpr float kGarageGUILoadedDelay = 1.0f;

  /// Raised once per garage start when the garage screens are up.
  static eng::Event<>& onGarageGUILoaded();
  /// Queues an action for the next time the garage screens are up.
  static void AddActionOnGarageGUILoaded(std::function<void()> action);
  /// The queued one-shot actions.
  static std::size_t queuedActions();
  /// The garage screens are up: the event, then the queued actions (what the ready routine does
  /// after hiding the loading screen).
  static void RaiseGarageGUILoaded();
  /// What the controllers use of the garage screens.
  static IGarageScreens& screens();
  /// The orbit camera of the garage now up; none outside the garage.
  static GarageOrbitRotator* orbitCamera();
  /// The canvas of the garage now up; none outside the garage.
  static GarageCanvas* current();

  static void SetCameraRotatorForNearView();
  static void SetCameraRotatorForFarView(bool autoRotate);
  static void SetCameraRotatorForDecals(bool autoRotate);

  eng::Ref<eng::Camera> camera3D;
  eng::Ref<eng::Camera> cameraGUI;

  void Set3DCameraActive();
  void SetGUICameraActive();

  /// The membership status changed: the reward popup when it has just become active or carries a gift.
  void OnSubscriptionStatusChanged(bool wasActive, bool isActive);

  void Start() override;
  /// The ready moment, once its engine time has come.
  void Update() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseCanvas>(v);
    v("camera3D", &GarageCanvas::camera3D);
    v("cameraGUI", &GarageCanvas::cameraGUI);
    v("m_gdManager", &GarageCanvas::m_gdManager);
    v("m_dbManager", &GarageCanvas::m_dbManager);
    v("m_settingsManager", &GarageCanvas::m_settingsManager);
    v("m_tutorialManager", &GarageCanvas::m_tutorialManager);
  }

  static void ResetStaticState();

  /// A garage canvas object in the current world: canvas, scaler at the 1920x1080 reference
  /// following the screen's height, the "MAIN_CANVAS" tag, and this component.
  static GarageCanvas* Spawn();

 private:
  /// Hides the loading screen, raises the event, asks for a video, runs the queue.
  void GarageIsUp();
  void Subscribe(bool add);
  /// The battle pass after a league duel or the tutorial's ride (see above).
  void ShowBattlePassIfDue();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<TutorialManager> m_tutorialManager;
  /// Engine time of the ready moment; below 0 once it has passed.
  double readyAt_ = -1;
};

}  // namespace game
