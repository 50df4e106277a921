#include "game/garage/home/garage_canvas.h"

#include <memory>
#include <utility>

#include "engine/core/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/framework/panel_templates.h"
#include "game/content/db.h"
#include "game/content/subscription_info_panel_data.h"
#include "game/core/settings_manager.h"
#include "game/core/states/states.h"
#include "game/garage/battlepass/battle_pass_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/rotation_helper_panel.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/garage/showroom/garage_orbit_rotator.h"
#include "game/garage/store/special_offer_promo.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/shared_panels.h"
#include "game/physics/extensions.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/garage_canvas_flags.h"
#include "game/progress/gd_manager.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/tutorial_manager.h"

namespace game {
namespace {

// The screens object is static and has no injected members, so it resolves the manager at the
// moment of use and skips the popup when there is none.
GUIManager* Gui() { return DI::DependencyInjector::Resolve<GUIManager>(); }

/// What the controllers know of the garage screens: the canvas's static side.
class CanvasScreens final : public IGarageScreens {
 public:
  bool IsGarageStateCurrent() const override {
    return DirectorNeighbours::app().currentState() == IDirectorApp::StateKind::Garage;
  }
  eng::Event<>& onGarageGUILoaded() override { return GarageCanvas::onGarageGUILoaded(); }
  void AddActionOnGarageGUILoaded(std::function<void()> action) override {
    GarageCanvas::AddActionOnGarageGUILoaded(std::move(action));
  }
  void ShowDailyBonusPanel(std::shared_ptr<Protocol::DailyBonusResultProxy> answer) override {
    if (GUIManager* gui = Gui()) gui->Show<DailyBonusPanel>()->SetupPanel(answer);
  }
  void ShowSeasonRewardPanel(int softMoney, int hardMoney, std::vector<int> carIds, std::function<void()> onClose) override {
    if (GUIManager* gui = Gui())
      gui->Show<EarnedRewardPanel>()->ShowRewardPanel(softMoney, hardMoney, std::move(carIds), false, false, false, true,
                                                      std::move(onClose));
  }
  bool IsStorePanelActive() const override {
    GUIManager* gui = Gui();
    BaseGUIPanel* store = gui ? gui->FindByTypeName("StorePanel") : nullptr;
    return store && store->isActiveAndEnabled();
  }
  void ShowShopRewardPanel(int softMoney) override {
    if (GUIManager* gui = Gui())
      gui->Show<EarnedRewardPanel>()->ShowRewardPanel(softMoney, 0, std::vector<int>{}, false, false, false, false, nullptr);
  }
  void ShowStorePurchasePrizes(const Protocol::ProxyList<Protocol::PrizePartProxy>& parts) override {
    if (GUIManager* gui = Gui()) gui->ShowEarnedPrizes(parts);
  }
  void ShowMessagePopup(const std::string& header, const std::string& message) override {
    if (GUIManager* gui = Gui()) gui->Show<BasePopupPanel>()->ShowMessageLocalized(header, message, nullptr);
  }
};

struct Statics {
  eng::Event<> garageLoaded;
  std::vector<std::function<void()>> queued;
  eng::Ref<GarageOrbitRotator> orbit;
  eng::Ref<GarageCanvas> current;
  CanvasScreens screens;
  /// Made by the first garage of the run.
  std::unique_ptr<SpecialOfferPromoShower> promoShower;
};

Statics& S() {
  // Built on the first call, so code that runs during static initialisation can use it without
  // depending on the order in which source files are initialised.
  static Statics s;
  return s;
}

KV_JOIN_RESET("garage canvas", eng::ResetOrder::Game, [] { GarageCanvas::ResetStaticState(); });

}  // namespace

eng::Event<>& GarageCanvas::onGarageGUILoaded() { return S().garageLoaded; }

void GarageCanvas::AddActionOnGarageGUILoaded(std::function<void()> action) {
  // An empty function is dropped here: calling one later would throw and so cut off the actions
  // queued behind it.
  if (action) S().queued.push_back(std::move(action));
}

std::size_t GarageCanvas::queuedActions() { return S().queued.size(); }

namespace {

/// The queued actions as one combined callback: a throwing action ends the run; the queue is
/// cleared either way.
void RunQueuedActions() {
  // The queue is emptied before the first action runs. An action that queues another therefore
  // adds to a fresh list, which waits for the next run, and cannot disturb the loop over this one.
  auto actions = std::exchange(S().queued, {});
  try {
    for (auto& action : actions) action();
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

}  // namespace

void GarageCanvas::RaiseGarageGUILoaded() {
  Extensions::SafeCall(S().garageLoaded);
  RunQueuedActions();
}

IGarageScreens& GarageCanvas::screens() { return S().screens; }
GarageOrbitRotator* GarageCanvas::orbitCamera() { return S().orbit.get(); }
GarageCanvas* GarageCanvas::current() { return S().current.get(); }

void GarageCanvas::ResetStaticState() {
  S().garageLoaded.Clear();
  S().queued.clear();
  S().orbit = nullptr;
  S().current = nullptr;
  S().promoShower.reset();
}

GarageCanvas* GarageCanvas::Spawn() {
  eng::GameObject* go = eng::World::current().CreateGameObject<eng::RectTransform>("GarageCanvas");
  go->AddComponent<eng::Canvas>();
  go->AddComponent<eng::CanvasScaler>()->referenceResolution = PanelLayout::kReferenceResolution;
  go->SetTag(std::string(GUIManager::MAIN_CANVAS_TAG));
  return go->AddComponent<GarageCanvas>();
}

void GarageCanvas::SetCameraRotatorForNearView() {
  if (GarageOrbitRotator* orbit = orbitCamera()) orbit->SetTargetDistanceAndYAngeDelta(5.0f, 13.0f, true, false);
}

void GarageCanvas::SetCameraRotatorForFarView(bool autoRotate) {
  if (GarageOrbitRotator* orbit = orbitCamera()) orbit->SetTargetDistanceAndYAngeDelta(6.8f, 0.0f, false, autoRotate);
}

void GarageCanvas::SetCameraRotatorForDecals(bool autoRotate) {
  // Passing the camera's present X and Y rotation back as the target changes the distance to 4 and
  // keeps the viewing angle.
  if (GarageOrbitRotator* orbit = orbitCamera())
    orbit->SetTargetDistanceAndXAndYAngle(4.0f, orbit->XRotation(), orbit->YRotation(), false, autoRotate);
}

void GarageCanvas::Set3DCameraActive() {
  if (camera3D) camera3D->SetEnabled(true);
  if (cameraGUI) cameraGUI->SetEnabled(false);
}

void GarageCanvas::SetGUICameraActive() {
  if (camera3D) camera3D->SetEnabled(false);
  if (cameraGUI) cameraGUI->SetEnabled(true);
}

void GarageCanvas::Start() {
  DI::DependencyInjector::InjectObjectsInto(this);
  S().current = this;
  if (!S().promoShower) S().promoShower = std::make_unique<SpecialOfferPromoShower>();
  S().orbit = eng::World::current().FindObjectOfType<GarageOrbitRotator>();
  SetGUICameraActive();
  if (GUIManager* gui = m_guiManager.get()) {
    gui->Show<MainBackgroundPanel>();
    gui->Show<RotationHelperPanel>();
    gui->Show<MainTopPanel>();
    gui->Show<GarageBottomPanel>()->ShowMainPanel();
  }
  Subscribe(true);
  eng::Log::Info("LoadAgreementsIfNeed !!!!!!");
  if (DB* db = m_dbManager.get()) {
    const CommonSettings* common = db->GetCommonSettings();
    const SubscriptionInfoPanelData* legal = db->GetSubscriptionInfoPanelData();
    if (common && common->loadAgreementTextsOnStart && legal) {
      if (legal->privacyPolicyData) legal->privacyPolicyData->LoadAndCacheFullText();
      if (legal->termsOfUseData) legal->termsOfUseData->LoadAndCacheFullText();
    }
  }
  readyAt_ = eng::Time::time() + kGarageGUILoadedDelay;
  if (GDManager* gd = m_gdManager.get())
    if (SeasonsController* seasons = gd->seasonsController()) seasons->CheckIfNeedToUpdateSeason(false);
  ShowBattlePassIfDue();
}

void GarageCanvas::ShowBattlePassIfDue() {
  GDManager* gd = m_gdManager.get();
  const TutorialManager* tutorial = m_tutorialManager.get();
  const bool tutorialRuns = tutorial && tutorial->IsTutorialModeActive();
  const auto& battle = gd ? gd->lastSelectedMultiplayerBattleInfo : nullptr;
  const bool afterLeagueDuel = !tutorialRuns && battle && battle->gameMode == BattleModeType::LeagueDuel;
  if (!afterLeagueDuel && !GarageCanvasFlags::showBattlePassPanelAfterTutorial) return;
  GarageCanvasFlags::showBattlePassPanelAfterTutorial = false;
  if (GUIManager* gui = m_guiManager.get()) gui->Show<BattlePassPanel>();
}

void GarageCanvas::Update() {
  if (readyAt_ < 0 || eng::Time::time() < readyAt_) return;
  // A negative value means nothing is pending. It is set before the work begins, so later updates
  // do not repeat it even if a step below throws.
  readyAt_ = -1;
  GarageIsUp();
}

void GarageCanvas::GarageIsUp() {
  States::HideLoadingScreen();
  eng::Log::Info("Garage scene ready");
  Extensions::SafeCall(S().garageLoaded);
  if (S().promoShower) S().promoShower->CheckIfNeedToShowPromo();
  GuiNeighbours::ads().TryLoadRewardedAds();
  RunQueuedActions();
}

void GarageCanvas::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  auto& event = gd->userDataController()->onSubscriptionStatusChanged;
  // Removing first keeps a second Subscribe(true) from registering the handler twice, which would
  // show the reward popup twice.
  event.Remove(this, &GarageCanvas::OnSubscriptionStatusChanged);
  if (add) event.Add(this, &GarageCanvas::OnSubscriptionStatusChanged);
}

void GarageCanvas::OnSubscriptionStatusChanged(bool wasActive, bool isActive) {
  GDManager* gd = m_gdManager.get();
  const auto& status = gd ? gd->userDataController()->subscriptionStatus() : nullptr;
  // A status without money or cars counts them as none.
  const int soft = status && status->addedMoney ? status->addedMoney->soft : 0;
  const int hard = status && status->addedMoney ? status->addedMoney->hard : 0;
  std::vector<int> cars;
  bool carGift = false;
  if (status)
    for (const auto& car : status->addedCars)
      if (car) {
        cars.push_back(car->dictId);
        carGift = carGift || car->dictId > 0;
      }
  // The popup needs a fresh activation or a gift. From active to active with 50 hard money it
  // shows; from active to active with nothing added it does not. A car makes a gift only with an
  // id above 0, though other ids stay in the list.
  if (!(!wasActive && isActive) && hard <= 0 && soft <= 0 && !carGift) return;
  if (GUIManager* gui = m_guiManager.get())
    gui->Show<EarnedRewardPanel>()->ShowRewardPanel(std::max(0, soft), std::max(0, hard), std::move(cars), false, true,
                                                    false, false, nullptr);
}

void GarageCanvas::OnDisable() {
  Subscribe(false);
  S().orbit = nullptr;
  // A canvas that has already been replaced must not clear its successor's entry.
  if (S().current.get() == this) S().current = nullptr;
}

}  // namespace game

KV_COMPONENT(game::GarageCanvas, "GarageCanvas");
