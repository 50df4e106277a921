// "GUI/Panels/CarMissionsPanel": a window with the car browser (arrows, picture, name, position),
// the row of mission cells (scrolled by drag, wheel and arrow keys), the selected mission's tasks
// and track, the required-level note, and the play and back buttons.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/selectable.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/garage/cars/car_missions_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/list_key_scroll.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kCell(0.14f, 0.17f, 0.25f, 0.96f), kLocked(0, 0, 0, 0.6f), kOpen(0.18f, 0.42f, 0.3f, 0.96f),
    kBorder(1.0f, 0.84f, 0.3f), kMuted(0.62f, 0.66f, 0.74f);
constexpr Vector2 kMissionCell{220, 210};

eng::RectTransform* At(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  return Box(parent, name, anchor, anchor, anchor, position, size);
}

eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  return Label(At(parent, name + "Box", anchor, position, size), name, fontSize, color, alignment, {0, 0});
}

eng::RawImage* Picture(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  auto* raw = At(parent, name, anchor, position, size)->gameObject()->AddComponent<eng::RawImage>();
  raw->raycastTarget = false;
  return raw;
}

eng::GameObject* Flag(eng::Transform* parent, const std::string& name, const eng::Color& color, Vector2 inset = {0, 0}) {
  eng::RectTransform* rt = Stretch(parent, name, inset);
  BoxBack(rt, "Back", color);
  return rt->gameObject();
}

/// A reward panel: an icon or picture over its value text.
eng::RectTransform* RewardPanel(eng::Transform* cell, const std::string& name) {
  return At(cell, name, {.5f, 0}, {0, 8}, {200, 140});
}

eng::GameObject* MissionCell(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "CarMissionCell", {0, 1}, {0, 1}, {0, 1}, {0, 0}, kMissionCell);
  auto* cell = rt->gameObject()->AddComponent<CarMissionGUIItem>();
  rt->gameObject()->AddComponent<ListKeyScroll>();
  cell->unlockedBack = Flag(rt, "unlockedBack", kOpen);
  cell->lockedBack = Flag(rt, "lockedBack", kCell);
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  image->SetColor(eng::Color(0, 0, 0, 0.01f));
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnMainButtonClick",
                                                                                 &CarMissionGUIItem::OnMainButtonClick);
  eng::Text* title = TextAt(rt, "missionNameTextLocParams", {.5f, 1}, {0, -12}, {200, 44}, 30, S::kBodyText);
  auto* loc = title->gameObject()->AddComponent<TextLocalizationWithParams>();
  loc->SetKey("carmissions_mission_param");
  loc->uppercase = true;
  cell->missionNameTextLocParams = loc;
  eng::RectTransform* car = RewardPanel(rt, "carRewardPanel");
  cell->carRewardPanel = car->gameObject();
  cell->carIconImage = Picture(car, "carIconImage", {.5f, 1}, {0, 0}, {150, 90});
  cell->carNameText = TextAt(car, "carNameText", {.5f, 0}, {0, 10}, {200, 40}, 24, S::kHeaderText);
  eng::RectTransform* chest = RewardPanel(rt, "chestRewardPanel");
  cell->chestRewardPanel = chest->gameObject();
  Icon(chest, "ChestShape", eng::LookIcon::Chest, {0, 30}, 80);
  cell->chestIconImage = Picture(chest, "chestIconImage", {.5f, 1}, {0, 0}, {100, 100});
  cell->chestName = TextAt(chest, "chestName", {.5f, 0}, {0, 10}, {200, 40}, 24, S::kHeaderText);
  eng::RectTransform* hard = RewardPanel(rt, "hardMoneyRewardPanel");
  cell->hardMoneyRewardPanel = hard->gameObject();
  Icon(hard, "GemsIcon", eng::LookIcon::Gems, {0, 25}, 80);
  cell->hardMoneyRewardValText = TextAt(hard, "hardMoneyRewardValText", {.5f, 0}, {0, 10}, {200, 44}, 34, S::kGems);
  eng::RectTransform* soft = RewardPanel(rt, "softMoneyRewardPanel");
  cell->softMoneyRewardPanel = soft->gameObject();
  Icon(soft, "CoinsIcon", eng::LookIcon::Coins, {0, 25}, 80);
  cell->softMoneyRewardValText = TextAt(soft, "softMoneyRewardValText", {.5f, 0}, {0, 10}, {200, 44}, 34, S::kCoins);
  cell->lockedFront = Flag(rt, "lockedFront", kLocked);
  Icon(cell->lockedFront->transform(), "LockIcon", eng::LookIcon::Lock, {0, -10}, 90);
  eng::RectTransform* border = At(rt, "selectedBorder", {.5f, 0}, {0, 0}, {kMissionCell.x, 10});
  BoxBack(border, "Back", kBorder);
  cell->selectedBorder = border->gameObject();
  return rt->gameObject();
}

}  // namespace

void RegisterCarMissionsPanelTemplate(eng::World& world) {
  RegisterPanelTemplate<CarMissionsPanel>(world, [&world] {
    auto* panel = PanelRoot<CarMissionsPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), {1360, 790});
    Header(window, "carmissions_header", "Title");
    eng::RectTransform* subRoot = Stretch(window, "CarMissionsSubpanel");
    auto* sub = subRoot->gameObject()->AddComponent<CarMissionsSubpanel>();
    panel->carMissionsSubpanel = sub;
    eng::RectTransform* listRoot = Stretch(subRoot, "CarMissionsList");
    auto* list = listRoot->gameObject()->AddComponent<CarMissionsListGUIItem>();
    sub->carMissionsListGUIItem = list;
    // The car browser.
    eng::RectTransform* car = At(listRoot, "CarInfo", {.5f, 1}, {0, -134}, {1280, 120});
    BoxBack(car, "Back", S::kInset);
    ButtonParts left = LabelledButton(car, "LeftArrowButton", S::kNeutral, {20, 0}, {96, 96}, {0, .5f});
    left.label->SetText("");
    Icon(left.gameObject()->transform(), "Arrow", eng::LookIcon::ArrowLeft, {0, 0}, 56);
    left.button->onClick.AddPersistentListener(sub, "OnLeftArrowButtonClick", &CarMissionsSubpanel::OnLeftArrowButtonClick);
    ButtonParts right = LabelledButton(car, "RightArrowButton", S::kNeutral, {-20, 0}, {96, 96}, {1, .5f});
    right.label->SetText("");
    Icon(right.gameObject()->transform(), "Arrow", eng::LookIcon::ArrowRight, {0, 0}, 56);
    right.button->onClick.AddPersistentListener(sub, "OnRightArrowButtonClick", &CarMissionsSubpanel::OnRightArrowButtonClick);
    list->carIconImage = Picture(car, "carIconImage", {0, .5f}, {140, 0}, {180, 108});
    list->carNameText = TextAt(car, "carNameText", {0, .5f}, {350, 0}, {560, 70}, 46, S::kBodyText, eng::TextAnchor::MiddleLeft);
    sub->carIndexText = TextAt(car, "carIndexText", {1, .5f}, {-140, 0}, {220, 60}, 40, S::kHeaderText, eng::TextAnchor::MiddleRight);
    // The missions.
    ScrollListParts row = ScrollList(listRoot, "Missions", {0, -5}, {1280, 250}, true, "carMissionsParent");
    row.scroll->scrollSensitivity = 60;
    list->carMissionsParent = row.content->gameObject();
    list->carMissionTemplate = MissionCell(listRoot);
    list->carMissionTemplate->SetActive(false);
    // The selected mission.
    eng::RectTransform* info = At(listRoot, "MissionInfo", {.5f, 0}, {-170, 24}, {940, 220});
    BoxBack(info, "Back", S::kInset);
    list->trackNameText = TextAt(info, "trackNameText", {.5f, 1}, {0, -12}, {900, 50}, 36, S::kHeaderText, eng::TextAnchor::MiddleLeft);
    list->missionDescriptionText = TextAt(info, "missionDescriptionText", {.5f, 1}, {0, -70}, {900, 90}, 30, S::kBodyText,
                                          eng::TextAnchor::UpperLeft);
    eng::RectTransform* note = At(info, "requiredCarLevelPanel", {.5f, 0}, {0, 12}, {900, 50});
    list->requiredCarLevelPanel = note->gameObject();
    Icon(note, "LockIcon", eng::LookIcon::Lock, {-420, 0}, 40);
    eng::Text* noteText = Label(note, "requiredCarLevelTextLocParams", 30, S::kErrorText, eng::TextAnchor::MiddleLeft, {60, 0});
    auto* noteLoc = noteText->gameObject()->AddComponent<TextLocalizationWithParams>();
    noteLoc->SetKey("carmissions_required_level_param");
    list->requiredCarLevelTextLocParams = noteLoc;
    ButtonParts play = LocalizedButton(listRoot, "PlayButton", "missionbrief_start", S::kConfirm, {-40, 140}, {300, 110}, {1, 0});
    play.button->onClick.AddPersistentListener(list, "OnPlayButtonClick", &CarMissionsListGUIItem::OnPlayButtonClick);
    list->playButton = play.button;
    ButtonParts back = LocalizedButton(listRoot, "BackButton", "common_back", S::kCancel, {-40, 24}, {300, 96}, {1, 0});
    back.button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &CarMissionsPanel::OnBackButtonClick);
    panel->defaultSelectable = play.button;
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game
