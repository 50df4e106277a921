// The templates of the free-roam room browser and its password prompt: the table with its filters
// (no password, not full, part of the name), the refresh, create and join buttons (the last two with
// their ad marks), and the create-room sub-panel's three pickers, name and password fields.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/main_free_roam_panel.h"
#include "game/gui/ridechoice/row_list_keys.h"

namespace game {
namespace {

using namespace PanelLayout;
namespace S = GuiStyle;
using eng::Vector2;

constexpr float kRowHeight = 90;
constexpr Vector2 kWindowSize{1400, 960};
constexpr float kTableWidth = 1300;

/// A text field on a dark well, anchored at the window's top centre.
eng::InputField* Field(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                       eng::ContentType content = eng::ContentType::Standard) {
  eng::RectTransform* box = Box(parent, name, {.5f, 1}, {.5f, 1}, {.5f, 1}, position, size);
  S::Dress(*box->gameObject()->AddComponent<eng::Image>(), S::Role::Field, S::kNeutral);
  auto* field = box->gameObject()->AddComponent<eng::InputField>();
  field->textComponent = Label(box, "Text", S::kSmallFontSize, S::kInk, eng::TextAnchor::MiddleLeft, {18, 0});
  field->contentType = content;
  return field;
}

/// A labelled toggle at the window's top centre.
eng::Toggle* Filter(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 position) {
  eng::RectTransform* line = Box(parent, name + "Line", {.5f, 1}, {.5f, 1}, {0, 1}, position, {380, 70});
  eng::RectTransform* box = Box(line, name, {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {60, 60});
  S::Dress(*box->gameObject()->AddComponent<eng::Image>(), S::Role::Toggle, S::kNeutral);
  eng::Image* check = Fill(Stretch(box, "Checkmark", {12, 12})->gameObject(), S::kConfirm);
  check->raycastTarget = false;
  check->SetEnabled(false);
  auto* toggle = box->gameObject()->AddComponent<eng::Toggle>();
  toggle->graphic = check;
  LocalizedLabel(Box(line, "LabelBox", {0, 0}, {1, 1}, {0, .5f}, {70, 0}, {-70, 0}), "Label", key, 28, S::kBodyText)
      ->GetComponent<eng::Text>()
      ->alignment = eng::TextAnchor::MiddleLeft;
  return toggle;
}

/// A small ad mark in a button's top right corner.
eng::GameObject* AdMark(eng::GameObject* button) {
  eng::RectTransform* mark = Box(button->transform(), "AdIcon", {1, 1}, {1, 1}, {.5f, .5f}, {-10, -10}, {56, 56});
  S::Dress(*mark->gameObject()->AddComponent<eng::Image>(), S::Role::Box, S::kCancel);
  mark->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  LocalizedLabel(mark, "Text", "freeroam_ad", S::kCaptionFontSize, S::kInk);
  return mark->gameObject();
}

/// The table's row template: the room name, its track, the collisions mode and the players.
eng::GameObject* RowTemplate(eng::Transform* parent, MainFreeRoamPanel* /*panel*/) {
  eng::RectTransform* row = Box(parent, "RoomRow", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kTableWidth, kRowHeight});
  auto* item = row->gameObject()->AddComponent<ShortCustomBattleInfoProxyGUIItem>();
  // The row catches its clicks on a clear image; the stripe of even rows lies on it.
  Fill(row->gameObject(), eng::Color(0, 0, 0, 0));
  eng::Image* stripe = Fill(Stretch(row, "LineBack")->gameObject(), eng::Color(1, 1, 1, 0.06f));
  stripe->raycastTarget = false;
  item->lineBackImage = stripe;
  auto* button = row->gameObject()->AddComponent<eng::Button>();
  button->onClick.AddPersistentListener(item, "OnMainButtonClick", &ShortCustomBattleInfoProxyGUIItem::OnMainButtonClick);
  row->gameObject()->AddComponent<RowListKeys>();  // Up and Down through the rows, off the view too
  eng::RectTransform* selected = Stretch(row, "SelectedBack", {4, 4});
  S::Dress(*selected->gameObject()->AddComponent<eng::Image>(), S::Role::Box, eng::Color(0.96f, 0.72f, 0.12f, 0.35f));
  selected->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  item->selectedBackGO = selected->gameObject();
  struct Column {
    const char* name;
    float x, width;
    eng::Ref<eng::Text> ShortCustomBattleInfoProxyGUIItem::*field;
  };
  const Column columns[] = {{"RoomName", 20, 440, &ShortCustomBattleInfoProxyGUIItem::roomNameText},
                            {"TrackName", 480, 400, &ShortCustomBattleInfoProxyGUIItem::trackNameText},
                            {"Collisions", 900, 220, &ShortCustomBattleInfoProxyGUIItem::collisionsModeText},
                            {"Players", 1140, 150, &ShortCustomBattleInfoProxyGUIItem::playersCountText}};
  for (const Column& c : columns) {
    eng::RectTransform* box = Box(row, std::string(c.name) + "Box", {0, 0}, {0, 1}, {0, .5f}, {c.x, 0}, {c.width, 0});
    item->*c.field = Label(box, c.name, S::kSmallFontSize, S::kBodyText, eng::TextAnchor::MiddleLeft, {0, 0});
  }
  return row->gameObject();
}

template <class M>
eng::Button* ActionButton(eng::Transform* parent, MainFreeRoamPanel* panel, const char* name, const char* method, M member,
                          const std::string& key, const eng::Color& color, Vector2 position) {
  ButtonParts b = LocalizedButton(parent, name, key, color, position, {340, 100}, {.5f, 0}, S::kSmallFontSize);
  b.button->onClick.AddPersistentListener(panel, method, member);
  return b.button;
}

/// One picker line of the create sub-panel: its label, left and right buttons and value text.
void Picker(eng::Transform* parent, const std::string& name, const std::string& key, float y, eng::Ref<eng::Button>& left,
            eng::Ref<eng::Button>& right, eng::Ref<eng::Text>& value) {
  eng::RectTransform* line = Box(parent, name + "Line", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, y}, {1200, 90});
  LocalizedLabel(Box(line, "LabelBox", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {500, 0}), "Label", key, S::kBodyFontSize,
                 S::kBodyText)
      ->GetComponent<eng::Text>()
      ->alignment = eng::TextAnchor::MiddleLeft;
  ButtonParts l = LabelledButton(line, name + "LeftButton", S::kNeutral, {-70, 0}, {90, 80}, {.5f, .5f});
  Icon(l.gameObject()->transform(), "Icon", eng::LookIcon::ArrowLeft, {0, 0}, 50);
  ButtonParts r = LabelledButton(line, name + "RightButton", S::kNeutral, {550, 0}, {90, 80}, {.5f, .5f});
  Icon(r.gameObject()->transform(), "Icon", eng::LookIcon::ArrowRight, {0, 0}, 50);
  left = l.button;
  right = r.button;
  eng::RectTransform* valueBox = Box(line, name + "ValueBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {240, 0}, {500, 80});
  value = Label(valueBox, name + "Value", S::kBodyFontSize, S::kHeaderText);
}

eng::GameObject* BuildBrowser(eng::World& world) {
  auto* panel = PanelRoot<MainFreeRoamPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize, S::kBar);
  Header(window, "freeroam_title", "titleText");

  // The room table.
  eng::RectTransform* table = Stretch(window, "RoomsTablePanel");
  panel->roomsTablePanel = table->gameObject();
  panel->noPassToggle = Filter(table, "noPassToggle", "freeroam_filter_no_password", {-680, -130});
  panel->notFullToggle = Filter(table, "notFullToggle", "freeroam_filter_not_full", {-290, -130});
  panel->roomNameInputField = Field(table, "roomNameInputField", {260, -130}, {300, 70});
  ButtonParts refresh = LocalizedButton(table, "RefreshButton", "freeroam_refresh", S::kNeutral, {540, -130}, {240, 70},
                                        {.5f, 1}, 28);
  static_cast<eng::RectTransform*>(refresh.gameObject()->transform())->SetPivot({.5f, 1});
  refresh.button->onClick.AddPersistentListener(panel, "OnRefreshButtonClick", &MainFreeRoamPanel::OnRefreshButtonClick);
  panel->refreshButton = refresh.button;
  eng::RectTransform* view = Box(table, "RoomsView", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -230}, {kTableWidth, 540});
  view->gameObject()->AddComponent<eng::RectMask>();
  S::Dress(*view->gameObject()->AddComponent<eng::Image>(), S::Role::Box, S::kInset);
  eng::RectTransform* content = Box(view, "RoomsContent", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kTableWidth, 0});
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  scroll->vertical = true;
  panel->roomListParent = content->gameObject();
  eng::GameObject* row = RowTemplate(table, panel);
  row->SetActive(false);
  panel->roomGUIItemTemplate = row;

  ActionButton(table, panel, "BackButton", "OnBackButtonClick", &MainFreeRoamPanel::OnBackButtonClick, "common_back",
               S::kNeutral, {-450, S::kButtonBottom});
  eng::Button* create = ActionButton(table, panel, "CreateRoomButton", "OnCreateRoomButtonClick",
                                     &MainFreeRoamPanel::OnCreateRoomButtonClick, "freeroam_create", S::kCancel,
                                     {0, S::kButtonBottom});
  panel->joinRoomButton = ActionButton(table, panel, "JoinRoomButton", "OnJoinButtonClick",
                                       &MainFreeRoamPanel::OnJoinButtonClick, "freeroam_join", S::kConfirm,
                                       {450, S::kButtonBottom});
  panel->joinRoomButton->SetInteractable(false);
  panel->adIcons = {AdMark(create->gameObject()), AdMark(panel->joinRoomButton->gameObject())};

  // The create-room sub-panel.
  eng::RectTransform* createPanel = Stretch(window, "CreateRoomPanel");
  panel->createRoomPanel = createPanel->gameObject();
  auto* sub = createPanel->gameObject()->AddComponent<CreateCustomBattleRoomSubpanel>();
  Picker(createPanel, "maxPlayers", "freeroam_max_players", -140, sub->maxPlayersLeftButton, sub->maxPlayersRightButton,
         sub->selectedMaxPlayersCountText);
  Picker(createPanel, "track", "freeroam_track", -240, sub->trackLeftButton, sub->trackRightButton, sub->selectedTrackText);
  Picker(createPanel, "collisions", "freeroam_collisions", -340, sub->collisionsModeLeftButton,
         sub->collisionsModeRightButton, sub->selectedCollisionModeText);
  struct FieldRow {
    const char* name;
    const char* key;
    float y;
    eng::Ref<eng::InputField> CreateCustomBattleRoomSubpanel::*field;
    eng::ContentType content;
  };
  const FieldRow fields[] = {
      {"roomNameInputField", "freeroam_room_name", -450, &CreateCustomBattleRoomSubpanel::roomNameInputField,
       eng::ContentType::Standard},
      {"passwordInputField", "freeroam_password", -550, &CreateCustomBattleRoomSubpanel::passwordInputField,
       eng::ContentType::Password},
  };
  for (const FieldRow& f : fields) {
    LocalizedLabel(Box(createPanel, std::string(f.name) + "Label", {.5f, 1}, {.5f, 1}, {0, 1}, {-600, f.y}, {460, 80}),
                   "Label", f.key, S::kBodyFontSize, S::kBodyText)
        ->GetComponent<eng::Text>()
        ->alignment = eng::TextAnchor::MiddleLeft;
    sub->*f.field = Field(createPanel, f.name, {220, f.y}, {720, 80}, f.content);
  }
  eng::RectTransform* wrong = Box(createPanel, "wrongNamePanel", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -650}, {1200, 60});
  LocalizedLabel(wrong, "Text", "freeroam_wrong_name", S::kSmallFontSize, S::kErrorText);
  sub->wrongNamePanel = wrong->gameObject();
  wrong->gameObject()->SetActive(false);
  ActionButton(createPanel, panel, "BackFromCreateRoomButton", "OnBackFromCreateRoomButtonClick",
               &MainFreeRoamPanel::OnBackFromCreateRoomButtonClick, "common_back", S::kNeutral, {-300, S::kButtonBottom});
  LocalizedButton(createPanel, "CreateButton", "freeroam_create", S::kConfirm, {300, S::kButtonBottom}, {340, 100},
                  {.5f, 0}, S::kSmallFontSize)
      .button->onClick.AddPersistentListener(sub, "OnCreateButtonClick", &CreateCustomBattleRoomSubpanel::OnCreateButtonClick);
  createPanel->gameObject()->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildPasswordPrompt(eng::World& world) {
  auto* panel = PanelRoot<EnterPasswordPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1100, 520});
  Header(window, "freeroam_enter_password");
  panel->passwordInputField = Field(window, "passwordInputField", {0, -200}, {800, 90}, eng::ContentType::Password);
  LocalizedButton(window, "BackButton", "common_back", S::kNeutral, {-220, S::kButtonBottom}, {340, 100}, {.5f, 0},
                  S::kSmallFontSize)
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &EnterPasswordPanel::OnBackButtonClick);
  LocalizedButton(window, "JoinButton", "freeroam_join", S::kConfirm, {220, S::kButtonBottom}, {340, 100}, {.5f, 0},
                  S::kSmallFontSize)
      .button->onClick.AddPersistentListener(panel, "OnJoinButtonClick", &EnterPasswordPanel::OnJoinButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterFreeRoamPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<MainFreeRoamPanel>(world, [&world] { return BuildBrowser(world); });
  RegisterPanelTemplate<EnterPasswordPanel>(world, [&world] { return BuildPasswordPrompt(world); });
}

}  // namespace game
