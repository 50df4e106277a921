#include "game/gui/framework/panel_templates.h"


#include <algorithm>
#include <cmath>
#include "game/gui/framework/subscription_panels.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_text.h"
#include "engine/data/resources.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace PanelLayout {

// Creates a child rectangle in the parent's world, so the parent must already belong to one. Where
// both anchors coincide, sizeDelta is the size itself; where they differ, it is added to the
// parent's extent, so negative values shrink the box. A sizeDelta of {-80, 96} between the left
// and right anchors of a 1200 wide parent gives 1120 x 96.
eng::RectTransform* Box(eng::Transform* parent, const std::string& name, eng::Vector2 anchorMin, eng::Vector2 anchorMax,
                        eng::Vector2 pivot, eng::Vector2 position, eng::Vector2 sizeDelta) {
  eng::World& world = *parent->gameObject()->world();
  eng::GameObject* go = world.CreateGameObject<eng::RectTransform>(name, parent);
  // The cast holds because the object was created with a RectTransform as its transform one line
  // above.
  auto* rt = static_cast<eng::RectTransform*>(go->transform());
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(sizeDelta);
  return rt;
}

eng::RectTransform* Stretch(eng::Transform* parent, const std::string& name, eng::Vector2 inset) {
  // The inset is taken off both sides while the box stays centred: an inset of 16 in a 340 wide
  // button leaves 308.
  return Box(parent, name, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-2 * inset.x, -2 * inset.y});
}

// A plain colour without a sprite of the built-in look, unlike the elements that go through
// GuiStyle::Dress.
eng::Image* Fill(eng::GameObject* go, const eng::Color& color) {
  auto* img = go->AddComponent<eng::Image>();
  img->SetColor(color);
  return img;
}

eng::Text* Label(eng::Transform* parent, const std::string& name, float fontSize, const eng::Color& color,
                 eng::TextAnchor alignment, eng::Vector2 inset) {
  auto* text = Stretch(parent, name, inset)->gameObject()->AddComponent<eng::Text>();
  text->fontSize = fontSize;
  // A text longer than its box (a longer language, a bigger number) shrinks to fit, down to half
  // its size, rather than running out of the box or losing lines.
  text->shrinkToFit = true;
  text->resizeTextMinSize = std::max(10.0f, std::round(fontSize * 0.5f));
  text->alignment = alignment;
  text->SetColor(color);
  text->raycastTarget = false;
  return text;
}

TextLocalization* LocalizedLabel(eng::Transform* parent, const std::string& name, const std::string& key,
                                 float fontSize, const eng::Color& color, bool uppercase) {
  // The text is left unset here; the localisation component on the same object carries the key
  // that stands for it.
  eng::Text* text = Label(parent, name, fontSize, color);
  auto* loc = text->gameObject()->AddComponent<TextLocalization>();
  loc->key = key;
  loc->uppercase = uppercase;
  return loc;
}

eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const eng::Color& color) {
  // BodyText finds this box as the first child of the panel root, so create it before anything
  // else under that root.
  eng::RectTransform* w = Box(root, "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, size);
  GuiStyle::Dress(*w->gameObject()->AddComponent<eng::Image>(), GuiStyle::Role::Window, color);
  return w;
}

TextLocalization* Header(eng::Transform* window, const std::string& key, const std::string& name, float fontSize,
                         const eng::Color& color) {
  // Hangs from the window's top edge: the line starts 36 units down, is 96 high and keeps 40 clear
  // on each side, so everything below has to start at least 132 units from the top.
  eng::RectTransform* box = Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -GuiStyle::kHeaderTop},
                                {-2 * GuiStyle::kWindowInset, GuiStyle::kHeaderHeight});
  return LocalizedLabel(box, name, key, fontSize, color);
}

eng::RectTransform* Row(eng::Transform* parent, const std::string& name, float y, float height, float inset) {
  // Here y is the distance of the row's centre from the parent's centre, positive upwards. The box
  // gets the suffix "Box" so that TextRow can give the plain name to the text object inside it.
  return Box(parent, name + "Box", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, y}, {-2 * inset, height});
}

eng::Text* TextRow(eng::Transform* parent, const std::string& name, float y, float height, float fontSize,
                   const eng::Color& color) {
  return Label(Row(parent, name, y, height), name, fontSize, color);
}

eng::Image* BoxBack(eng::Transform* parent, const std::string& name, const eng::Color& color) {
  auto* image = Stretch(parent, name)->gameObject()->AddComponent<eng::Image>();
  GuiStyle::Dress(*image, GuiStyle::Role::Box, color);
  // A back is decoration and lets pointer hits through to whatever lies behind it, such as the
  // list that is being dragged.
  image->raycastTarget = false;
  return image;
}

eng::Image* Icon(eng::Transform* parent, const std::string& name, eng::LookIcon icon, eng::Vector2 position, float size) {
  // Position is measured from the parent's centre to the icon's centre, and one size serves for
  // both sides.
  eng::RectTransform* rt = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {size, size});
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, icon);
  image->raycastTarget = false;
  return image;
}

// Null for parts that hold no button, so callers can test the result instead of the field.
eng::GameObject* ButtonParts::gameObject() const { return button ? button->gameObject() : nullptr; }

ButtonParts LabelledButton(eng::Transform* parent, const std::string& name, const eng::Color& color,
                           eng::Vector2 position, eng::Vector2 size, eng::Vector2 anchor, float fontSize) {
  ButtonParts parts;
  // The same point serves as both anchors and as pivot, so position is the distance from that
  // point of the parent to the same point of the button. With the bottom centre and {0, 48} the
  // button's lower edge lies 48 units above the window's.
  eng::RectTransform* rt = Box(parent, name, anchor, anchor, anchor, position, size);
  eng::GameObject* go = rt->gameObject();
  parts.image = go->AddComponent<eng::Image>();
  GuiStyle::Dress(*parts.image, GuiStyle::Role::Button, color);
  parts.button = go->AddComponent<eng::Button>();
  parts.label = Label(rt, "Label", fontSize, GuiStyle::kInk, eng::TextAnchor::MiddleCenter,
                      {GuiStyle::kButtonLabelInset, 0});
  return parts;
}

ButtonParts LocalizedButton(eng::Transform* parent, const std::string& name, const std::string& labelKey,
                            const eng::Color& color, eng::Vector2 position, eng::Vector2 size, eng::Vector2 anchor,
                            float fontSize) {
  ButtonParts parts = LabelledButton(parent, name, color, position, size, anchor, fontSize);
  // Only this variant sets the localized part; buttons from LabelledButton get their text from the
  // panel that owns them.
  parts.localized = parts.label->gameObject()->AddComponent<TextLocalization>();
  parts.localized->key = labelKey;
  return parts;
}

// Builds a clipped view with a content box that grows along one axis. The layout group places the
// cells, the size fitter stretches the content to hold them, and the scroll rect moves that
// content behind the mask. Cells have to be added under parts.content, not under the view.
ScrollListParts ScrollList(eng::Transform* parent, const std::string& name, eng::Vector2 position, eng::Vector2 size,
                           bool horizontal, const std::string& contentName) {
  constexpr float gap = GuiStyle::kListSpacing;
  ScrollListParts parts;
  parts.view = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  eng::GameObject* view = parts.view->gameObject();
  view->AddComponent<eng::RectMask>();
  // The back catches the drags between cells.
  GuiStyle::Dress(*view->AddComponent<eng::Image>(), GuiStyle::Role::Box, GuiStyle::kInset);
  // The growing side starts at zero and is left to the fitter, while the other side is fixed here.
  // A horizontal list 340 high gets content of 340 - 2 * 20 = 300, so the gap above and below
  // comes from this height and not from padding. A vertical list takes the view's width and hangs
  // from its top.
  parts.content = horizontal ? Box(parts.view, contentName, {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {0, size.y - 2 * gap})
                             : Box(parts.view, contentName, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  eng::GameObject* content = parts.content->gameObject();
  eng::LayoutGroup* group = nullptr;
  if (horizontal) {
    group = content->AddComponent<eng::HorizontalLayoutGroup>();
    group->padding.left = group->padding.right = gap;
  } else {
    group = content->AddComponent<eng::VerticalLayoutGroup>();
    group->padding = {gap, gap, gap, gap};
  }
  auto* fit = content->AddComponent<eng::ContentSizeFitter>();
  // Only the scrolling axis follows the cells. Six cells of 200 need 6 * 200 + 5 * 20 + 2 * 20 =
  // 1340 units, more than a view of 1300, so they scroll; five need 1120 and fit.
  fit->horizontalFit = horizontal ? eng::FitMode::PreferredSize : eng::FitMode::Unconstrained;
  fit->verticalFit = horizontal ? eng::FitMode::Unconstrained : eng::FitMode::PreferredSize;
  group->spacing = gap;
  // Cells keep their own size instead of being spread over spare room.
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  parts.scroll = view->AddComponent<eng::ScrollRect>();
  parts.scroll->content = parts.content;
  parts.scroll->horizontal = horizontal;
  parts.scroll->vertical = !horizontal;
  return parts;
}

}  // namespace PanelLayout

namespace {

using namespace PanelLayout;
namespace S = GuiStyle;

/// A currency mark of the built-in look at the left end of its parent, vertically centred.
eng::GameObject* CurrencyMark(eng::Transform* parent, const std::string& name, eng::LookIcon icon, float x, float size) {
  // Pivot and anchor are both at the left edge, so x is the free space before the mark.
  eng::RectTransform* rt = Box(parent, name, {0, .5f}, {0, .5f}, {0, .5f}, {x, 0}, {size, size});
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, icon);
  image->raycastTarget = false;
  return rt->gameObject();
}

/// A dialog button template: coloured box, label with a localisation key, layout size.
eng::GameObject* ButtonTemplate(eng::Transform* parent, const std::string& name, const eng::Color& color,
                                bool withPrice) {
  // The key stays empty in the template; whoever uses a copy of the button has to supply it.
  ButtonParts parts = LocalizedButton(parent, name, "", color, {0, 0});
  eng::GameObject* go = parts.gameObject();
  auto* size = go->AddComponent<eng::LayoutElement>();
  // The row that holds the buttons is sized from its children's preferred sizes, so each one has
  // to state its own.
  size->preferredWidth = S::kButtonSize.x;
  size->preferredHeight = S::kButtonSize.y;
  if (withPrice) {
    auto* lrt = static_cast<eng::RectTransform*>(parts.label->transform());
    // Makes room for the mark. In a 340 wide button the label becomes 230 wide and its centre
    // moves 40 to the right, so it covers 95 to 325, while the mark covers 28 to 88. Both marks
    // take the same place, so only one of them should be active at a time.
    lrt->SetSizeDelta({-110, 0});
    lrt->SetAnchoredPosition({40, 0});
    CurrencyMark(go->transform(), "gemsIcon", eng::LookIcon::Gems, 28, 60);
    CurrencyMark(go->transform(), "coinsIcon", eng::LookIcon::Coins, 28, 60);
  }
  go->SetActive(false);
  return go;
}

eng::GameObject* BuildPopup(eng::World& world) {
  auto* panel = PanelRoot<BasePopupPanel>(world);
  eng::Transform* root = panel->transform();
  eng::RectTransform* window = Window(root, {1200, 620});
  panel->headerTextLocale = Header(window, "", "headerTextLocale");
  // In the 620 high window this box is 290 high with its centre at 340, so it covers 195 to 485
  // from the bottom. The header ends at 488 and the buttons reach up to 158; a change to any of
  // these numbers has to keep the three apart.
  eng::RectTransform* messageBox = Box(window, "Message", {0, 0}, {1, 1}, {.5f, .5f}, {0, 30}, {-140, -330});
  panel->messageTextLocale = LocalizedLabel(messageBox, "messageTextLocale", "", S::kBodyFontSize, S::kBodyText);
  // Starts with no width and grows about its centre with the buttons: two take 2 * 340 + 36 = 716
  // units, three take 1092, which still fits the 1200 wide window.
  eng::RectTransform* row =
      Box(window, "buttonsParent", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, S::kButtonBottom}, {0, S::kButtonSize.y});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = S::kButtonSpacing;
  group->childForceExpandWidth = false;
  auto* fit = row->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fit->horizontalFit = eng::FitMode::PreferredSize;
  fit->verticalFit = eng::FitMode::Unconstrained;
  panel->buttonsParent = row->gameObject();
  // The button templates hang under the window and not under the row, so the row's layout does not
  // count them.
  panel->yellowButtonGO = ButtonTemplate(window, "yellowButtonGO", S::kCancel, false);
  panel->greenButtonGO = ButtonTemplate(window, "greenButtonGO", S::kConfirm, false);
  panel->greenWithCostButtonGO = ButtonTemplate(window, "greenWithCostButtonGO", S::kConfirm, true);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// A window with a title key, an optional body text and a close button bound to `close`.
template <class T>
T* SimpleScreen(eng::World& world, const std::string& titleKey, void (T::*close)()) {
  auto* panel = PanelRoot<T>(world);
  eng::RectTransform* window = Window(panel->transform(), {1000, 520});
  Header(window, titleKey);
  // A null method gives a screen without a close button. The listener is always recorded as
  // "OnCloseButtonClick", whatever method is passed.
  if (close)
    LocalizedButton(window, "CloseButton", "common_ok", S::kConfirm, {0, S::kButtonBottom}, {320, 110})
        .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", close);
  panel->gameObject()->SetActive(false);
  return panel;
}

eng::Text* BodyText(eng::Transform* panelRoot, const std::string& name, float y) {
  // Relies on the window being the root's first child, as Window leaves it when it is called
  // first.
  return TextRow(panelRoot->GetChild(0), name, y, 70);
}

/// The loot cell: 200 x 290, one part per loot type, every part laid over the same box.
eng::GameObject* BuildLootCell(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "lootTemplate", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {200, 290});
  auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
  // Minimum and preferred size are equal, so a layout short of room cannot squeeze the cell.
  size->preferredWidth = size->minWidth = 200;
  size->preferredHeight = size->minHeight = 290;
  auto* cell = rt->gameObject()->AddComponent<ChestLootGUIItem>();

  // The car: rarity backs, the picture over a car icon, the name, the blueprint or car mark.
  eng::RectTransform* car = Stretch(rt, "blueprintGUIItem");
  auto* blueprint = car->gameObject()->AddComponent<BlueprintGUIItem>();
  // The three backs fill the same box; UpdateBacks later keeps the one that matches the car's
  // rarity.
  blueprint->backCommonGO = BoxBack(car, "backCommonGO", eng::Color(0.45f, 0.48f, 0.55f))->gameObject();
  blueprint->backRareGO = BoxBack(car, "backRareGO", eng::Color(0.2f, 0.45f, 0.9f))->gameObject();
  blueprint->backEpicGO = BoxBack(car, "backEpicGO", eng::Color(0.62f, 0.28f, 0.86f))->gameObject();
  // Created before the picture and at the same centre, so the cell has something to show while the
  // picture is still transparent.
  Icon(car, "carIcon", eng::LookIcon::Car, {0, 36}, 150);
  eng::RectTransform* picture = Box(car, "vehicleIconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 36}, {170, 120});
  blueprint->vehicleIconImage = picture->gameObject()->AddComponent<eng::RawImage>();
  // The name covers 58 to 114 from the bottom. The count panel below it ends at 10 + 44 = 54, so
  // the two stay clear of each other.
  blueprint->vehicleNameValueText =
      Label(Box(car, "NameBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 58}, {0, 56}), "vehicleNameValueText", S::kCaptionFontSize,
            S::kBodyText, eng::TextAnchor::MiddleCenter, {6, 0});
  eng::RectTransform* ribbon = Box(car, "blueprintMark", {0, 1}, {1, 1}, {.5f, 1}, {0, -8}, {-24, 34});
  GuiStyle::Dress(*ribbon->gameObject()->AddComponent<eng::Image>(), S::Role::Box, eng::Color(0.55f, 0.85f, 1.0f, 0.9f));
  ribbon->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  LocalizedLabel(ribbon, "Label", "common_blueprint", 22, S::kInk, true);
  blueprint->blueprintMarkGOs.emplace_back(ribbon->gameObject());
  blueprint->carMarkGOs.emplace_back(Icon(car, "carMark", eng::LookIcon::Car, {66, 110}, 50)->gameObject());
  cell->blueprintGUIItem = blueprint;

  // The count of cards.
  eng::RectTransform* count = Box(rt, "cardsCountPanel", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 10}, {120, 44});
  BoxBack(count, "Back", eng::Color(0, 0, 0, 0.55f));
  cell->cardsCountPanel = count->gameObject();
  cell->cardsCountText = Label(count, "cardsCountText", 30, S::kBodyText, eng::TextAnchor::MiddleCenter, {4, 0});

  // Money and experience: a back and an icon per kind, and the amount.
  eng::RectTransform* money = Stretch(rt, "moneyGUIItem");
  cell->moneyGUIItem = money->gameObject();
  // Backs and icons of the three kinds are stacked on one spot, and SetupItem activates one pair.
  // The amount is shared, which is why its box is created last, on top of them.
  cell->softCurrencyBack = BoxBack(money, "softCurrencyBack", eng::Color(0.55f, 0.42f, 0.12f))->gameObject();
  cell->hardCurrencyBack = BoxBack(money, "hardCurrencyBack", eng::Color(0.14f, 0.42f, 0.58f))->gameObject();
  cell->bpExpCurrencyBack = BoxBack(money, "bpExpCurrencyBack", eng::Color(0.2f, 0.5f, 0.3f))->gameObject();
  cell->softCurrencyIcon = Icon(money, "softCurrencyIcon", eng::LookIcon::Coins, {0, 40}, 140)->gameObject();
  cell->hardCurrencyIcon = Icon(money, "hardCurrencyIcon", eng::LookIcon::Gems, {0, 40}, 140)->gameObject();
  cell->bpExpCurrencyIcon = Icon(money, "bpExpCurrencyIcon", eng::LookIcon::Cups, {0, 40}, 140)->gameObject();
  cell->moneyCountText =
      Label(Box(money, "AmountBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 70}), "moneyCountText", 48, S::kBodyText);

  // A chest: its picture over a chest icon.
  eng::RectTransform* chest = Stretch(rt, "chestGUIItem");
  cell->chestGUIItem = chest->gameObject();
  BoxBack(chest, "Back", eng::Color(0.35f, 0.25f, 0.18f));
  Icon(chest, "Icon", eng::LookIcon::Chest, {0, 20}, 150);
  // Five units wider than the icon on each side and with the same centre, so the loaded picture is
  // laid over all of it.
  eng::RectTransform* chestPicture = Box(chest, "chestIcon", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {160, 160});
  cell->chestIcon = chestPicture->gameObject()->AddComponent<eng::RawImage>();

  // The membership badge with its two logos, and the premium pass badge.
  eng::RectTransform* membership = Stretch(rt, "membershipGUIItem");
  cell->membershipGUIItem = membership->gameObject();
  BoxBack(membership, "Back", eng::Color(0.12f, 0.12f, 0.16f));
  BoxBack(Box(membership, "Ring", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150}), "Back", S::kHeaderText);
  eng::Text* kv = Label(Box(membership, "kvLogoImageGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150}), "Logo", 72, S::kInk);
  kv->SetText("KV");
  // Label puts the text on a child object, so the parent box is stored; switching that box shows
  // or hides the whole logo. Both logos share one place, and SetupItem turns on the KV one.
  cell->kvLogoImageGO = kv->transform()->parent()->gameObject();
  eng::Text* zor = Label(Box(membership, "zorLogoImageGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150}), "Logo", 64, S::kInk);
  zor->SetText("ZOR");
  cell->zorLogoImageGO = zor->transform()->parent()->gameObject();
  LocalizedLabel(Box(membership, "TitleBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 60}), "Title", "common_membership", 28,
                 S::kBodyText, true);
  eng::RectTransform* premium = Stretch(rt, "bpPremiumGUIItem");
  cell->bpPremiumGUIItem = premium->gameObject();
  BoxBack(premium, "Back", eng::Color(0.5f, 0.36f, 0.08f));
  Icon(premium, "Icon", eng::LookIcon::Cups, {0, 30}, 150);
  LocalizedLabel(Box(premium, "TitleBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 60}), "Title", "common_premium_pass", 28,
                 S::kBodyText, true);
  return rt->gameObject();
}

eng::GameObject* BuildRewardPopup(eng::World& world) {
  auto* panel = PanelRoot<EarnedRewardPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1400, 760});
  panel->youGotText = Header(window, "earnedreward_you_got", "youGotText");
  // The view is 340 high, which leaves 300 for the content and so room for the 290 high loot cell.
  ScrollListParts list = ScrollList(window, "Scroll", {0, 20}, {1300, 340}, true, "lootParent");
  panel->scrollRect = list.scroll;
  panel->lootParent = list.content->gameObject();
  // The template is kept under the window, outside the list's content, so it takes no place among
  // the cells.
  panel->lootTemplate = BuildLootCell(window);
  panel->lootTemplate->SetActive(false);
  // The click is bound by object and method because a clone of the template would not carry a
  // lambda along.
  LocalizedButton(window, "CloseButton", "common_ok", S::kConfirm, {0, S::kButtonBottom}, {360, 110})
      .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &EarnedRewardPanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildReconnectPanel(eng::World& world) {
  auto* panel = PanelRoot<ReconnectPanel>(world, S::kDimStrong);
  eng::RectTransform* window = Window(panel->transform(), {1200, 640});
  Header(window, "message_disconnect_header");
  // The three rows share the space between header and button: around the window's centre they
  // cover 75 to 145, 0 to 60 and -125 to -15, which leaves 15 units between neighbours.
  panel->reconnectingText = TextRow(window, "reconnectingText", 110, 70, 48);
  panel->reconnectingText->alignment = eng::TextAnchor::MiddleLeft;
  // Moves only the left edge in by 330 units; with left alignment the text keeps its starting
  // point when its length changes.
  static_cast<eng::RectTransform*>(panel->reconnectingText->transform())->SetOffsetMin({330, 0});
  panel->reconnectingText->SetText("Trying to reconnect");
  panel->reconnectStatusText = TextRow(window, "reconnectStatusText", 30, 60, 36, S::kInfoText);
  panel->lastErrorText = TextRow(window, "lastErrorText", -70, 110, 34, S::kErrorText);
  ButtonParts update = LocalizedButton(window, "updateClientButtonGO", "common_update", S::kCancel, {0, S::kButtonBottom},
                                       {420, 110});
  update.localized->uppercase = true;
  update.button->onClick.AddPersistentListener(panel, "OnUpdateClientButtonClick", &ReconnectPanel::OnUpdateClientButtonClick);
  // Hidden from the start; the panel holds the object so that it can bring the button up when
  // needed.
  update.gameObject()->SetActive(false);
  panel->updateClientButtonGO = update.gameObject();
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// The local store's purchase popup: the product, its price and the store's note over two buttons.
eng::GameObject* BuildStorePurchaseDialog(eng::World& world) {
  auto* panel = PanelRoot<StorePurchaseDialogPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1000, 560});
  // Same place and size as Header, but as a plain label without a localisation key, since the
  // panel writes the title itself.
  panel->titleText = Label(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -S::kHeaderTop},
                               {-2 * S::kWindowInset, S::kHeaderHeight}),
                           "titleText", S::kTitleFontSize, S::kHeaderText);
  panel->priceText = TextRow(window, "priceText", 70, 110, 60, S::kCoins);
  panel->messageText = BodyText(panel->transform(), "messageText", -30);
  // BodyText takes no font size, so the smaller one is set afterwards.
  panel->messageText->fontSize = S::kSmallFontSize;
  // Creates one button, binds its click and returns the label for the panel to fill. The centres
  // lie 380 apart and each button is 320 wide, which leaves 60 between them.
  auto button = [&](const char* name, const char* method, float x, const eng::Color& colour,
                    void (StorePurchaseDialogPanel::*click)()) {
    ButtonParts b = LabelledButton(window, name, colour, {x, S::kButtonBottom}, {320, 110});
    b.button->onClick.AddPersistentListener(panel, method, click);
    return b.label;
  };
  panel->buyText = button("BuyButton", "OnBuyButtonClick", -190, S::kConfirm, &StorePurchaseDialogPanel::OnBuyButtonClick);
  panel->cancelText =
      button("CancelButton", "OnCancelButtonClick", 190, S::kNeutral, &StorePurchaseDialogPanel::OnCancelButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// The desktop ads' card: its title, the countdown message and the close button.
eng::GameObject* BuildAdCard(eng::World& world) {
  auto* panel = PanelRoot<AdCardPanel>(world, S::kDimStrong);
  eng::RectTransform* window = Window(panel->transform(), {1000, 520});
  panel->titleText = Label(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -S::kHeaderTop},
                               {-2 * S::kWindowInset, S::kHeaderHeight}),
                           "titleText", S::kTitleFontSize, S::kHeaderText);
  panel->messageText = TextRow(window, "messageText", 0, 110, S::kBodyFontSize, S::kBodyText);
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {0, S::kButtonBottom}, {440, 110});
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &AdCardPanel::OnCloseButtonClick);
  // The button has no localisation key, so the panel needs the label to write its text.
  panel->closeText = close.label;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

/// The shortfall prompt: the missing coins and gems on one line, then cancel, the free video and the store.
eng::GameObject* BuildNotEnoughMoney(eng::World& world) {
  auto* p = PanelRoot<NotEnoughMoneyPanel>(world);
  eng::RectTransform* window = Window(p->transform(), {1200, 560});
  Header(window, "not_enough_money_header");
  // The amounts shown stand side by side in the middle (the row fits them).
  eng::RectTransform* line = Box(window, "AmountsRow", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 40}, {700, 100});
  auto* row = line->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  row->spacing = 16;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  auto* fit = line->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fit->horizontalFit = eng::FitMode::PreferredSize;
  // Each part states its width as minimum and preferred, so the row is laid out by these numbers
  // and not by how long an amount is.
  auto part = [&](const char* name, float width) {
    eng::RectTransform* rt = Box(line, name, {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {width, 90});
    auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
    size->preferredWidth = size->minWidth = width;
    size->preferredHeight = size->minHeight = 90;
    return rt;
  };
  eng::RectTransform* coinsIcon = part("coinsIcon", 80);
  eng::BuiltinLook::Apply(*coinsIcon->gameObject()->AddComponent<eng::Image>(), eng::LookIcon::Coins);
  p->coinsIcon = coinsIcon->gameObject();
  p->coinsCount = Label(part("coinsCount", 220), "Text", 60, S::kCoins, eng::TextAnchor::MiddleLeft, {0, 0});
  // An empty part that separates coins from gems; it is stored so that it can be hidden when only
  // one currency is missing.
  p->spaceObject = part("spaceObject", 60)->gameObject();
  eng::RectTransform* gemsIcon = part("gemsIcon", 80);
  eng::BuiltinLook::Apply(*gemsIcon->gameObject()->AddComponent<eng::Image>(), eng::LookIcon::Gems);
  p->gemsIcon = gemsIcon->gameObject();
  p->gemsCount = Label(part("gemsCount", 220), "Text", 60, S::kGems, eng::TextAnchor::MiddleLeft, {0, 0});
  // The three centres are 380 apart. With widths of 320, 360 and 320 the buttons cover -540 to
  // -220, -180 to 180 and 220 to 540, which leaves 40 between them inside the 1200 wide window.
  LocalizedButton(window, "CancelButton", "common_cancel", S::kNeutral, {-380, S::kButtonBottom}, {320, 110})
      .button->onClick.AddPersistentListener(p, "OnCancelButtonClick", &NotEnoughMoneyPanel::OnCancelButtonClick);
  ButtonParts ad = LocalizedButton(window, "WatchAdButton", "notenoughmoney_watch_ad", S::kCancel, {0, S::kButtonBottom},
                                   {360, 110});
  ad.button->onClick.AddPersistentListener(p, "OnWatchAdButtonClick", &NotEnoughMoneyPanel::OnWatchAdButtonClick);
  p->wathAddButton = ad.gameObject();
  LocalizedButton(window, "VisitStoreButton", "notenoughmoney_visit_store", S::kConfirm, {380, S::kButtonBottom}, {320, 110})
      .button->onClick.AddPersistentListener(p, "OnVisitStoreButtonClick", &NotEnoughMoneyPanel::OnVisitStoreButtonClick);
  p->gameObject()->SetActive(false);
  return p->gameObject();
}

/// The free-money overlay: what happens, the watch button, and the late close button.
eng::GameObject* BuildFreeMoney(eng::World& world) {
  auto* p = PanelRoot<FreeMoneyPanel>(world);
  eng::RectTransform* window = Window(p->transform(), {1000, 520});
  Header(window, "dialog_not_enougth_money_get_free_money");
  LocalizedLabel(Row(window, "BodyBox", 40, 120), "Body", "freemoney_body", S::kBodyFontSize, S::kBodyText);
  LocalizedButton(window, "WatchVideoButton", "free_button_watch_ad", S::kCancel, {-190, S::kButtonBottom}, {340, 110})
      .button->onClick.AddPersistentListener(p, "OnWatchVideoButtonClick", &FreeMoneyPanel::OnWatchVideoButtonClick);
  ButtonParts close = LocalizedButton(window, "CloseButton", "common_cancel", S::kNeutral, {190, S::kButtonBottom}, {320, 110});
  close.button->onClick.AddPersistentListener(p, "OnCloseButtonClick", &FreeMoneyPanel::OnCloseButtonClick);
  // Stored because the panel controls when this button appears; the template itself leaves it
  // active.
  p->closeButtonGO = close.gameObject();
  p->gameObject()->SetActive(false);
  return p->gameObject();
}

// Gives other screens the same loot cell as the reward popup. It comes back active, so a caller
// that wants a hidden template has to switch it off.
eng::GameObject* PanelLayout::LootCell(eng::Transform* parent) { return BuildLootCell(parent); }

eng::GameObject* LoadPanelTemplateFile(eng::World& world, std::string_view file) {
  const std::string name(file);
  const std::vector<std::uint8_t> bytes = eng::Resources::LoadBytes(name);
  eng::Resources::Unload(name);  // the template is built once; the text is not kept
  if (bytes.empty()) {
    eng::Log::Error("Panel template file " + name + " is missing or empty");
    return nullptr;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  eng::SceneTextResult loaded = eng::LoadSceneText(world, text);
  if (!loaded.ok()) {
    eng::Log::Error("Panel template file " + name + ": " + loaded.error);
    return nullptr;
  }
  if (loaded.roots.size() != 1) {
    eng::Log::Error("Panel template file " + name + " holds " + std::to_string(loaded.roots.size()) + " roots, not one");
    for (eng::GameObject* root : loaded.roots) world.DestroyImmediate(root);
    return nullptr;
  }
  return loaded.roots[0];
}

void RegisterFrameworkPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<AdCardPanel>(world, [&world] { return BuildAdCard(world); });
  RegisterPanelTemplate<StorePurchaseDialogPanel>(world, [&world] { return BuildStorePurchaseDialog(world); });
  RegisterPanelTemplate<BasePopupPanel>(world, [&world] { return BuildPopup(world); });
  RegisterPanelTemplate<NotEnoughMoneyPanel>(world, [&world] { return BuildNotEnoughMoney(world); });
  RegisterPanelTemplate<EarnedRewardPanel>(world, [&world] { return BuildRewardPopup(world); });
  RegisterPanelTemplateFile<FreeMoneyPanel>(world, kFreeMoneyPanelFile);
  RegisterSubscriptionPanelTemplates(world);
  RegisterPanelTemplate<ReconnectPanel>(world, [&world] { return BuildReconnectPanel(world); });
}

}  // namespace game
