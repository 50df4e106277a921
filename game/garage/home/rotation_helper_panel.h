#pragma once
// Small panels of the garage home:
//   `MainBackgroundPanel`  the art behind the garage's centre screens: the main back, the battle
//                          queue's back, or none (the 3D showroom shows through);
//   `RotationHelperPanel`  a full-screen catcher of pointer drags and clicks behind the garage
//                          screens: a drag on it turns the showroom camera (its static `isDrag`,
//                          read by the orbit camera every frame), a click on it asks the bottom bar
//                          whether the car was tapped, unless a drag is in progress or ended less
//                          than 0.3 s of real time ago;
//   `FriendsPanel`         a centre panel without behaviour of its own.
// Main thread only.
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_data.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
}

namespace game {

class GUIManager;

class MainBackgroundPanel : public BaseGUIPanel {
 public:
  enum class BackState : int { NONE = 0, MAIN = 1, BATTLE_QUEUE = 2 };

  eng::Ref<eng::GameObject> mainBackGO;
  eng::Ref<eng::GameObject> battleQueueBackGO;
  BackState currentState = BackState::NONE;

  /// The base show, then the MAIN back.
  void Show() override;
  void SetState(BackState state);
  /// `SetState` on the registered background panel; nothing without the registry or the panel.
  static void SetStateStatic(BackState state);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("mainBackGO", &MainBackgroundPanel::mainBackGO);
    v("battleQueueBackGO", &MainBackgroundPanel::battleQueueBackGO);
  }
};

class RotationHelperPanel : public BaseGUIPanel,
                            public eng::IBeginDragHandler,
                            public eng::IDragHandler,
                            public eng::IEndDragHandler,
                            public eng::IPointerClickHandler {
 public:
  /// Real seconds after a drag's end during which clicks are ignored.
  static constexpr float kClickAfterDragDelay = 0.3f;

  /// A drag that began on the catcher is in progress.
  static inline bool isDrag = false;
  /// The latest drag delta, pixels (zero when a drag begins and ends).
  static inline eng::Vector2 mouseDelta{0, 0};
  /// Real time of the last drag's end, s.
  float dragFinishedTime = -1.0f;

  void OnBeginDrag(eng::PointerEventData& eventData) override;
  void OnDrag(eng::PointerEventData& eventData) override;
  void OnEndDrag(eng::PointerEventData& eventData) override;
  void OnPointerClick(eng::PointerEventData& eventData) override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_guiManager", &RotationHelperPanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<GUIManager> m_guiManager;
};

class FriendsPanel : public BaseGUIPanel {};

}  // namespace game
