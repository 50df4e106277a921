#include "game/gui/tutorial/gui_tutorial_screens.h"

#include "game/gui/ridechoice/battle_queue_panel.h"

#include <stdexcept>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/dependency_injector.h"
#include "game/core/panel_names.h"
#include "game/core/type_name.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

using namespace PanelLayout;

// The garage screens the tutorial reacts to, by their type names.
struct ShownPanelRow {
  // Compared with the simple name of the panel's dynamic type, so it must be spelled exactly like
  // the class; a class derived from it has another name and does not match.
  std::string_view typeName;
  GlobalTutorialEvents event;
};
// The one table behind both the name declaration below and the lookup in OnPanelShown, so a new
// row takes effect in both. Names must stay unique, because the lookup does not stop at the first
// match and would raise an event for each.
constexpr ShownPanelRow kShownPanels[] = {
    {"BattleQueuePanel", GlobalTutorialEvents::BATTLE_QUEUE_PANEL_SHOW},
    {"SelectRideModePanel", GlobalTutorialEvents::SELECT_RIDE_MODE_PANEL_SHOW},
    {"SelectLeaguePanel", GlobalTutorialEvents::SELECT_LEAGUE_PANEL_SHOW},
    {"ChestInfoPanel", GlobalTutorialEvents::CHEST_INFO_PANEL_SHOW},
};
// The int exists only so that the lambda runs during static initialisation and declares every name
// of the table; nothing reads its value.
[[maybe_unused]] const int kShownPanelsDeclared = [] {
  for (const ShownPanelRow& row : kShownPanels) PanelNames::Declare("GuiTutorialScreens.OnPanelShown", {row.typeName});
  return int(std::size(kShownPanels));
}();

// Adding and removing use this same key, which is what lets Listen() replace its own earlier
// handler.
const eng::HandlerKey kShownKey = eng::HandlerKey::Of("GuiTutorialScreens.OnPanelShown");

// May be null when no manager is registered, so each caller checks it.
GUIManager* Gui() { return DI::DependencyInjector::Resolve<GUIManager>(); }

// Null without a GUI manager, after an error line naming the panel; callers test the result before
// they fill the panel.
template <class T>
T* ShowPanel() {
  GUIManager* gui = Gui();
  if (!gui) {
    eng::Log::Error("Tutorial: no GUIManager for " + TypeSimpleName<T>());
    return nullptr;
  }
  return gui->Show<T>();
}

// Without a GUI manager the answer is simply false, with no error line, as this is a plain query.
template <class T>
bool Active() {
  GUIManager* gui = Gui();
  return gui && gui->IsActive<T>();
}

// The handler is passed twice, as a name and as a member pointer, and the two must mean the same
// method of the panel.
template <class T, class M>
void GreenButton(eng::Transform* parent, T* panel, const char* name, const char* method, M member, const std::string& key,
                 eng::Vector2 position) {
  LocalizedButton(parent, name, key, GuiStyle::kConfirm, position, {360, 110})
      .button->onClick.AddPersistentListener(panel, method, member);
}

// Plain pointers into the panel being built; they are used only while its template is put
// together.
struct ScreenParts {
  eng::RectTransform* window = nullptr;
  TextLocalization* header = nullptr;
  TextLocalization* body = nullptr;
};

/// A panel root with a centred window, its header and its body text; the panel starts hidden.
template <class T>
ScreenParts Screen(eng::World& world, T*& panel, const std::string& headerKey, const std::string& bodyKey,
                   eng::Vector2 size = {1100, 560}) {
  // Set through the reference parameter, because the builders need the panel afterwards as the
  // target of their button listeners.
  panel = PanelRoot<T>(world);
  ScreenParts parts;
  parts.window = Window(panel->transform(), size);
  parts.header = Header(parts.window, headerKey, "headerText");
  parts.body = LocalizedLabel(Box(parts.window, "Body", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, 20}, {-100, 220}),
                              "bodyText", bodyKey, GuiStyle::kBodyFontSize, GuiStyle::kBodyText);
  panel->gameObject()->SetActive(false);
  return parts;
}

}  // namespace

// If this is the first use of instance(), the constructor has already listened and Listen() runs a
// second time; the removal at its start keeps that to one handler.
KV_JOIN_RESET("tutorial screens", eng::ResetOrder::Game, [] { GuiTutorialScreens::instance().Listen(); });

GuiTutorialScreens& GuiTutorialScreens::instance() {
  static GuiTutorialScreens screens;
  return screens;
}

GuiTutorialScreens::GuiTutorialScreens() { Listen(); }

// The handler captures this, so it must be gone before the object is.
GuiTutorialScreens::~GuiTutorialScreens() { BaseGUIPanel::onShowPanel().Remove(kShownKey); }

// Removing first makes repeated calls harmless. The key is the same for every object of the class,
// so the last one to call this is the one that hears the panels.
void GuiTutorialScreens::Listen() {
  BaseGUIPanel::onShowPanel().Remove(kShownKey);
  BaseGUIPanel::onShowPanel().Add(kShownKey, [this](BaseGUIPanel* p) { OnPanelShown(p); });
}

void GuiTutorialScreens::OnPanelShown(BaseGUIPanel* panel) {
  if (!panel) return;
  // Dereferencing inside typeid gives the dynamic type; the static type would be BaseGUIPanel for
  // every panel and match no row.
  const std::string name = TypeSimpleName(typeid(*panel));
  for (const ShownPanelRow& row : kShownPanels)
    if (name == row.typeName) eng::SafeCall(shown_, row.event);
}

// The callback is stored after the panel is shown and replaces the one from an earlier welcome.
// Without a GUI manager it is dropped and never runs.
void GuiTutorialScreens::ShowWelcome(std::function<void()> onContinue) {
  if (auto* p = ShowPanel<TutorialWelcomePanel>()) p->continueButtonCallback = std::move(onContinue);
}

void GuiTutorialScreens::ShowBattleRules() { ShowPanel<TutorialBattleRulesPanel>(); }

// Looks the queue screen up instead of showing it, so the call does not bring the screen up by
// itself.
void GuiTutorialScreens::SetBattleQueueTutorialState() {
  GUIManager* gui = Gui();
  if (BattleQueuePanel* queue = gui ? gui->GetPanelFromInstances<BattleQueuePanel>() : nullptr) queue->SetTutorialState();
  else eng::Log::Error("BattleQueuePanel.SetTutorialState: no queue screen");
}

// Without an id the screen is shown with no element picked out. With one, the panel has to be
// shown first, since ShowUpElement hides it again when no marker carries that id.
void GuiTutorialScreens::ShowRestrict(const std::optional<std::string>& elementId) {
  auto* p = ShowPanel<TutorialRestrictPanel>();
  if (p && elementId) p->ShowUpElement(*elementId);
}

// There are three outcomes: an exception when the home panel or its first cell is missing, false
// when the cell is there but holds no chest, and true when it holds one. A caller must not take
// the exception for an empty cell.
bool GuiTutorialScreens::FirstChestCellHoldsChest() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  MainChestPanel* home = gui ? gui->GetPanelFromInstances<MainChestPanel>() : nullptr;
  if (!home || home->GetChestGUIItems().empty() || !home->GetChestGUIItems().front())
    throw std::runtime_error("MainChestPanel has no chest cell");
  return home->GetChestGUIItems().front()->GetChestInstance() != nullptr;
}

// Show comes first and pauses the game; the page's delay then starts in SetupDialogue and still
// runs out, because it is measured in real time.
void GuiTutorialScreens::ShowDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) {
  if (auto* p = ShowPanel<TutorialDialoguePanel>()) p->SetupDialogue(pages, startIndex);
}

bool GuiTutorialScreens::IsDialogueActive() const { return Active<TutorialDialoguePanel>(); }

void GuiTutorialScreens::ShowSelectControlsType() { ShowPanel<SelectControlsTypePanel>(); }

bool GuiTutorialScreens::IsSelectControlsTypeActive() const { return Active<SelectControlsTypePanel>(); }

// The cast does not check the number, so it must be a value of EditableControlItem::ControlType.
// An input panel that exists but is hidden counts as missing, and the false tells the caller that
// nothing was lit.
bool GuiTutorialScreens::IlluminateControl(int controlType) {
  GUIManager* gui = Gui();
  InputPanel* input = gui ? gui->GetPanelFromInstances<InputPanel>() : nullptr;
  if (!input || !input->gameObject()->activeInHierarchy()) return false;
  input->IlluminateControl(EditableControlItem::ControlType(controlType));
  return true;
}

void RegisterTutorialPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<TutorialDialoguePanel>(world, [&world] {
    TutorialDialoguePanel* p = nullptr;
    ScreenParts parts = Screen(world, p, "", "");
    p->headerText = parts.header;
    p->bodyText = parts.body;
    return p->gameObject();
  });
  RegisterPanelTemplate<TutorialWelcomePanel>(world, [&world] {
    TutorialWelcomePanel* p = nullptr;
    ScreenParts parts = Screen(world, p, "tutorial_welcome_panel_header", TutorialWelcomePanel::kBodyKey);
    p->bodyText = parts.body;
    eng::RectTransform* w = parts.window;
    GreenButton(w, p, "ContinueButton", "OnContinueButtonClick", &TutorialWelcomePanel::OnContinueButtonClick,
                "tutorial_welcome_panel_continue", {0, 48});
    return p->gameObject();
  });
  RegisterPanelTemplate<TutorialBattleRulesPanel>(world, [&world] {
    TutorialBattleRulesPanel* p = nullptr;
    eng::RectTransform* w = Screen(world, p, "tutorial_battle_rules_header", "tutorial_battle_rules_body").window;
    GreenButton(w, p, "CloseButton", "OnCloseButtonClick", &TutorialBattleRulesPanel::OnCloseButtonClick, "common_ok",
                {0, 48});
    return p->gameObject();
  });
  RegisterPanelTemplate<SelectControlsTypePanel>(world, [&world] {
    SelectControlsTypePanel* p = nullptr;
    eng::RectTransform* w = Screen(world, p, "tutorial_controls_header", "tutorial_controls_body", {1400, 700}).window;
    struct TypeButton {
      const char* name;
      const char* method;
      void (SelectControlsTypePanel::*member)();
      const char* key;
      ControlsType type;
      float x;
    };
    const TypeButton buttons[] = {
        {"WheelButton", "OnControlType1ButtonClick", &SelectControlsTypePanel::OnControlType1ButtonClick,
         "tutorial_controls_wheel", ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS, -420},
        {"ArrowsButton", "OnControlType2ButtonClick", &SelectControlsTypePanel::OnControlType2ButtonClick,
         "tutorial_controls_arrows", ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS, 0},
        {"TiltButton", "OnControlType3ButtonClick", &SelectControlsTypePanel::OnControlType3ButtonClick,
         "tutorial_controls_tilt", ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS, 420}};
    for (const TypeButton& b : buttons) {
      ButtonParts parts = LocalizedButton(w, b.name, b.key, GuiStyle::kNeutral, {b.x, 180}, {360, 110});
      parts.button->onClick.AddPersistentListener(p, b.method, b.member);
      // The chosen type's frame and the plain one, behind the label.
      eng::RectTransform* active = Stretch(parts.gameObject()->transform(), "Active", {-8, -8});
      GuiStyle::Dress(*active->gameObject()->AddComponent<eng::Image>(), GuiStyle::Role::Button, GuiStyle::kConfirm);
      active->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
      active->SetAsFirstSibling();
      eng::RectTransform* inactive = Stretch(parts.gameObject()->transform(), "Inactive");
      Fill(inactive->gameObject(), eng::Color(0, 0, 0, 0))->raycastTarget = false;
      p->controlsTypes.push_back({active->gameObject(), inactive->gameObject(), b.type});
    }
    GreenButton(w, p, "ApplyButton", "OnApplyButtonClick", &SelectControlsTypePanel::OnApplyButtonClick, "common_ok",
                {0, 48});
    return p->gameObject();
  });
  RegisterPanelTemplate<TutorialRestrictPanel>(world, [&world] {
    auto* p = PanelRoot<TutorialRestrictPanel>(world, eng::Color(0, 0, 0, 0));
    // The root lets clicks through: only the four masks dim the screen and catch clicks, leaving
    // the highlighted control free.
    if (auto* dim = p->gameObject()->GetComponent<eng::Image>()) dim->raycastTarget = false;
    struct MaskRow {
      const char* name;
      eng::Ref<eng::RectTransform> TutorialRestrictPanel::*field;
    };
    const MaskRow masks[] = {{"TopRestrictRect", &TutorialRestrictPanel::topRestrictRect},
                             {"LeftRestrictRect", &TutorialRestrictPanel::leftRestrictRect},
                             {"RightRestrictRect", &TutorialRestrictPanel::rightRestrictRect},
                             {"BottomRestrictRect", &TutorialRestrictPanel::bottomRestrictRect}};
    for (const MaskRow& m : masks) {
      // Anchored and pivoted at the canvas's top left; covers nothing until placed.
      eng::RectTransform* rect = Box(p->transform(), m.name, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
      Fill(rect->gameObject(), GuiStyle::kDim);
      p->*m.field = rect;
    }
    eng::RectTransform* arrow = Box(p->transform(), "ArrowRect", {0, 1}, {0, 1}, {.5f, 1}, {0, 0}, {110, 110});
    Icon(arrow, "Arrow", eng::LookIcon::ArrowUp, {0, 0}, 110);
    p->arrowRect = arrow;
    LocalizedButton(p->transform(), "SkipButton", "tutorial_restrict_skip", GuiStyle::kConfirm, {-40, -40}, {360, 100},
                    {1, 1}, 36)
        .button->onClick.AddPersistentListener(p, "OnSkipTutorialButtonClick",
                                               &TutorialRestrictPanel::OnSkipTutorialButtonClick);
    eng::RectTransform* tests = Box(p->transform(), "TestButtons", {0, 0}, {0, 0}, {0, 0}, {40, 40}, {500, 100});
    struct TestRow {
      const char* name;
      const char* method;
      void (TutorialRestrictPanel::*member)();
      const char* label;
      float x;
    };
    const TestRow testRows[] = {{"Test1Button", "OnTest1ButtonClick", &TutorialRestrictPanel::OnTest1ButtonClick, "TEST 1", -130},
                                {"Test2Button", "OnTest2ButtonClick", &TutorialRestrictPanel::OnTest2ButtonClick, "TEST 2", 130}};
    for (const TestRow& t : testRows) {
      ButtonParts b = LabelledButton(tests, t.name, GuiStyle::kNeutral, {t.x, 0}, {240, 100}, {.5f, 0}, 36);
      b.button->onClick.AddPersistentListener(p, t.method, t.member);
      b.label->SetText(t.label);
    }
    p->testButtons = tests->gameObject();
    tests->gameObject()->SetActive(false);
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
}

}  // namespace game
