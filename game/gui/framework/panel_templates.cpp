#include "game/gui/framework/panel_templates.h"

#include <tuple>

#include "engine/core/game_object.h"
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

eng::RectTransform* Box(eng::Transform* parent, const std::string& name, eng::Vector2 anchorMin, eng::Vector2 anchorMax,
                        eng::Vector2 pivot, eng::Vector2 position, eng::Vector2 sizeDelta) {
  eng::World& world = *parent->gameObject()->world();
  eng::GameObject* go = world.CreateGameObject<eng::RectTransform>(name, parent);
  auto* rt = static_cast<eng::RectTransform*>(go->transform());
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(sizeDelta);
  return rt;
}

eng::RectTransform* Stretch(eng::Transform* parent, const std::string& name, eng::Vector2 inset) {
  return Box(parent, name, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-2 * inset.x, -2 * inset.y});
}

eng::Image* Fill(eng::GameObject* go, const eng::Color& color) {
  auto* img = go->AddComponent<eng::Image>();
  img->SetColor(color);
  return img;
}

eng::Text* Label(eng::Transform* parent, const std::string& name, float fontSize, const eng::Color& color,
                 eng::TextAnchor alignment, eng::Vector2 inset) {
  auto* text = Stretch(parent, name, inset)->gameObject()->AddComponent<eng::Text>();
  text->fontSize = fontSize;
  text->alignment = alignment;
  text->SetColor(color);
  text->raycastTarget = false;
  return text;
}

TextLocalization* LocalizedLabel(eng::Transform* parent, const std::string& name, const std::string& key,
                                 float fontSize, const eng::Color& color, bool uppercase) {
  eng::Text* text = Label(parent, name, fontSize, color);
  auto* loc = text->gameObject()->AddComponent<TextLocalization>();
  loc->key = key;
  loc->uppercase = uppercase;
  return loc;
}

eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const eng::Color& color) {
  eng::RectTransform* w = Box(root, "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, size);
  Fill(w->gameObject(), color);
  return w;
}

}  // namespace PanelLayout

namespace {

using namespace PanelLayout;

const eng::Color kYellow(0.96f, 0.72f, 0.12f), kGreen(0.2f, 0.72f, 0.36f), kInk(0.08f, 0.09f, 0.12f),
    kHeader(1.0f, 0.84f, 0.3f), kBody(0.92f, 0.93f, 0.96f), kGems(0.35f, 0.85f, 1.0f), kCoins(1.0f, 0.88f, 0.25f);

/// A dialog button template: coloured box, label with a localisation key, layout size.
eng::GameObject* ButtonTemplate(eng::Transform* parent, const std::string& name, const eng::Color& color,
                                bool withPrice) {
  eng::RectTransform* rt = Box(parent, name, {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 0}, {340, 110});
  eng::GameObject* go = rt->gameObject();
  Fill(go, color);
  go->AddComponent<eng::Button>();
  auto* size = go->AddComponent<eng::LayoutElement>();
  size->preferredWidth = 340;
  size->preferredHeight = 110;
  eng::Text* label = Label(rt, "Label", 36, kInk, eng::TextAnchor::MiddleCenter, withPrice ? eng::Vector2{0, 0} : eng::Vector2{16, 0});
  if (withPrice) {
    auto* lrt = static_cast<eng::RectTransform*>(label->transform());
    lrt->SetSizeDelta({-110, 0});
    lrt->SetAnchoredPosition({40, 0});
    for (auto [icon, c] : {std::pair{"gemsIcon", kGems}, std::pair{"coinsIcon", kCoins}}) {
      eng::RectTransform* i = Box(rt, icon, {0, .5f}, {0, .5f}, {0, .5f}, {28, 0}, {60, 60});
      Fill(i->gameObject(), c)->raycastTarget = false;
    }
  }
  label->gameObject()->AddComponent<TextLocalization>();
  go->SetActive(false);
  return go;
}

eng::GameObject* BuildPopup(eng::World& world) {
  auto* panel = PanelRoot<BasePopupPanel>(world);
  eng::Transform* root = panel->transform();
  eng::RectTransform* window = Window(root, {1200, 620});
  panel->headerTextLocale = LocalizedLabel(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -36}, {-80, 96}),
                                           "headerTextLocale", "", 60, kHeader);
  eng::RectTransform* messageBox = Box(window, "Message", {0, 0}, {1, 1}, {.5f, .5f}, {0, 30}, {-140, -330});
  panel->messageTextLocale = LocalizedLabel(messageBox, "messageTextLocale", "", 40, kBody);
  eng::RectTransform* row = Box(window, "buttonsParent", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 48}, {0, 110});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 36;
  group->childForceExpandWidth = false;
  auto* fit = row->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fit->horizontalFit = eng::FitMode::PreferredSize;
  fit->verticalFit = eng::FitMode::Unconstrained;
  panel->buttonsParent = row->gameObject();
  panel->yellowButtonGO = ButtonTemplate(window, "yellowButtonGO", kYellow, false);
  panel->greenButtonGO = ButtonTemplate(window, "greenButtonGO", kGreen, false);
  panel->greenWithCostButtonGO = ButtonTemplate(window, "greenWithCostButtonGO", kGreen, true);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// A window with a title key, an optional body text and a close button bound to `close`.
template <class T>
T* SimpleScreen(eng::World& world, const std::string& titleKey, void (T::*close)()) {
  auto* panel = PanelRoot<T>(world);
  eng::RectTransform* window = Window(panel->transform(), {1000, 520});
  LocalizedLabel(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -36}, {-80, 96}), "Text", titleKey, 56, kHeader);
  if (close) {
    eng::RectTransform* b = Box(window, "CloseButton", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 48}, {320, 110});
    Fill(b->gameObject(), kGreen);
    b->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, "OnCloseButtonClick", close);
    LocalizedLabel(b, "Label", "common_ok", 40, kInk);
  }
  panel->gameObject()->SetActive(false);
  return panel;
}

eng::Text* BodyText(eng::Transform* panelRoot, const std::string& name, float y) {
  eng::Transform* window = panelRoot->GetChild(0);
  return Label(Box(window, name + "Box", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, y}, {-80, 70}), name, 40, kBody);
}

/// An icon of the built-in look, centred in the parent.
eng::GameObject* Icon(eng::Transform* parent, const std::string& name, eng::LookIcon icon, eng::Vector2 position, float size) {
  eng::RectTransform* rt = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {size, size});
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, icon);
  image->raycastTarget = false;
  return rt->gameObject();
}

/// A rounded back over the whole parent in a colour.
eng::GameObject* Back(eng::Transform* parent, const std::string& name, const eng::Color& color) {
  eng::RectTransform* rt = Stretch(parent, name);
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, eng::LookSprite::Button);
  image->SetColor(color);
  image->raycastTarget = false;
  return rt->gameObject();
}

/// The loot cell: 200 x 290, one part per loot type, every part laid over the same box.
eng::GameObject* BuildLootCell(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "lootTemplate", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {200, 290});
  auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
  size->preferredWidth = size->minWidth = 200;
  size->preferredHeight = size->minHeight = 290;
  auto* cell = rt->gameObject()->AddComponent<ChestLootGUIItem>();

  // The car: rarity backs, the picture over a car icon, the name, the blueprint or car mark.
  eng::RectTransform* car = Stretch(rt, "blueprintGUIItem");
  auto* blueprint = car->gameObject()->AddComponent<BlueprintGUIItem>();
  blueprint->backCommonGO = Back(car, "backCommonGO", eng::Color(0.45f, 0.48f, 0.55f));
  blueprint->backRareGO = Back(car, "backRareGO", eng::Color(0.2f, 0.45f, 0.9f));
  blueprint->backEpicGO = Back(car, "backEpicGO", eng::Color(0.62f, 0.28f, 0.86f));
  Icon(car, "carIcon", eng::LookIcon::Car, {0, 36}, 150);
  eng::RectTransform* picture = Box(car, "vehicleIconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 36}, {170, 120});
  blueprint->vehicleIconImage = picture->gameObject()->AddComponent<eng::RawImage>();
  blueprint->vehicleNameValueText =
      Label(Box(car, "NameBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 58}, {0, 56}), "vehicleNameValueText", 24, kBody,
            eng::TextAnchor::MiddleCenter, {6, 0});
  eng::RectTransform* ribbon = Box(car, "blueprintMark", {0, 1}, {1, 1}, {.5f, 1}, {0, -8}, {-24, 34});
  Fill(ribbon->gameObject(), eng::Color(0.55f, 0.85f, 1.0f, 0.9f))->raycastTarget = false;
  LocalizedLabel(ribbon, "Label", "common_blueprint", 22, kInk, true);
  blueprint->blueprintMarkGOs.emplace_back(ribbon->gameObject());
  blueprint->carMarkGOs.emplace_back(Icon(car, "carMark", eng::LookIcon::Car, {66, 110}, 50));
  cell->blueprintGUIItem = blueprint;

  // The count of cards.
  eng::RectTransform* count = Box(rt, "cardsCountPanel", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 10}, {120, 44});
  Fill(count->gameObject(), eng::Color(0, 0, 0, 0.55f))->raycastTarget = false;
  cell->cardsCountPanel = count->gameObject();
  cell->cardsCountText = Label(count, "cardsCountText", 30, kBody, eng::TextAnchor::MiddleCenter, {4, 0});

  // Money and experience: a back and an icon per kind, and the amount.
  eng::RectTransform* money = Stretch(rt, "moneyGUIItem");
  cell->moneyGUIItem = money->gameObject();
  cell->softCurrencyBack = Back(money, "softCurrencyBack", eng::Color(0.55f, 0.42f, 0.12f));
  cell->hardCurrencyBack = Back(money, "hardCurrencyBack", eng::Color(0.14f, 0.42f, 0.58f));
  cell->bpExpCurrencyBack = Back(money, "bpExpCurrencyBack", eng::Color(0.2f, 0.5f, 0.3f));
  cell->softCurrencyIcon = Icon(money, "softCurrencyIcon", eng::LookIcon::Coins, {0, 40}, 140);
  cell->hardCurrencyIcon = Icon(money, "hardCurrencyIcon", eng::LookIcon::Gems, {0, 40}, 140);
  cell->bpExpCurrencyIcon = Icon(money, "bpExpCurrencyIcon", eng::LookIcon::Cups, {0, 40}, 140);
  cell->moneyCountText =
      Label(Box(money, "AmountBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 70}), "moneyCountText", 48, kBody);

  // A chest: its picture over a chest icon.
  eng::RectTransform* chest = Stretch(rt, "chestGUIItem");
  cell->chestGUIItem = chest->gameObject();
  Back(chest, "Back", eng::Color(0.35f, 0.25f, 0.18f));
  Icon(chest, "Icon", eng::LookIcon::Chest, {0, 20}, 150);
  eng::RectTransform* chestPicture = Box(chest, "chestIcon", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {160, 160});
  cell->chestIcon = chestPicture->gameObject()->AddComponent<eng::RawImage>();

  // The membership badge with its two logos, and the premium pass badge.
  eng::RectTransform* membership = Stretch(rt, "membershipGUIItem");
  cell->membershipGUIItem = membership->gameObject();
  Back(membership, "Back", eng::Color(0.12f, 0.12f, 0.16f));
  Fill(Box(membership, "Ring", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150})->gameObject(), kHeader)->raycastTarget = false;
  eng::Text* kv = Label(Box(membership, "kvLogoImageGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150}), "Logo", 72, kInk);
  kv->SetText("KV");
  cell->kvLogoImageGO = kv->transform()->parent()->gameObject();
  eng::Text* zor = Label(Box(membership, "zorLogoImageGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {150, 150}), "Logo", 64, kInk);
  zor->SetText("ZOR");
  cell->zorLogoImageGO = zor->transform()->parent()->gameObject();
  LocalizedLabel(Box(membership, "TitleBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 60}), "Title", "common_membership", 28, kBody,
                 true);
  eng::RectTransform* premium = Stretch(rt, "bpPremiumGUIItem");
  cell->bpPremiumGUIItem = premium->gameObject();
  Back(premium, "Back", eng::Color(0.5f, 0.36f, 0.08f));
  Icon(premium, "Icon", eng::LookIcon::Cups, {0, 30}, 150);
  LocalizedLabel(Box(premium, "TitleBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 24}, {0, 60}), "Title", "common_premium_pass", 28, kBody,
                 true);
  return rt->gameObject();
}

eng::GameObject* BuildRewardPopup(eng::World& world) {
  auto* panel = PanelRoot<EarnedRewardPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1460, 760});
  panel->youGotText = LocalizedLabel(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -36}, {-80, 96}), "youGotText",
                                     "earnedreward_you_got", 64, kHeader);
  eng::RectTransform* view = Box(window, "Scroll", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 20}, {1340, 340});
  view->gameObject()->AddComponent<eng::RectMask>();
  Fill(view->gameObject(), eng::Color(0, 0, 0, 0.25f));
  eng::RectTransform* row = Box(view, "lootParent", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {0, 300});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 20;
  group->padding.left = group->padding.right = 20;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  auto* fit = row->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fit->horizontalFit = eng::FitMode::PreferredSize;
  fit->verticalFit = eng::FitMode::Unconstrained;
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = row;
  scroll->horizontal = true;
  scroll->vertical = false;
  panel->scrollRect = scroll;
  panel->lootParent = row->gameObject();
  panel->lootTemplate = BuildLootCell(window);
  panel->lootTemplate->SetActive(false);
  eng::RectTransform* b = Box(window, "CloseButton", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 48}, {360, 110});
  Fill(b->gameObject(), kGreen);
  b->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, "OnCloseButtonClick",
                                                                             &EarnedRewardPanel::OnCloseButtonClick);
  LocalizedLabel(b, "Label", "common_ok", 40, kInk);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildReconnectPanel(eng::World& world) {
  auto* panel = PanelRoot<ReconnectPanel>(world, eng::Color(0, 0, 0, 0.75f));
  eng::RectTransform* window = Window(panel->transform(), {1200, 640});
  LocalizedLabel(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -36}, {-80, 96}), "Text", "message_disconnect_header", 60,
                 kHeader);
  auto line = [&](const std::string& name, float y, float height, float fontSize, const eng::Color& color) {
    return Label(Box(window, name + "Box", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, y}, {-120, height}), name, fontSize, color);
  };
  panel->reconnectingText = line("reconnectingText", 110, 70, 48, kBody);
  panel->reconnectingText->alignment = eng::TextAnchor::MiddleLeft;
  static_cast<eng::RectTransform*>(panel->reconnectingText->transform())->SetOffsetMin({330, 0});
  panel->reconnectingText->SetText("Trying to reconnect");
  panel->reconnectStatusText = line("reconnectStatusText", 30, 60, 36, eng::Color(0.7f, 0.85f, 1.0f));
  panel->lastErrorText = line("lastErrorText", -70, 110, 34, eng::Color(1.0f, 0.55f, 0.5f));
  eng::RectTransform* b = Box(window, "updateClientButtonGO", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 48}, {420, 110});
  Fill(b->gameObject(), kYellow);
  b->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, "OnUpdateClientButtonClick",
                                                                             &ReconnectPanel::OnUpdateClientButtonClick);
  LocalizedLabel(b, "Label", "common_update", 40, kInk, true);
  b->gameObject()->SetActive(false);
  panel->updateClientButtonGO = b->gameObject();
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// The local store's purchase popup: the product, its price and the store's note over two buttons.
eng::GameObject* BuildStorePurchaseDialog(eng::World& world) {
  auto* panel = PanelRoot<StorePurchaseDialogPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1000, 560});
  panel->titleText = Label(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -36}, {-80, 96}), "titleText", 56, kHeader);
  panel->priceText =
      Label(Box(window, "priceTextBox", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, 70}, {-80, 110}), "priceText", 60, kCoins);
  panel->messageText = BodyText(panel->transform(), "messageText", -30);
  panel->messageText->fontSize = 32;
  auto button = [&](const char* name, const char* method, float x, const eng::Color& colour,
                    void (StorePurchaseDialogPanel::*click)()) {
    eng::RectTransform* b = Box(window, name, {.5f, 0}, {.5f, 0}, {.5f, 0}, {x, 48}, {320, 110});
    Fill(b->gameObject(), colour);
    b->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, method, click);
    return Label(b, "Label", 40, kInk);
  };
  panel->buyText = button("BuyButton", "OnBuyButtonClick", -190, kGreen, &StorePurchaseDialogPanel::OnBuyButtonClick);
  panel->cancelText = button("CancelButton", "OnCancelButtonClick", 190, eng::Color(0.62f, 0.64f, 0.7f),
                             &StorePurchaseDialogPanel::OnCancelButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterFrameworkPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<StorePurchaseDialogPanel>(world, [&world] { return BuildStorePurchaseDialog(world); });
  RegisterPanelTemplate<BasePopupPanel>(world, [&world] { return BuildPopup(world); });
  RegisterPanelTemplate<NotEnoughMoneyPanel>(world, [&world] {
    auto* p = SimpleScreen<NotEnoughMoneyPanel>(world, "not_enough_money_header", &NotEnoughMoneyPanel::OnCloseButtonClick);
    p->softText = BodyText(p->transform(), "softText", 50);
    p->hardText = BodyText(p->transform(), "hardText", -30);
    // The currency of each line, left of its amount.
    for (auto [text, icon, c] : {std::tuple{p->softText.get(), "coinsIcon", kCoins}, std::tuple{p->hardText.get(), "gemsIcon", kGems}}) {
      eng::RectTransform* i = Box(text->transform()->parent(), icon, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-90, 0}, {48, 48});
      Fill(i->gameObject(), c)->raycastTarget = false;
    }
    return p->gameObject();
  });
  RegisterPanelTemplate<EarnedRewardPanel>(world, [&world] { return BuildRewardPopup(world); });
  RegisterPanelTemplate<FreeMoneyPanel>(world, [&world] {
    return SimpleScreen<FreeMoneyPanel>(world, "dialog_not_enougth_money_get_free_money", &FreeMoneyPanel::OnCloseButtonClick)
        ->gameObject();
  });
  RegisterPanelTemplate<SubscriptionInfoPanelV2>(world, [&world] {
    return SimpleScreen<SubscriptionInfoPanelV2>(world, "message_subscription_verification_header",
                                                 &SubscriptionInfoPanelV2::OnCloseButtonClick)
        ->gameObject();
  });
  RegisterPanelTemplate<ReconnectPanel>(world, [&world] { return BuildReconnectPanel(world); });
  RegisterPanelTemplate<GarageBottomPanel>(world, [&world] {
    auto* panel = PanelRoot<GarageBottomPanel>(world, eng::Color(0, 0, 0, 0));
    auto* rt = static_cast<eng::RectTransform*>(panel->transform());
    rt->SetAnchors({0, 0}, {1, 0});
    rt->SetPivot({.5f, 0});
    rt->SetSizeDelta({0, 140});
    panel->gameObject()->GetComponent<eng::Image>()->SetColor(eng::Color(0.1f, 0.11f, 0.16f, 0.95f));
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game
