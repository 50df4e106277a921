#include "game/gui/tutorial/tutorial_panels.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/analytics/analytics_helper.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/physics/extensions.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"

namespace game {
namespace {

// Does nothing when no game director is registered.
void SetPause(bool pause) {
  if (GDManager* gd = DI::DependencyInjector::Resolve<GDManager>()) gd->SetPause(pause);
}

// Matches the exact dynamic type, so a derived panel does not count, and the object must be active
// together with all its parents.
bool IsPanelActive(const std::type_info& type) {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) return false;
  for (BaseGUIPanel* p : gui->panelsInstances())
    if (typeid(*p) == type && p->gameObject()->activeInHierarchy()) return true;
  return false;
}

// Only the frame in which a press or touch begins counts, so a finger held down cannot run through
// several pages.
bool NewTouchOrPress() {
  if (eng::Input::GetMouseButtonDown(0)) return true;
  const auto& touches = eng::Input::touches();
  return std::any_of(touches.begin(), touches.end(), [](const eng::Touch& t) { return t.phase == eng::TouchPhase::Began; });
}

}  // namespace

// ---- dialogue ------------------------------------------------------------------------------

void TutorialDialoguePanel::Show() {
  BaseGUIPanel::Show();
  SetPause(true);
}

void TutorialDialoguePanel::Hide() {
  BaseGUIPanel::Hide();
  // The lambda captures nothing, so it stays valid if the panel is gone by then. Example: hidden
  // at 10.0 s and shown again at 10.4 s, the callback at 11.0 s finds the dialogue active and
  // leaves the pause; the next Hide schedules its own.
  TimeHelper::AddCallback(kUnpauseDelay, [] {
    // A dialogue shown again meanwhile keeps the pause, as does the controls-type screen.
    if (IsPanelActive(typeid(SelectControlsTypePanel)) || IsPanelActive(typeid(TutorialDialoguePanel))) return;
    SetPause(false);
  });
}

void TutorialDialoguePanel::SetupDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) {
  // Checked before anything is stored, so a refused call keeps the earlier pages. With three pages
  // 0 to 2 pass; an empty list refuses every index.
  if (startIndex < 0 || startIndex >= int(pages.size())) {
    eng::Log::Error("TutorialDialoguePanel: no page " + std::to_string(startIndex));
    return;
  }
  pages_ = pages;
  index_ = startIndex;
  ShowPage();
}

// The caller must have made sure that index_ lies within pages_. Taking the time here restarts the
// delay for every page.
void TutorialDialoguePanel::ShowPage() {
  const TutorialRideStepDialogue& page = pages_[std::size_t(index_)];
  if (TextLocalization* t = headerText.get()) t->SetKey(page.header);
  if (TextLocalization* t = bodyText.get()) t->SetKey(page.body);
  pageShownAt_ = eng::Time::realtimeSinceStartupAsDouble();
}

void TutorialDialoguePanel::Continue() {
  // With no page set, as after the last one, a back key press only hides the screen.
  if (index_ < 0 || index_ >= int(pages_.size())) {
    Hide();
    return;
  }
  // Copied, because an action that led to SetupDialogue would replace pages_ while a reference
  // into it was still in use.
  const TutorialStepAction action = pages_[std::size_t(index_)].continueButtonAction;
  action.Execute();
  if (index_ + 1 < int(pages_.size())) {
    ++index_;
    ShowPage();
  } else {
    // Cleared before hiding, so Update returns early from now on. With two pages the first call
    // moves index_ from 0 to 1, and the second finds 2 < 2 false and ends here.
    index_ = -1;
    pages_.clear();
    Hide();
  }
}

void TutorialDialoguePanel::Update() {
  if (index_ < 0) return;
  // A press during the delay is dropped, not kept for later: for a page shown at 5.0 s with a
  // delay of 1, a press at 5.6 s does nothing and one at 6.2 s moves on.
  if (eng::Time::realtimeSinceStartupAsDouble() - pageShownAt_ < double(delayAfterShow)) return;
  if (NewTouchOrPress()) Continue();
}

// ---- garage screens ------------------------------------------------------------------------

void TutorialWelcomePanel::OnEnable() {
  BaseGUIPanel::OnEnable();
  if (TextLocalization* t = bodyText.get()) t->SetKey(kBodyKey);
}

void TutorialWelcomePanel::OnContinueButtonClick() {
  // A copy, so the callback may set a new continueButtonCallback while it runs.
  auto callback = continueButtonCallback;
  if (callback) Extensions::SafeCall(callback);
  Hide();
}

void SelectControlsTypePanel::Show() {
  // Marks that there is a pause to undo and a choice to report; OnDisable does neither without it.
  shown_ = true;
  BaseGUIPanel::Show();
  SetPause(true);
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  // Without a settings manager the arrows button is highlighted, the same default as in
  // ControlsTypeGUIHolder.
  UpdateControlsTypesVisual(settings ? settings->controlsType() : ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  AnalyticsHelper::SendCustomEvent("SelectControlsTypePanelShowed");
}

void SelectControlsTypePanel::UpdateControlsTypesVisual(ControlsType type) {
  for (const ControlsTypeGUIHolder& h : controlsTypes) {
    if (h.activeGO) h.activeGO->SetActive(h.controlsType == type);
    if (h.inactiveGO) h.inactiveGO->SetActive(h.controlsType != type);
  }
}

// The choice is stored on the tap itself, which is why the apply button only has to hide the
// screen.
void SelectControlsTypePanel::SetControlType(ControlsType type) {
  if (SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>()) settings->SetControlsType(type);
  UpdateControlsTypesVisual(type);
}

// Tied to the disabling and not to Hide, so the pause also ends when the object is switched off in
// another way. The type is read back from the settings, so leaving without a tap reports the one
// already stored.
void SelectControlsTypePanel::OnDisable() {
  if (!shown_) return;  // the template and a panel never shown report nothing
  shown_ = false;
  SetPause(false);
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  if (settings) AnalyticsHelper::SendTutorialControlsTypeSelected(std::string(eng::EnumToString(settings->controlsType())));
}

void TutorialGUIPointerAim::OnEnable() {
  // The cast gives null for a transform that is not a RectTransform, and GetSreenRect then returns
  // an empty rectangle.
  if (!targetTransform) targetTransform = dynamic_cast<eng::RectTransform*>(transform());
}

eng::Rect TutorialGUIPointerAim::GetSreenRect() const {
  eng::RectTransform* rt = targetTransform.get();
  if (!rt) return {};
  const auto corners = rt->GetWorldCorners();
  // Takes the smallest box around all corners, so a rotated or mirrored target still gets a
  // positive size. Corners from 100 to 300 in x and 50 to 90 in y give {100, 50, 200, 40}.
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const auto& c : corners) {
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

eng::Rect TutorialGUIPointerAim::GetSreenRectFromTop() const {
  eng::Rect r = GetSreenRect();
  r.y = float(eng::Screen::height()) - r.y - r.height;
  return r;
}

void TutorialRestrictPanel::Show() {
  BaseGUIPanel::Show();
  if (eng::GameObject* tests = testButtons.get()) tests->SetActive(DeveloperSwitch::enabled());
}

void TutorialRestrictPanel::ShowUpElement(const std::string& elementId) {
  TutorialGUIPointerAim* found = nullptr;
  for (TutorialGUIPointerAim* aim : eng::World::current().FindObjectsOfType<TutorialGUIPointerAim>())
    if (aim->elementID == elementId) {
      found = aim;
      break;
    }
  if (!found) {
    eng::Log::Warning("TutorialRestrictPanel: no marker " + elementId);
    Hide();
    return;
  }
  shownElement_ = elementId;
  shownRect_ = found->GetSreenRectFromTop();
  SetupRestrictions(shownRect_);
  if (eng::Button* b = target_.get()) b->onClick.RemoveListener(this, &TutorialRestrictPanel::OnTargetClicked);
  target_ = found->targetButton.get();
  if (eng::Button* b = target_.get()) b->onClick.AddListener(this, &TutorialRestrictPanel::OnTargetClicked);
}

void TutorialRestrictPanel::SetupRestrictions(const eng::Rect& r) {
  eng::Log::Info("SetupRestrictions rect=" + r.ToString());
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  const float s = gui ? gui->GetCanvasScale() : 1.0f;
  const float W = float(eng::Screen::width()), H = float(eng::Screen::height());
  const float right = r.x + r.width, bottom = r.y + r.height;
  struct Placement {
    eng::RectTransform* rect;
    eng::Vector2 position;
    eng::Vector2 size;
  };
  const Placement masks[] = {
      {topRestrictRect.get(), {0, 0}, {W / s, r.y / s}},
      {leftRestrictRect.get(), {0, -r.y / s}, {r.x / s, r.height / s}},
      {rightRestrictRect.get(), {right / s, -r.y / s}, {(W - right) / s, r.height / s}},
      {bottomRestrictRect.get(), {0, -bottom / s}, {W / s, (H - bottom) / s}},
  };
  for (const Placement& m : masks) {
    if (!m.rect) continue;
    m.rect->SetAnchoredPosition(m.position);
    m.rect->SetSizeDelta(m.size);
  }
  if (eng::RectTransform* arrow = arrowRect.get()) arrow->SetAnchoredPosition({(r.x + r.width / 2) / s, -bottom / s});
}

void TutorialRestrictPanel::OnTest1ButtonClick() {
  eng::Log::Info("test1");
  ShowUpElement(std::string(TutorialManager::kMainPlayButton));
}

void TutorialRestrictPanel::OnTest2ButtonClick() {
  eng::Log::Info("test2");
  ShowUpElement(std::string(TutorialManager::kMoneyShop));
}

// Runs from within the button's onClick, and Hide removes this listener from that same event
// during the call.
void TutorialRestrictPanel::OnTargetClicked() { Hide(); }

void TutorialRestrictPanel::Hide() {
  if (eng::Button* b = target_.get()) b->onClick.RemoveListener(this, &TutorialRestrictPanel::OnTargetClicked);
  target_ = nullptr;
  // shownRect_ keeps its last value, so it only counts while shownElement_ is not empty.
  shownElement_.clear();
  BaseGUIPanel::Hide();
}

void TutorialRestrictPanel::OnSkipButtonClick() {
  if (TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>()) tutorial->SkipTutorial();
  Hide();
}

void TutorialRestrictPanel::OnGlobalBackButtonClick() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) return;
  // The popup may outlast this panel, so the confirm handler holds a Ref and does nothing once the
  // panel is gone.
  eng::Ref<TutorialRestrictPanel> self(this);
  gui->Show<BasePopupPanel>()->ShowMessage("common_tutorial", "dialogs_wanna_skip_tutorial", "common_ok", [self] {
    if (TutorialRestrictPanel* p = self.get()) p->OnSkipButtonClick();
  }, "common_cancel", nullptr);
}

}  // namespace game

// Every component class of the tutorial panels has its line here, outside the namespace and so
// with its qualified name.
KV_COMPONENT(game::TutorialDialoguePanel, "TutorialDialoguePanel");
KV_COMPONENT(game::TutorialWelcomePanel, "TutorialWelcomePanel");
KV_COMPONENT(game::TutorialBattleRulesPanel, "TutorialBattleRulesPanel");
KV_COMPONENT(game::SelectControlsTypePanel, "SelectControlsTypePanel");
KV_COMPONENT(game::TutorialGUIPointerAim, "TutorialGUIPointerAim");
KV_COMPONENT(game::TutorialRestrictPanel, "TutorialRestrictPanel");
