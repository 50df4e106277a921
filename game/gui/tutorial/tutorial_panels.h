#pragma once
// The tutorial's screens.
//
// TutorialDialoguePanel: the tutorial ride's dialogue. Showing it pauses the game
// (GDManager::SetPause). It shows a page's header and body by localisation key; the player moves
// on with a new touch or a left mouse press once `delayAfterShow` real seconds have passed since
// the page appeared, or at once with the back key. Moving on runs the page's continue action
// (when set), then shows the next page, or hides the screen after the last. One real second after
// hiding the game is unpaused, unless the controls-type screen or the dialogue itself is showing
// again by then.
//
// The least of the garage's tutorial screens: the welcome (its body shows
// "tutorialwelcome_kv_body", its continue button runs the callback and hides it), the battle
// rules (a close button), the restrict screen (ShowUpElement: the first TutorialGUIPointerAim
// marker with that element id, the screen hiding itself without one or when the marker's button is
// clicked; its skip button skips the tutorial) and the controls-type choice (it pauses the game
// while shown; each type's button stores that type and highlights it, the apply button closes the
// screen, which unpauses the game and reports the chosen type).
//
// The restrict screen covers everything around the highlighted control with four mask rectangles
// (top, left, right, bottom, anchored at the canvas's top left, so vertical positions are negative
// canvas units downwards) and points its arrow, anchored the same way, at the middle of the
// control's bottom edge. The masks follow the marker's rectangle as it is when ShowUpElement runs.
// Its two test buttons (developer switch only) highlight "main_play_button" and "money_shop".
//
// TutorialGUIPointerAim: the marker on a garage control the tutorial can highlight.
// Main thread only; delays are real time.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/controls_type.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/tutorial_step.h"

namespace eng {
class RectTransform;
}

namespace game {

class TutorialDialoguePanel : public BaseGUIPanel {
 public:
  TutorialDialoguePanel() { canReceiveGlobalBackButtonClick = true; }

  /// Real seconds from a page's appearance until a touch or press moves on.
  float delayAfterShow = 1.0f;
  /// Real seconds from hiding to the unpause.
  static constexpr float kUnpauseDelay = 1.0f;
  eng::Ref<TextLocalization> headerText;
  eng::Ref<TextLocalization> bodyText;

  /// Shows the page at the index (nothing for an index outside the pages).
  void SetupDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex);
  int pageIndex() const { return index_; }
  int pageCount() const { return int(pages_.size()); }

  /// Runs the page's action, then the next page or the hide.
  void Continue();

  void Show() override;
  void Hide() override;
  void OnGlobalBackButtonClick() override { Continue(); }
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("headerText", &TutorialDialoguePanel::headerText);
    v("bodyText", &TutorialDialoguePanel::bodyText);
  }

 private:
  void ShowPage();

  std::vector<TutorialRideStepDialogue> pages_;
  int index_ = -1;
  double pageShownAt_ = 0;
};

class TutorialWelcomePanel : public BaseGUIPanel {
 public:
  static constexpr const char* kBodyKey = "tutorialwelcome_kv_body";
  eng::Ref<TextLocalization> bodyText;
  std::function<void()> continueButtonCallback;
  /// The body shows kBodyKey.
  void OnEnable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("bodyText", &TutorialWelcomePanel::bodyText);
  }
  /// Runs the callback (logged if it throws) and hides the screen.
  void OnContinueButtonClick();
};

class TutorialBattleRulesPanel : public BaseGUIPanel {
 public:
  void OnCloseButtonClick() { Hide(); }
};

class SelectControlsTypePanel : public BaseGUIPanel {
 public:
  /// One type's button: its highlighted and plain looks.
  struct ControlsTypeGUIHolder {
    eng::Ref<eng::GameObject> activeGO;
    eng::Ref<eng::GameObject> inactiveGO;
    ControlsType controlsType = ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS;
  };
  std::vector<ControlsTypeGUIHolder> controlsTypes;

  void OnControlType1ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS); }
  void OnControlType2ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS); }
  void OnControlType3ButtonClick() { SetControlType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS); }
  void OnApplyButtonClick() { Hide(); }
  /// Stores the type (the ride's controls follow it at once) and highlights its button.
  void SetControlType(ControlsType type);
  /// The type's button highlighted, the others plain.
  void UpdateControlsTypesVisual(ControlsType type);

  /// Pauses the game, highlights the stored type, sends "SelectControlsTypePanelShowed".
  void Show() override;
  /// Unpauses the game and reports the chosen type ("TutorialControlsTypeSelected"), once per show.
  void OnDisable() override;

 private:
  bool shown_ = false;
};

/// Marks a garage control the tutorial can highlight.
class TutorialGUIPointerAim : public eng::Component {
 public:
  /// The id the tutorial asks for ("main_play_button", ...).
  std::string elementID;
  /// The rectangle to highlight; the marker's own when not set.
  eng::Ref<eng::RectTransform> targetTransform;
  /// Its click ends the highlight.
  eng::Ref<eng::Button> targetButton;

  void OnEnable() override;
  /// The target's rectangle in screen pixels (origin bottom left).
  eng::Rect GetSreenRect() const;
  /// The same rectangle measured from the screen's top left (y grows downwards).
  eng::Rect GetSreenRectFromTop() const;

  template <class V>
  static void Fields(V& v) {
    v("elementID", &TutorialGUIPointerAim::elementID);
    v("targetTransform", &TutorialGUIPointerAim::targetTransform);
    v("targetButton", &TutorialGUIPointerAim::targetButton);
  }
};

class TutorialRestrictPanel : public BaseGUIPanel {
 public:
  TutorialRestrictPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::RectTransform> topRestrictRect;
  eng::Ref<eng::RectTransform> leftRestrictRect;
  eng::Ref<eng::RectTransform> rightRestrictRect;
  eng::Ref<eng::RectTransform> bottomRestrictRect;
  eng::Ref<eng::RectTransform> arrowRect;
  /// The developer test buttons' group, shown only with the developer switch on.
  eng::Ref<eng::GameObject> testButtons;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("topRestrictRect", &TutorialRestrictPanel::topRestrictRect);
    v("leftRestrictRect", &TutorialRestrictPanel::leftRestrictRect);
    v("rightRestrictRect", &TutorialRestrictPanel::rightRestrictRect);
    v("bottomRestrictRect", &TutorialRestrictPanel::bottomRestrictRect);
    v("arrowRect", &TutorialRestrictPanel::arrowRect);
    v("testButtons", &TutorialRestrictPanel::testButtons);
  }

  /// The element shown up now; empty when none.
  const std::string& shownElement() const { return shownElement_; }
  /// The marker's screen rectangle of the element shown up, in pixels from the screen's top left.
  eng::Rect shownRect() const { return shownRect_; }

  /// Highlights the control of the first marker with that id (logs "SetupRestrictions rect=" and
  /// the rectangle); none: hides the screen.
  void ShowUpElement(const std::string& elementId);
  /// Places the masks and the arrow around `screenRect` (pixels from the screen's top left).
  void SetupRestrictions(const eng::Rect& screenRect);
  /// Skips the tutorial (TutorialManager::SkipTutorial) and hides the screen.
  void OnSkipButtonClick();
  void OnSkipTutorialButtonClick() { OnSkipButtonClick(); }
  /// Developer tests: log "test1" / "test2" and highlight "main_play_button" / "money_shop".
  void OnTest1ButtonClick();
  void OnTest2ButtonClick();
  void Show() override;
  /// Asks "dialogs_wanna_skip_tutorial" first.
  void OnGlobalBackButtonClick() override;
  void Hide() override;

 private:
  void OnTargetClicked();
  std::string shownElement_;
  eng::Rect shownRect_;
  eng::Ref<eng::Button> target_;
};

}  // namespace game
