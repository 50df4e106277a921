#include "game/gui/framework/panel_templates.h"

#include <tuple>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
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

}  // namespace

void RegisterFrameworkPanelTemplates(eng::World& world) {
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
  RegisterPanelTemplate<EarnedRewardPanel>(world, [&world] {
    auto* p = SimpleScreen<EarnedRewardPanel>(world, "common_reward", &EarnedRewardPanel::OnCloseButtonClick);
    p->summaryText = BodyText(p->transform(), "summaryText", 20);
    return p->gameObject();
  });
  RegisterPanelTemplate<FreeMoneyPanel>(world, [&world] {
    return SimpleScreen<FreeMoneyPanel>(world, "dialog_not_enougth_money_get_free_money", &FreeMoneyPanel::OnCloseButtonClick)
        ->gameObject();
  });
  RegisterPanelTemplate<SubscriptionInfoPanelV2>(world, [&world] {
    return SimpleScreen<SubscriptionInfoPanelV2>(world, "message_subscription_verification_header",
                                                 &SubscriptionInfoPanelV2::OnCloseButtonClick)
        ->gameObject();
  });
  RegisterPanelTemplate<ReconnectPanel>(world, [&world] {
    return SimpleScreen<ReconnectPanel>(world, "message_disconnect_header", nullptr)->gameObject();
  });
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
