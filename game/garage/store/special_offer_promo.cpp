#include "game/garage/store/special_offer_promo.h"

#include <algorithm>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/content/chest_type_meta.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/content/iap_product_meta.h"
#include "game/content/league_meta.h"
#include "game/content/loader_helper.h"
#include "game/content/special_offer_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/garage/home/garage_canvas.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_templates.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/special_offer_instance.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

constexpr int kPinnedOfferId = 5;
constexpr int kPinnedOfferCarId = 34;

IAPManager* Purchases() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<IAPManager>() : nullptr;
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void IntListHolder::Add(int value) {
  if (!Contains(value)) values.push_back(value);
}

bool IntListHolder::Contains(int value) const { return std::find(values.begin(), values.end(), value) != values.end(); }

// ---- when to advertise ---------------------------------------------------------------------

SpecialOfferPromoShower::SpecialOfferPromoShower(SpecialOfferPromoShowerServices services)
    : services_(std::move(services)), garageLoadsCount_(std::string(PrefKeys::kGarageLoadsCount), 0) {
  GarageCanvas::onGarageGUILoaded().Remove(eng::HandlerKey::Member(this, &SpecialOfferPromoShower::OnGarageGUILoaded));
  GarageCanvas::onGarageGUILoaded().Add(this, &SpecialOfferPromoShower::OnGarageGUILoaded);
  showedPromoIdList_ = TryCatchPrefs::LoadObjectOrCreateDefault<IntListHolder>(SHOWED_PROMOS_KEY_NAME);
}

SpecialOfferPromoShower::~SpecialOfferPromoShower() {
  GarageCanvas::onGarageGUILoaded().Remove(this, &SpecialOfferPromoShower::OnGarageGUILoaded);
}

int SpecialOfferPromoShower::garageLoadsCount() { return garageLoadsCount_.GetValue(); }

void SpecialOfferPromoShower::OnGarageGUILoaded() {
  garageLoadsCount_.SetValue(garageLoadsCount_.GetValue() + 1);
  ++garageLoadsCountInSession_;
}

bool SpecialOfferPromoShower::TutorialFinished() const {
  if (services_.tutorialFinished) return services_.tutorialFinished();
  if (auto* tutorial = DI::DependencyInjector::Resolve<TutorialManager>())
    return tutorial->globalTutorialStepsData().tutorialFinished();
  return TryCatchPrefs::LoadObjectOrCreateDefault<GlobalTutorialSteps>(PrefKeys::kGlobalTutorialSteps).tutorialFinished();
}

int SpecialOfferPromoShower::RandomBelow(int n) {
  if (n <= 0) return 0;
  if (services_.randomBelow) return services_.randomBelow(n);
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

std::vector<std::shared_ptr<SpecialOfferInstance>> SpecialOfferPromoShower::ActiveOffers() const {
  std::vector<std::shared_ptr<SpecialOfferInstance>> out;
  if (IAPManager* iap = Purchases())
    for (const auto& offer : iap->specialOfferController.specialOffers())
      if (offer && offer->isActive() && offer->specialOfferMeta) out.push_back(offer);
  return out;
}

void SpecialOfferPromoShower::CheckIfNeedToShowPromo() {
  const int loads = garageLoadsCount_.GetValue();
  if (!TutorialFinished() || loads < 3) return;
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  const bool member = gd && gd->userDataController() && gd->userDataController()->isSubscriptionActive();
  const auto offers = ActiveOffers();
  if (offers.empty() && member) return;
  if (garageLoadsCountInSession_ == 1) return;
  const int r = RandomBelow(100);
  if (r < 30 && !member) {
    if (GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>()) gui->ShowSubscriptionInfoPanel();
    return;
  }
  const bool carOwned = gd && gd->carsController() && gd->carsController()->IsCarBought(kPinnedOfferCarId);
  for (const auto& offer : offers)
    if (offer->specialOfferMeta->id == kPinnedOfferId && !carOwned && r < 80) {
      ShowSpecialOfferPromo(kPinnedOfferId);
      return;
    }
  for (const auto& offer : offers) {
    const SpecialOfferMeta& meta = *offer->specialOfferMeta;
    if (showedPromoIdList_.Contains(meta.id)) continue;
    if (meta.carTypeId > 0 && loads % 2 == 0) continue;
    ShowSpecialOfferPromo(meta.id);
    showedPromoIdList_.Add(meta.id);
    TryCatchPrefs::SaveObject(SHOWED_PROMOS_KEY_NAME, showedPromoIdList_);
    return;
  }
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  const int p = db && db->GetCommonSettings() ? db->GetCommonSettings()->garageLoadsPeriodToShowSpecialOfferCarPromoAgain : 0;
  const int rem = p == 0 ? loads : p == -1 ? 0 : loads % p;
  if (rem == 0 ? garageLoadsCountInSession_ <= 1 : garageLoadsCountInSession_ != 2) return;
  std::vector<int> cars;
  for (const auto& offer : offers)
    if (offer->specialOfferMeta->carTypeId > 0) cars.push_back(offer->specialOfferMeta->id);
  if (cars.empty()) return;
  ShowSpecialOfferPromo(cars[std::size_t(RandomBelow(int(cars.size())))]);
}

void SpecialOfferPromoShower::ShowSpecialOfferPromo(int specialOfferId) {
  if (GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>())
    gui->Show<SpecialOfferPromoPanel>()->SetupPanelForSpecialOffer(specialOfferId);
}

// ---- the promo -----------------------------------------------------------------------------

void SpecialOfferPromoPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void SpecialOfferPromoPanel::Show() {
  BaseGUIPanel::Show();
  if (soCarRawImage) soCarRawImage->SetColor(eng::Color(1, 1, 1, 0));
}

void SpecialOfferPromoPanel::ShowPicturePanel(const eng::Ref<eng::GameObject>& shown) {
  for (const auto* go : {&carPicturePanel, &chestPicturePanel, &coinsPicturePanel, &gemsPicturePanel})
    SetActive(*go, go->get() == shown.get());
}

void SpecialOfferPromoPanel::SetupPanelForSpecialOffer(int specialOfferId) {
  InjectDependencies();
  const DB* db = m_dbManager.get();
  specialOffer_ = db ? db->GetSpecialOfferById(specialOfferId) : nullptr;
  specialOfferInstance_ = nullptr;
  IAPManager* iap = Purchases();
  if (iap)
    for (const auto& offer : iap->specialOfferController.specialOffers())
      if (offer && offer->isActive() && offer->specialOfferMeta && offer->specialOfferMeta->id == specialOfferId)
        specialOfferInstance_ = offer;
  if (!specialOffer_) {
    eng::Log::Error("Cant find special offer with id = " + std::to_string(specialOfferId));
    return;
  }
  const SpecialOfferMeta& so = *specialOffer_;
  int league = 1;
  if (so.carTypeId > 0) {
    if (const VehicleMeta* car = db->GetVehicleById(so.carTypeId)) {
      ShowPicturePanel(carPicturePanel);
      league = car->minLeagueId;
      if (soCarRawImage) {
        eng::Ref<eng::RawImage> target = soCarRawImage;
        LoaderHelper::LoadTextureToImageAsync(so.promoPanelBigImagePath, soCarRawImage.get(),
                                              [target](const std::string&, eng::IImageTarget*) {
                                                if (target) target->SetColor(eng::Color::white);
                                              });
      }
    } else {
      eng::Log::Error("Cant find car with id = " + std::to_string(so.carTypeId));
    }
  } else if (so.chestTypeId > 0) {
    ShowPicturePanel(chestPicturePanel);
    if (const ChestTypeMeta* chest = db->GetChestTypeById(so.chestTypeId)) {
      league = chest->lootCardsLeague;
      if (soChestRawImage) {
        soChestRawImage->SetColor(eng::Color(1, 1, 1, 0));
        eng::Ref<eng::RawImage> target = soChestRawImage;
        LoaderHelper::LoadTextureToImageAsync(chest->iconPath.empty() ? chest->iconSmallPath : chest->iconPath,
                                              soChestRawImage.get(), [target](const std::string&, eng::IImageTarget*) {
                                                if (target) target->SetColor(eng::Color::white);
                                              });
      }
    } else {
      // The chest is left without its picture, under the first league.
      eng::Log::Error("Cant find chest type with id = " + std::to_string(so.chestTypeId));
      if (soChestRawImage) soChestRawImage->SetColor(eng::Color(1, 1, 1, 0));
    }
  } else {
    ShowPicturePanel(so.hardCurrency > 0 ? gemsPicturePanel : coinsPicturePanel);
  }
  if (leagueHeaderText) {
    const LeagueMeta* meta = db->GetLeagueById(league);
    leagueHeaderText->SetText(meta ? ExtensionsCommon::ToUpperLocalized(meta->GetLocalizedName()) : std::string());
  }
  SetActive(additionalMoneyPanel, so.hardCurrency > 0 || so.softCurrency > 0);
  SetActive(additionalSoftMoneyPanel, so.softCurrency > 0);
  SetActive(additionalHardMoneyPanel, so.hardCurrency > 0);
  if (additionalSoftMoneyText) additionalSoftMoneyText->SetText(std::to_string(so.softCurrency));
  if (additionalHardMoneyText) additionalHardMoneyText->SetText(std::to_string(so.hardCurrency));
  if (specialOfferInstance_) {
    SetActive(offerEndsPanel, specialOfferInstance_->timeLeftSec < MAX_TIME_LEFT_TO_SHOW_ENDSIN_PANEL);
    if (offerEndsInText) offerEndsInText->SetText(specialOfferInstance_->GetEndsInString());
  }
  const IAPProductMeta* product = iap ? iap->GetIAPForSpecialOffer(specialOfferId) : nullptr;
  if (!product) eng::Log::Error("Cant find iap for soId=" + std::to_string(specialOfferId));
  else if (specialOfferPriceTextLocParam) specialOfferPriceTextLocParam->SetParams(product->price);
}

void SpecialOfferPromoPanel::OnBuyButtonClick() {
  if (IAPManager* iap = Purchases(); iap && specialOffer_) iap->TryBuySpecialOffer(specialOffer_->id);
  Hide();
}

// ---- template ------------------------------------------------------------------------------

void RegisterSpecialOfferPromoPanelTemplate(eng::World& world) {
  using namespace PanelLayout;
  namespace S = GuiStyle;
  using eng::Vector2;
  RegisterPanelTemplate<SpecialOfferPromoPanel>(world, [&world] {
    auto* panel = PanelRoot<SpecialOfferPromoPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), {1200, 800});
    Header(window, "store_special_offer", "Title");
    auto at = [](eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
      return Box(parent, name, anchor, anchor, anchor, position, size);
    };
    auto text = [&](eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float font,
                    const eng::Color& colour) {
      return Label(at(parent, name + "Box", anchor, position, size), name, font, colour, eng::TextAnchor::MiddleCenter, {0, 0});
    };
    panel->leagueHeaderText = text(window, "leagueHeaderText", {.5f, 1}, {0, -140}, {1000, 60}, 40, S::kInfoText);
    eng::RectTransform* pictures = at(window, "Pictures", {.5f, .5f}, {0, 30}, {700, 330});
    BoxBack(pictures, "Back", S::kInset);
    eng::RectTransform* car = Stretch(pictures, "carPicturePanel");
    Icon(car, "CarShape", eng::LookIcon::Car, {0, 0}, 220);
    panel->soCarRawImage = Stretch(car, "soCarRawImage", {20, 20})->gameObject()->AddComponent<eng::RawImage>();
    panel->soCarRawImage->raycastTarget = false;
    panel->carPicturePanel = car->gameObject();
    eng::RectTransform* chest = Stretch(pictures, "chestPicturePanel");
    Icon(chest, "ChestShape", eng::LookIcon::Chest, {0, 0}, 200);
    panel->soChestRawImage = at(chest, "soChestRawImage", {.5f, .5f}, {0, 0}, {280, 280})->gameObject()->AddComponent<eng::RawImage>();
    panel->soChestRawImage->raycastTarget = false;
    panel->chestPicturePanel = chest->gameObject();
    eng::RectTransform* coins = Stretch(pictures, "coinsPicturePanel");
    Icon(coins, "Coins", eng::LookIcon::Coins, {0, 0}, 220);
    panel->coinsPicturePanel = coins->gameObject();
    eng::RectTransform* gems = Stretch(pictures, "gemsPicturePanel");
    Icon(gems, "Gems", eng::LookIcon::Gems, {0, 0}, 220);
    panel->gemsPicturePanel = gems->gameObject();
    eng::RectTransform* money = at(window, "additionalMoneyPanel", {.5f, 0}, {0, 200}, {700, 70});
    panel->additionalMoneyPanel = money->gameObject();
    eng::RectTransform* soft = at(money, "additionalSoftMoneyPanel", {0, .5f}, {0, 0}, {340, 70});
    Icon(soft, "Icon", eng::LookIcon::Coins, {-110, 0}, 56);
    panel->additionalSoftMoneyText = text(soft, "additionalSoftMoneyText", {.5f, .5f}, {40, 0}, {220, 60}, 40, S::kCoins);
    panel->additionalSoftMoneyPanel = soft->gameObject();
    eng::RectTransform* hard = at(money, "additionalHardMoneyPanel", {1, .5f}, {0, 0}, {340, 70});
    Icon(hard, "Icon", eng::LookIcon::Gems, {-110, 0}, 56);
    panel->additionalHardMoneyText = text(hard, "additionalHardMoneyText", {.5f, .5f}, {40, 0}, {220, 60}, 40, S::kGems);
    panel->additionalHardMoneyPanel = hard->gameObject();
    eng::RectTransform* ends = at(window, "offerEndsPanel", {1, 1}, {-40, -140}, {300, 60});
    BoxBack(ends, "Back", S::kInset);
    panel->offerEndsInText = Label(ends, "offerEndsInText", 30, S::kErrorText, eng::TextAnchor::MiddleCenter, {0, 0});
    panel->offerEndsPanel = ends->gameObject();
    ButtonParts buy = LabelledButton(window, "BuyButton", S::kConfirm, {-200, S::kButtonBottom}, {360, 110});
    buy.button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &SpecialOfferPromoPanel::OnBuyButtonClick);
    auto* price = buy.label->gameObject()->AddComponent<TextLocalizationWithParams>();
    price->SetKey("specialofferpromo_buy_param");
    price->SetParams("");
    panel->specialOfferPriceTextLocParam = price;
    LocalizedButton(window, "CloseButton", "common_cancel", S::kCancel, {200, S::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &SpecialOfferPromoPanel::OnCloseButtonClick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game

KV_COMPONENT(game::SpecialOfferPromoPanel, "SpecialOfferPromoPanel");
