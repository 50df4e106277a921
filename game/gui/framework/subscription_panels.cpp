#include "game/gui/framework/subscription_panels.h"

#include <algorithm>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/content/db.h"
#include "game/content/iap_product_meta.h"
#include "game/content/subscription_info_panel_data.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/framework/panel_templates.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

IAPManager* Purchases() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<IAPManager>() : nullptr;
}

bool MembershipActive(const DI::Dependency<GDManager>& gd) {
  return gd.get() && gd.get()->userDataController() && gd.get()->userDataController()->isSubscriptionActive();
}

void OpenPage(const std::optional<AgreementInfo>& info) {
  if (info && !info->hyperLinkURL.empty()) GuiNeighbours::addressOpener().Open(info->hyperLinkURL);
}

void BuyMembership() {
  IAPManager* iap = Purchases();
  const IAPProductMeta* product = iap ? iap->GetSubscriptionIAP() : nullptr;
  if (!product) {
    eng::Log::Error("Cant find subscriptionIap!");
    return;
  }
  iap->TryToBuyIAP(product->id);
}

}  // namespace

// ---- membership ----------------------------------------------------------------------------

void SubscriptionInfoPanelV2::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

std::optional<std::string> SubscriptionInfoPanelV2::ColumnBody(const MiddleText& column, const DB& db) {
  if (column.vehicleIds.empty()) return std::nullopt;
  std::string text = column.bodyTextKey.empty() ? std::string() : LocalizationManager::GetLocale(column.bodyTextKey);
  if (!text.empty()) text += "\n";
  bool first = true;
  for (int id : column.vehicleIds) {
    const VehicleMeta* car = db.GetVehicleById(id);
    if (!car) {
      eng::Log::Error("SubscriptionInfoPanelV2: no car " + std::to_string(id) + " in the dictionary");
      continue;
    }
    if (!first) text += "\n";
    text += car->name;
    first = false;
  }
  return ExtensionsCommon::ToUpperLocalized(text);
}

void SubscriptionInfoPanelV2::Show() {
  BaseGUIPanel::Show();
  Subscribe(true);
  Draw();
  SetActive(closeButtonGO, true);
  fadeLeft_ = closeButtonAppearTime;
  fading_ = true;
  SetFadeAlpha(closeButtonAppearTime > 0 ? 0.0f : 1.0f);
}

void SubscriptionInfoPanelV2::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  if (!gd || !gd->userDataController()) return;
  auto& event = gd->userDataController()->onSubscriptionStatusChanged;
  event.Remove(this, &SubscriptionInfoPanelV2::OnSubscriptionStatusChanged);
  if (add) event.Add(this, &SubscriptionInfoPanelV2::OnSubscriptionStatusChanged);
}

void SubscriptionInfoPanelV2::SetFadeAlpha(float alpha) {
  if (!closeButtonImage) return;
  eng::Color c = closeButtonImage->color();
  c.a = alpha;
  closeButtonImage->SetColor(c);
}

void SubscriptionInfoPanelV2::Update() {
  if (!fading_) return;
  fadeLeft_ -= eng::Time::deltaTime();
  if (fadeLeft_ > 0 && closeButtonAppearTime > 0) {
    SetFadeAlpha(std::clamp(1.0f - fadeLeft_ / closeButtonAppearTime, 0.0f, 1.0f));
    return;
  }
  fadeLeft_ = 0;
  SetFadeAlpha(1.0f);
  fading_ = false;
}

void SubscriptionInfoPanelV2::OnDisable() {
  fading_ = false;
  Subscribe(false);
}

void SubscriptionInfoPanelV2::Draw() {
  const DB* db = m_dbManager.get();
  const SubscriptionInfoPanelData* data = db ? db->GetSubscriptionInfoPanelData() : nullptr;
  if (data) {
    const MiddleText* columns[] = {data->leftRaw ? &*data->leftRaw : nullptr, data->centerRaw ? &*data->centerRaw : nullptr,
                                   data->rightRaw ? &*data->rightRaw : nullptr};
    const eng::Ref<TextLocalization>* headers[] = {&leftHeaderText, &centerHeaderText, &rightHeaderText};
    const eng::Ref<TextLocalization>* bodies[] = {&leftBodyText, &centerBodyText, &rightBodyText};
    for (int i = 0; i < 3; ++i) {
      if (!columns[i]) continue;
      if (*headers[i]) (*headers[i])->SetKey(columns[i]->headerTextKey);
      if (!*bodies[i]) continue;
      if (auto text = ColumnBody(*columns[i], *db)) (*bodies[i])->SetText(*text);
      else (*bodies[i])->SetKey(columns[i]->bodyTextKey);
    }
    IAPManager* iap = Purchases();
    if (const IAPProductMeta* product = iap ? iap->GetSubscriptionIAP() : nullptr) {
      // The note is a format of the price (as the older screen shows it); shown raw it read "{0}".
      if (noteText)
        noteText->SetText(ExtensionsCommon::TryFormat(LocalizationManager::GetLocale(data->noteTextAndroidKey), product->price));
      if (buyButtonText) {
        if (data->freePeriodDays > 0) {
          buyButtonText->SetKey("subscriptioninfo_buy_button_text");
          buyButtonText->SetParams(std::to_string(data->freePeriodDays), product->price);
        } else {
          buyButtonText->SetKey("subscriptioninfo_buy_button_text_no_free_period");
          buyButtonText->SetParams(product->price);
        }
      }
    }
  }
  const bool member = MembershipActive(m_gdManager);
  SetActive(buyButtonGO, !member);
  SetActive(bouhgtButtonGO, member);
}

void SubscriptionInfoPanelV2::OnBuyButtonClick() { BuyMembership(); }

void SubscriptionInfoPanelV2::OnPrivacyPolicyHyperLinkButtonClick() {
  if (const DB* db = m_dbManager.get(); db && db->GetSubscriptionInfoPanelData()) OpenPage(db->GetSubscriptionInfoPanelData()->privacyPolicyData);
}

void SubscriptionInfoPanelV2::OnTermsOfUseHypeLinkButtonClick() {
  if (const DB* db = m_dbManager.get(); db && db->GetSubscriptionInfoPanelData()) OpenPage(db->GetSubscriptionInfoPanelData()->termsOfUseData);
}

void SubscriptionInfoPanelV2::OnCancellationHypeLinkButtonClick() {
  if (const DB* db = m_dbManager.get(); db && db->GetSubscriptionInfoPanelData()) OpenPage(db->GetSubscriptionInfoPanelData()->cancellationData);
}

// ---- the older membership screen -----------------------------------------------------------

void SubscriptionInfoPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void SubscriptionInfoPanel::Show() {
  BaseGUIPanel::Show();
  const DB* db = m_dbManager.get();
  const SubscriptionInfoPanelData* data = db ? db->GetSubscriptionInfoPanelData() : nullptr;
  if (!data) return;
  if (supportText) supportText->SetKey(data->supportTextKey);
  if (plusText) plusText->SetKey(data->plusTextKey);
  if (auto* card = gameObject()->GetComponentInChildren<ChestLootGUIItem>(true))
    card->SetupItem(ChestLootGUIItem::ChestLootType::CARD, data->carId, 1, false);
  IAPManager* iap = Purchases();
  if (const IAPProductMeta* product = iap ? iap->GetSubscriptionIAP() : nullptr) {
    if (costText) costText->SetText(product->price);
    if (noteText) noteText->SetText(ExtensionsCommon::TryFormat(LocalizationManager::GetLocale(data->noteTextAndroidKey), product->price));
  }
  const bool member = MembershipActive(m_gdManager);
  SetActive(buyTextGO, !member);
  SetActive(buyButtonGO, !member);
  SetActive(bouhgtButtonGO, member);
  auto show = [](const eng::Ref<eng::GameObject>& go, const std::optional<AgreementInfo>& info, bool inApp) {
    SetActive(go, info && (inApp ? info->showInAppButton : info->showHyperLinkButton));
  };
  show(privacyPolicyInAppButtonGO, data->privacyPolicyData, true);
  show(privacyPolicyHyperLinkButtonGO, data->privacyPolicyData, false);
  show(termsOfUseInAppButtonGO, data->termsOfUseData, true);
  show(termsOfUseHyperLinkButtonGO, data->termsOfUseData, false);
  SetActive(kvLogo, true);
  SetActive(zorLogo, false);
}

void SubscriptionInfoPanel::OnBuyButtonClick() { BuyMembership(); }

void SubscriptionInfoPanel::OnPrivacyPolicyHyperLinkButtonClick() {
  if (const DB* db = m_dbManager.get(); db && db->GetSubscriptionInfoPanelData()) OpenPage(db->GetSubscriptionInfoPanelData()->privacyPolicyData);
}

void SubscriptionInfoPanel::OnTermsOfUseHypeLinkButtonClick() {
  if (const DB* db = m_dbManager.get(); db && db->GetSubscriptionInfoPanelData()) OpenPage(db->GetSubscriptionInfoPanelData()->termsOfUseData);
}

void SubscriptionInfoPanel::OnPrivacyPolicyInAppButtonClick() {
  const DB* db = m_dbManager.get();
  const SubscriptionInfoPanelData* data = db ? db->GetSubscriptionInfoPanelData() : nullptr;
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (data && data->privacyPolicyData && gui) gui->Show<AgreementPanel>()->ShowAgreement(*data->privacyPolicyData);
}

void SubscriptionInfoPanel::OnTermsOfUseInAppButtonClick() {
  const DB* db = m_dbManager.get();
  const SubscriptionInfoPanelData* data = db ? db->GetSubscriptionInfoPanelData() : nullptr;
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (data && data->termsOfUseData && gui) gui->Show<AgreementPanel>()->ShowAgreement(*data->termsOfUseData);
}

// ---- legal text viewer ---------------------------------------------------------------------

std::vector<std::string> AgreementPanel::SetupPages(const std::string& text) {
  std::vector<std::string> out;
  std::string page;
  for (char c : text) {
    page += c;
    if ((c == '\n' && page.size() >= 4001) || page.size() >= 6001) out.push_back(std::exchange(page, {}));
  }
  if (!page.empty()) out.push_back(page);
  return out;
}

void AgreementPanel::ShowAgreement(const AgreementInfo& info) {
  if (header) header->SetText(ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale(info.name)));
  if (bodyText) bodyText->SetText("");
  SetActive(loadingPanel, true);
  pages.clear();
  const int request = ++request_;
  if (const auto& cached = info.GetCachedFullText(); cached && !cached->empty()) {
    OnTextLoaded(*cached);
    return;
  }
  eng::Ref<AgreementPanel> self(this);
  UtilsCommon::LoadTextFromWeb(
      info.inAppTextUrl,
      [self, request](std::string text) {
        if (self && self->request_ == request) self->OnTextLoaded(text);
      },
      [self, request] {
        if (self && self->request_ == request) self->OnTextFailed();
      });
}

void AgreementPanel::OnTextLoaded(const std::string& text) {
  SetActive(loadingPanel, false);
  pages = SetupPages(text);
  SetCurrentPage(0);
}

void AgreementPanel::OnTextFailed() {
  SetActive(loadingPanel, false);
  if (bodyText) bodyText->SetText("Load text failed.");
}

void AgreementPanel::SetCurrentPage(int index) {
  if (index < 0 || index >= int(pages.size())) return;
  currentPageIndex = index;
  if (pageIndexText)
    pageIndexText->SetText(
        ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("agreementpanel_page_param_2"), index + 1, int(pages.size())));
  if (bodyText) bodyText->SetText(pages[std::size_t(index)]);
  if (contentParent) contentParent->SetAnchoredPosition({20, 0});
}

// ---- templates -----------------------------------------------------------------------------

namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

eng::RectTransform* At(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  return Box(parent, name, anchor, anchor, anchor, position, size);
}

eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  return Label(At(parent, name + "Box", anchor, position, size), name, fontSize, color, alignment, {0, 0});
}

template <class T>
eng::GameObject* LinkButton(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 position, T* panel,
                            const char* method, void (T::*click)()) {
  ButtonParts b = LocalizedButton(parent, name, key, S::kNeutral, position, {300, 70}, {.5f, 0}, 24);
  b.button->onClick.AddPersistentListener(panel, method, click);
  return b.gameObject();
}

eng::GameObject* BuildMembership(eng::World& world) {
  auto* panel = PanelRoot<SubscriptionInfoPanelV2>(world);
  eng::RectTransform* window = Window(panel->transform(), {1400, 860});
  Header(window, "subscriptioninfo_header", "Title");
  const char* names[] = {"left", "center", "right"};
  eng::Ref<TextLocalization>* headers[] = {&panel->leftHeaderText, &panel->centerHeaderText, &panel->rightHeaderText};
  eng::Ref<TextLocalization>* bodies[] = {&panel->leftBodyText, &panel->centerBodyText, &panel->rightBodyText};
  for (int i = 0; i < 3; ++i) {
    eng::RectTransform* column = At(window, std::string(names[i]) + "Column", {.5f, 1}, {-440.0f + 440.0f * i, -150}, {410, 400});
    BoxBack(column, "Back", S::kInset);
    eng::Text* title = TextAt(column, std::string(names[i]) + "HeaderText", {.5f, 1}, {0, -20}, {380, 60}, 34, S::kHeaderText);
    auto* titleLoc = title->gameObject()->AddComponent<TextLocalization>();
    titleLoc->uppercase = true;
    *headers[i] = titleLoc;
    eng::Text* body = TextAt(column, std::string(names[i]) + "BodyText", {.5f, 1}, {0, -90}, {370, 290}, 28, S::kBodyText,
                             eng::TextAnchor::UpperCenter);
    *bodies[i] = body->gameObject()->AddComponent<TextLocalization>();
  }
  panel->noteText = TextAt(window, "noteText", {.5f, 0}, {0, 250}, {1300, 60}, 24, S::kInfoText);
  ButtonParts buy = LabelledButton(window, "BuyButton", S::kConfirm, {0, 150}, {560, 100});
  buy.button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &SubscriptionInfoPanelV2::OnBuyButtonClick);
  auto* buyLoc = buy.label->gameObject()->AddComponent<TextLocalizationWithParams>();
  buyLoc->SetKey("subscriptioninfo_buy_button_text_no_free_period");
  buyLoc->SetParams("");
  panel->buyButtonText = buyLoc;
  panel->buyButtonGO = buy.gameObject();
  eng::RectTransform* bought = At(window, "bouhgtButtonGO", {.5f, 0}, {0, 150}, {560, 100});
  BoxBack(bought, "Back", S::kInset);
  LocalizedLabel(bought, "Label", "subscriptioninfo_bought", 36, S::kHeaderText, true);
  panel->bouhgtButtonGO = bought->gameObject();
  LinkButton(window, "PrivacyPolicyButton", "subscriptioninfo_privacy_policy", {-330, 40}, panel, "OnPrivacyPolicyHyperLinkButtonClick",
             &SubscriptionInfoPanelV2::OnPrivacyPolicyHyperLinkButtonClick);
  LinkButton(window, "TermsOfUseButton", "subscriptioninfo_terms_of_use", {0, 40}, panel, "OnTermsOfUseHypeLinkButtonClick",
             &SubscriptionInfoPanelV2::OnTermsOfUseHypeLinkButtonClick);
  LinkButton(window, "CancellationButton", "subscriptioninfo_cancellation", {330, 40}, panel, "OnCancellationHypeLinkButtonClick",
             &SubscriptionInfoPanelV2::OnCancellationHypeLinkButtonClick);
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-24, -24}, {80, 80}, {1, 1});
  close.label->SetText("");
  Icon(close.gameObject()->transform(), "Icon", eng::LookIcon::Close, {0, 0}, 48);
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &SubscriptionInfoPanelV2::OnCloseButtonClick);
  panel->closeButtonGO = close.gameObject();
  panel->closeButtonImage = close.image;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildOldMembership(eng::World& world) {
  auto* panel = PanelRoot<SubscriptionInfoPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1300, 820});
  Header(window, "subscriptioninfo_header", "Title");
  eng::Text* support = TextAt(window, "supportText", {.5f, 1}, {180, -150}, {800, 120}, 32, S::kBodyText);
  panel->supportText = support->gameObject()->AddComponent<TextLocalization>();
  eng::Text* plus = TextAt(window, "plusText", {.5f, 1}, {180, -290}, {800, 120}, 32, S::kHeaderText);
  panel->plusText = plus->gameObject()->AddComponent<TextLocalization>();
  eng::RectTransform* cardBox = At(window, "Card", {0, 1}, {60, -140}, {200, 290});
  LootCell(cardBox);
  panel->kvLogo = TextAt(window, "kvLogo", {0, 1}, {40, -40}, {240, 60}, 32, S::kHeaderText)->transform()->parent()->gameObject();
  panel->kvLogo->GetComponentInChildren<eng::Text>()->SetText("KORVESSA");
  panel->zorLogo = At(window, "zorLogo", {0, 1}, {40, -40}, {240, 60})->gameObject();
  panel->costText = TextAt(window, "costText", {.5f, 0}, {0, 300}, {600, 60}, 40, S::kCoins);
  panel->noteText = TextAt(window, "noteText", {.5f, 0}, {0, 240}, {1200, 50}, 24, S::kInfoText);
  eng::Text* buyText = TextAt(window, "buyTextGO", {.5f, 0}, {0, 370}, {600, 50}, 30, S::kBodyText);
  buyText->gameObject()->AddComponent<TextLocalization>()->SetKey("subscriptioninfo_old_buy_text");
  panel->buyTextGO = buyText->transform()->parent()->gameObject();
  ButtonParts buy = LocalizedButton(window, "BuyButton", "common_buy", S::kConfirm, {0, 130}, {400, 100});
  buy.button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &SubscriptionInfoPanel::OnBuyButtonClick);
  panel->buyButtonGO = buy.gameObject();
  eng::RectTransform* bought = At(window, "bouhgtButtonGO", {.5f, 0}, {0, 130}, {400, 100});
  BoxBack(bought, "Back", S::kInset);
  LocalizedLabel(bought, "Label", "subscriptioninfo_bought", 36, S::kHeaderText, true);
  panel->bouhgtButtonGO = bought->gameObject();
  panel->privacyPolicyInAppButtonGO = LinkButton(window, "PrivacyPolicyInAppButton", "subscriptioninfo_privacy_policy", {-480, 40}, panel,
                                                 "OnPrivacyPolicyInAppButtonClick", &SubscriptionInfoPanel::OnPrivacyPolicyInAppButtonClick);
  panel->privacyPolicyHyperLinkButtonGO = LinkButton(window, "PrivacyPolicyHyperLinkButton", "subscriptioninfo_privacy_policy_web", {-160, 40},
                                                     panel, "OnPrivacyPolicyHyperLinkButtonClick",
                                                     &SubscriptionInfoPanel::OnPrivacyPolicyHyperLinkButtonClick);
  panel->termsOfUseInAppButtonGO = LinkButton(window, "TermsOfUseInAppButton", "subscriptioninfo_terms_of_use", {160, 40}, panel,
                                              "OnTermsOfUseInAppButtonClick", &SubscriptionInfoPanel::OnTermsOfUseInAppButtonClick);
  panel->termsOfUseHyperLinkButtonGO = LinkButton(window, "TermsOfUseHyperLinkButton", "subscriptioninfo_terms_of_use_web", {480, 40}, panel,
                                                  "OnTermsOfUseHypeLinkButtonClick", &SubscriptionInfoPanel::OnTermsOfUseHypeLinkButtonClick);
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-24, -24}, {80, 80}, {1, 1});
  close.label->SetText("");
  Icon(close.gameObject()->transform(), "Icon", eng::LookIcon::Close, {0, 0}, 48);
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &SubscriptionInfoPanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildAgreement(eng::World& world) {
  auto* panel = PanelRoot<AgreementPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1300, 900});
  panel->header = TextAt(window, "header", {.5f, 1}, {0, -40}, {1100, 80}, S::kTitleFontSize, S::kHeaderText);
  eng::RectTransform* view = At(window, "Text", {.5f, 1}, {0, -140}, {1200, 580});
  BoxBack(view, "Back", S::kInset);
  eng::RectTransform* content = Box(view, "contentParent", {0, 1}, {1, 1}, {0, 1}, {20, 0}, {-40, 560});
  panel->contentParent = content;
  panel->bodyText = Label(content, "bodyText", 24, S::kBodyText, eng::TextAnchor::UpperLeft, {0, 10});
  panel->bodyText->shrinkToFit = false;  // paged by its lines, always at its size
  eng::RectTransform* loading = At(view, "loadingPanel", {.5f, .5f}, {0, 0}, {600, 80});
  LocalizedLabel(loading, "Label", "common_loading", 36, S::kInfoText);
  panel->loadingPanel = loading->gameObject();
  panel->pageIndexText = TextAt(window, "pageIndexText", {.5f, 0}, {0, 70}, {300, 60}, 34, S::kBodyText);
  ButtonParts prev = LabelledButton(window, "PrevPageButton", S::kNeutral, {-260, 60}, {110, 90});
  prev.label->SetText("");
  Icon(prev.gameObject()->transform(), "Icon", eng::LookIcon::ArrowLeft, {0, 0}, 56);
  prev.button->onClick.AddPersistentListener(panel, "PrevPageButton", &AgreementPanel::PrevPageButton);
  ButtonParts next = LabelledButton(window, "NextPageButton", S::kNeutral, {260, 60}, {110, 90});
  next.label->SetText("");
  Icon(next.gameObject()->transform(), "Icon", eng::LookIcon::ArrowRight, {0, 0}, 56);
  next.button->onClick.AddPersistentListener(panel, "NextPageButton", &AgreementPanel::NextPageButton);
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-24, -24}, {80, 80}, {1, 1});
  close.label->SetText("");
  Icon(close.gameObject()->transform(), "Icon", eng::LookIcon::Close, {0, 0}, 48);
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &AgreementPanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterSubscriptionPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<SubscriptionInfoPanelV2>(world, [&world] { return BuildMembership(world); });
  RegisterPanelTemplate<SubscriptionInfoPanel>(world, [&world] { return BuildOldMembership(world); });
  RegisterPanelTemplate<AgreementPanel>(world, [&world] { return BuildAgreement(world); });
}

}  // namespace game

KV_COMPONENT(game::SubscriptionInfoPanelV2, "SubscriptionInfoPanelV2");
KV_COMPONENT(game::SubscriptionInfoPanel, "SubscriptionInfoPanel");
KV_COMPONENT(game::AgreementPanel, "AgreementPanel");
