#include "game/progress/gd_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/analytics/analytics_helper.h"
#include "game/content/db.h"
#include "game/content/rs.h"
#include "game/core/localization_manager.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/identity/user_id_helper.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/extensions.h"
#include "game/progress/analytics_helper_progress_analytics.h"
#include "game/progress/battle_pass_controller.h"
#include "game/progress/cards_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/chests_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/daily_bonus_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/iap_manager.h"
#include "game/progress/leaderboards_controller.h"
#include "game/progress/payload_text.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/rate_us_controller.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/shop_items_controller.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/special_offers_controller.h"

namespace game {

GDManager::GDManager() = default;
// The watch handler holds a bare `this`, so it has to come off an outside protocol before this
// object's memory goes. OnDestroy leaves that handler in place, which makes this the last point to
// remove it.
GDManager::~GDManager() { WatchProtocol(false); }

// ---- pause and selection ------------------------------------------------------------------

void GDManager::SetPause(bool pause) {
  // A repeated request ends here, so listeners hear real changes and not every call. The flag is
  // written before the event is raised, so a listener that reads it sees the new value.
  if (pause == isPaused_) return;
  eng::Time::SetTimeScale(pause ? 0.0f : 1.0f);
  isPaused_ = pause;
  Extensions::SafeCall(onPauseChanged, pause);
}

// The selection is made on first use and kept from then on. The resolved DB is dereferenced
// without a check, so a DB must be registered before anything asks for the last car, track or ride
// mode.
RideSelection& GDManager::selection() const {
  if (!selection_) selection_ = std::make_unique<RideSelection>(*DI::DependencyInjector::Resolve<DB>());
  return *selection_;
}

eng::Event<int>& GDManager::onLastSelectedCarIdChanged() { return selection().onLastSelectedCarIdChanged; }
int GDManager::lastSelectedCarId() { return selection().lastSelectedCarId(); }
void GDManager::SetLastSelectedCarId(int carId) { selection().SetLastSelectedCarId(carId); }
int GDManager::lastSelectedTrackId() const { return selection().lastSelectedTrackId(); }
void GDManager::SetLastSelectedTrackId(int trackId) { selection().SetLastSelectedTrackId(trackId); }
RideMode GDManager::lastSelectedRideMode() { return selection().lastSelectedRideMode(); }
void GDManager::SetLastSelectedRideMode(RideMode mode) { selection().SetLastSelectedRideMode(mode); }

// GRIND counts as multiplayer because it is played as a custom battle created on the server (see
// TryStartGrindRide). CAR_MISSION and TUTORIAL give false.
bool GDManager::IsLastSelectedRideModeMultiplayer() {
  RideMode m = lastSelectedRideMode();
  return m == RideMode::MULTIPLAYER_DRIFT_KING || m == RideMode::MULTIPLAYER_FREEROAM || m == RideMode::GRIND;
}

// ---- the controllers ----------------------------------------------------------------------

namespace {

// The purchase manager's offer controller while one is in the scene, else the neighbours' one.
SpecialOffersController& OfferController() {
  // Looked up on each call rather than kept, so the answer follows the purchase manager as it
  // appears in or leaves the scene.
  if (IAPManager* iap = DI::DependencyInjector::Resolve<IAPManager>()) return iap->specialOfferController;
  return DirectorNeighbours::specialOffers();
}

}  // namespace

// Each manager is released only if the cars controller it holds is this director's own; a binding
// made by someone else stays. The comparison needs carsController_ still alive, so this has to run
// before the controllers are reset.
void GDManager::UnbindCustomization() {
  // The customisation manager outlives the controllers: it lets go of those it was given here.
  if (DI::DependencyInjector::IsCached<CustomizationManager>())
    if (CustomizationManager* customization = DI::DependencyInjector::Resolve<CustomizationManager>())
      if (carsController_ && customization->services().cars == carsController_.get()) customization->SetServices({});
  if (DI::DependencyInjector::IsCached<DecalsManager>())
    if (DecalsManager* decals = DI::DependencyInjector::Resolve<DecalsManager>())
      if (carsController_ && decals->carsController() == carsController_.get()) decals->SetCarsController(nullptr);
}

// The resets run in the exact reverse of the order in CreateControllers, so a controller goes
// before the ones it was given: leaderboards before seasons, battle pass before rate-us, chests
// before cards. A new controller should be added at the mirrored place in both methods.
void GDManager::DropControllers() {
  UnbindCustomization();
  battlePassController_.reset();
  leaderboardsController_.reset();
  seasonsController_.reset();
  dailyBonusController_.reset();
  rateUsController_.reset();
  shopItemsController_.reset();
  carsController_.reset();
  chestsController_.reset();
  cardsController_.reset();
}

// Works on whatever protocol_ points to now, so callers switch the watch off before they assign
// another protocol and on again afterwards. The director's own protocol is skipped, since its
// lifetime is the director's own business.
void GDManager::WatchProtocol(bool watch) {
  if (!protocol_ || protocol_ == ownProtocol_.get()) return;
  // Kept without an owner: the notice must reach a director already marked destroyed too.
  const eng::HandlerKey key = eng::HandlerKey::Member(this, &GDManager::OnProtocolDestroying);
  // Removing first keeps a single handler however often the watch is switched on, and is all that
  // is needed to switch it off.
  protocol_->onDestroying.Remove(key);
  if (watch) protocol_->onDestroying.Add(key, [this] { OnProtocolDestroying(); });
}

// Called while the protocol is going away. The controllers refer to it, so they are dropped here
// and not left until the director's own end. Afterwards Subscribe and Unsubscribe do nothing until
// UseProtocol brings another protocol.
void GDManager::OnProtocolDestroying() {
  // The login events belong to whoever owned the protocol and may be gone already; only the
  // protocol's own handlers are removed.
  onConnectAndLoginSuccess_ = nullptr;
  onReconnectAndLoginSuccess_ = nullptr;
  // Needs protocol_ still set, as Unsubscribe returns at once without it. The two login events
  // were nulled above, which makes it pass over them.
  Unsubscribe();
  DropControllers();
  userDataController_->ForgetProtocol();
  protocol_ = nullptr;
}

// Needs protocol_ set. It may run again at any time and replaces the whole set; the new
// controllers have seen neither dictionaries nor account state, which reach them through
// OnLoadDictionaries and ApplyInitialUserState.
void GDManager::CreateControllers() {
  Protocol& p = *protocol_;
  UserDataController& user = *userDataController_;
  CustomizationManager* customization = DI::DependencyInjector::Resolve<CustomizationManager>();
  DecalsManager* decals = DI::DependencyInjector::Resolve<DecalsManager>();
  // Made only when there are none yet, so screens handed in through SetProgressScreens survive a
  // rebuild for another protocol.
  if (!progressScreens_) progressScreens_ = std::make_unique<ProgressScreensStandIn>(user);
  garageScreens_ = &DirectorNeighbours::garageScreens();
  if (!progressAnalytics_) progressAnalytics_ = std::make_unique<AnalyticsHelperProgressAnalytics>();
  // The old set goes as a whole before the first new controller is made. Replacing them one by one
  // would leave, for example, the old chests controller referring to a cards controller already
  // destroyed.
  DropControllers();
  // The wallet is there from construction; the chests need the cards, so those come first.
  cardsController_ = std::make_unique<CardsController>(p, user, *progressAnalytics_);
  chestsController_ = std::make_unique<ChestsController>(p, user, *cardsController_, *progressScreens_);
  carsController_ = std::make_unique<CarsController>(
      CarsControllerServices{&p, &user, customization, decals, progressScreens_.get(), progressAnalytics_.get()});
  shopItemsController_ = std::make_unique<ShopItemsController>(ShopItemsControllerServices{
      &p, &user, cardsController_.get(), progressScreens_.get(), garageScreens_, progressAnalytics_.get()});
  // openStorePage is read when the callback runs, not now, so it can be set or changed after the
  // controllers exist. The callback keeps a bare `this`, which holds because the director owns the
  // controller.
  rateUsController_ = std::make_unique<RateUsController>(RateUsControllerServices{
      &user, &eng::Platform::review(),
      [this] {
        if (openStorePage) openStorePage();
        else eng::Log::Warning("No store page to open");
      },
      ClientBuildVersion});
  // The tutorial manager is looked up each time the steps are asked for, so it need not exist yet.
  // Without one the callback returns null.
  dailyBonusController_ = std::make_unique<DailyBonusController>(DailyBonusControllerServices{
      &p, &user, carsController_.get(), customization, garageScreens_, nullptr, [] {
        const TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
        return tutorial ? &tutorial->globalTutorialStepsData() : nullptr;
      }});
  seasonsController_ = std::make_unique<SeasonsController>(SeasonsControllerServices{
      &p, &user, carsController_.get(), chestsController_.get(), garageScreens_, nullptr,
      [](std::shared_ptr<Protocol::SpecialOfferProxy> offer) { DirectorNeighbours::specialOffers().AddSpecialOffer(offer); }});
  // Takes the seasons controller by reference, so it can only be made once that one exists.
  leaderboardsController_ =
      std::make_unique<LeaderboardsController>(LeaderboardsControllerSettings{}, *seasonsController_, &eng::Platform::games());
  battlePassController_ = std::make_unique<BattlePassController>(
      BattlePassControllerServices{&p, &user, rateUsController_.get(), nullptr});
  // Cards and cars need each other. Cards are built first, so they get the cars controller through
  // this setter once it exists.
  cardsController_->SetCarsController(carsController_.get());
  // The decals and customisation managers live outside this set and either may be absent. Each
  // gets a plain pointer to the new cars controller, which UnbindCustomization takes back before
  // that controller is destroyed.
  if (decals) decals->SetCarsController(carsController_.get());
  if (customization)
    customization->SetServices(
        CustomizationManagerServices{&p, &user, carsController_.get(), progressScreens_.get(), m_db.get()});
}

// Controllers take the screens when they are made, so new screens mean a new set of controllers.
// Null is ignored and the current screens stay.
void GDManager::SetProgressScreens(std::unique_ptr<IProgressScreens> screens) {
  if (!screens) return;
  progressScreens_ = std::move(screens);
  if (!protocol_) return;  // made on wake
  // Before InitIfNeed has run there are no handlers to move: Start subscribes later. After it, the
  // handlers come off for the rebuild and go back on, so no protocol answer is handled while the
  // controllers are being swapped.
  const bool subscribed = m_initialized;
  if (subscribed) Unsubscribe();
  CreateControllers();
  if (subscribed) Subscribe();
}

// Moves the director to another protocol. Either login event may be null, in which case Subscribe
// leaves it out. Called before Awake, it makes Awake keep this protocol; called before Start, it
// leaves the subscribing to Start.
void GDManager::UseProtocol(Protocol& protocol, eng::Event<>* onConnectAndLoginSuccess,
                            eng::Event<bool>* onReconnectAndLoginSuccess) {
  // This and the next call act on the old protocol, so both must come before protocol_ is
  // overwritten; otherwise the old one would keep handlers pointing at this director.
  Unsubscribe();
  WatchProtocol(false);
  protocol_ = &protocol;
  WatchProtocol(true);
  onConnectAndLoginSuccess_ = onConnectAndLoginSuccess;
  onReconnectAndLoginSuccess_ = onReconnectAndLoginSuccess;
  CreateControllers();
  if (m_initialized) Subscribe();
}

// ---- start --------------------------------------------------------------------------------

void GDManager::Awake() {
  if (protocol_) return;  // UseProtocol came first
  // With a server manager, the protocol and both login events are borrowed from it, and the
  // protocol is watched because it can go first. Without one, the director makes a protocol of its
  // own and the login events stay null.
  if (ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>()) {
    protocol_ = &server->protocol();
    WatchProtocol(true);
    onConnectAndLoginSuccess_ = &server->onConnectAndLoginSuccess();
    onReconnectAndLoginSuccess_ = &server->onReconnectAndLoginSuccess();
  } else {
    ownProtocol_ = std::make_unique<Protocol>();
    protocol_ = ownProtocol_.get();
  }
  CreateControllers();
}

void GDManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }

void GDManager::Start() {
  // Taken back in OnDestroy, which first checks that the registered director is still this one.
  IdentityNeighbours::SetDirector(this);
  UserIDHelper::Initialize();
  InitIfNeed();
  Subscribe();
}

// Does its work once. The injection comes before the lines that read m_db and m_settingsManager,
// and the flag is set last; UseProtocol and SetProgressScreens read that flag to tell whether they
// must subscribe themselves.
void GDManager::InitIfNeed() {
  if (m_initialized) return;
  DI::DependencyInjector::MakeDependenciesInjected(this);
  RS::Init();
  AnalyticsHelper::Initialize();
  if (DB* db = m_db.get()) {
    db->onLoadDictionaries.Remove(this, &GDManager::OnLoadDictionaries);
    db->onLoadDictionaries.Add(this, &GDManager::OnLoadDictionaries);
  }
  if (SettingsManager* settings = m_settingsManager.get()) settings->ApplyQualitySettings();
  SetTargetFrameRate(targetFrameRate);
  m_initialized = true;
}

// The rate is also kept in lastTargetFrameRate, so others can read which one was last asked for
// through this method.
void GDManager::SetTargetFrameRate(int rate) {
  eng::Time::SetTargetFrameRate(rate);
  lastTargetFrameRate = rate;
}

// Each handler is removed before it is added, so calling this twice still leaves one of each. With
// two, a single mission reward would be applied twice and its chest added twice. A handler added
// here needs its matching Remove in Unsubscribe.
void GDManager::Subscribe() {
  if (!protocol_) return;
  Protocol& p = *protocol_;
  p.battleStartEvent().onGetResponce().Remove(this, &GDManager::OnBattleStartEventHandler);
  p.battleStartEvent().onGetResponce().Add(this, &GDManager::OnBattleStartEventHandler);
  p.unexpectedExitToGarageEvent().onGetResponce().Remove(this, &GDManager::OnUnexpectedExitToGarageEvent);
  p.unexpectedExitToGarageEvent().onGetResponce().Add(this, &GDManager::OnUnexpectedExitToGarageEvent);
  // Null when the director runs on its own protocol, or when UseProtocol was given no event.
  if (onConnectAndLoginSuccess_) {
    onConnectAndLoginSuccess_->Remove(this, &GDManager::OnConnectAndLoginSuccess);
    onConnectAndLoginSuccess_->Add(this, &GDManager::OnConnectAndLoginSuccess);
  }
  if (onReconnectAndLoginSuccess_) {
    onReconnectAndLoginSuccess_->Remove(this, &GDManager::OnReconnectAndLoginSuccess);
    onReconnectAndLoginSuccess_->Add(this, &GDManager::OnReconnectAndLoginSuccess);
  }
  p.messageEvent().onGetResponce().Remove(this, &GDManager::MessageEvent_onGetResponce);
  p.messageEvent().onGetResponce().Add(this, &GDManager::MessageEvent_onGetResponce);
  p.missionCompleteRequest().onGetResponce().Remove(this, &GDManager::MissionCompleteRequest_onGetResponce);
  p.missionCompleteRequest().onGetResponce().Add(this, &GDManager::MissionCompleteRequest_onGetResponce);
  p.missionAdBonusRequest().onGetResponce().Remove(this, &GDManager::MissionAdBonusRequest_onGetResponce);
  p.missionAdBonusRequest().onGetResponce().Add(this, &GDManager::MissionAdBonusRequest_onGetResponce);
  p.playerJoinedEvent().onGetResponce().Remove(this, &GDManager::PlayerJoinedEvent_onGetResponce);
  p.playerJoinedEvent().onGetResponce().Add(this, &GDManager::PlayerJoinedEvent_onGetResponce);
  p.playerLeftEvent().onGetResponce().Remove(this, &GDManager::PlayerLeftEvent_onGetResponce);
  p.playerLeftEvent().onGetResponce().Add(this, &GDManager::PlayerLeftEvent_onGetResponce);
  p.grindAdBonusRequest().onGetResponce().Remove(this, &GDManager::GrindAdBonusRequest_onGetResponce);
  p.grindAdBonusRequest().onGetResponce().Add(this, &GDManager::GrindAdBonusRequest_onGetResponce);
  p.multiplayerAdBonusRequest().onGetResponce().Remove(this, &GDManager::MultiplayerAdBonusRequest_onGetResponce);
  p.multiplayerAdBonusRequest().onGetResponce().Add(this, &GDManager::MultiplayerAdBonusRequest_onGetResponce);
  subscribed_ = true;
}

// Must run while protocol_ and the login events still point at the objects subscribed to. A second
// call, or one before any Subscribe, returns at once.
void GDManager::Unsubscribe() {
  if (!subscribed_ || !protocol_) return;
  Protocol& p = *protocol_;
  p.battleStartEvent().onGetResponce().Remove(this, &GDManager::OnBattleStartEventHandler);
  p.unexpectedExitToGarageEvent().onGetResponce().Remove(this, &GDManager::OnUnexpectedExitToGarageEvent);
  if (onConnectAndLoginSuccess_) onConnectAndLoginSuccess_->Remove(this, &GDManager::OnConnectAndLoginSuccess);
  if (onReconnectAndLoginSuccess_) onReconnectAndLoginSuccess_->Remove(this, &GDManager::OnReconnectAndLoginSuccess);
  p.messageEvent().onGetResponce().Remove(this, &GDManager::MessageEvent_onGetResponce);
  p.missionCompleteRequest().onGetResponce().Remove(this, &GDManager::MissionCompleteRequest_onGetResponce);
  p.missionAdBonusRequest().onGetResponce().Remove(this, &GDManager::MissionAdBonusRequest_onGetResponce);
  p.playerJoinedEvent().onGetResponce().Remove(this, &GDManager::PlayerJoinedEvent_onGetResponce);
  p.playerLeftEvent().onGetResponce().Remove(this, &GDManager::PlayerLeftEvent_onGetResponce);
  p.grindAdBonusRequest().onGetResponce().Remove(this, &GDManager::GrindAdBonusRequest_onGetResponce);
  p.multiplayerAdBonusRequest().onGetResponce().Remove(this, &GDManager::MultiplayerAdBonusRequest_onGetResponce);
  subscribed_ = false;
}

// Cuts the ties to objects that live on: protocol events, the customisation and decals managers,
// the DB and the identity side. The controllers themselves stay until the destructor, and so does
// the watch on the protocol, which may still end in between.
void GDManager::OnDestroy() {
  Unsubscribe();
  UnbindCustomization();
  if (DB* db = m_db.get()) db->onLoadDictionaries.Remove(this, &GDManager::OnLoadDictionaries);
  // If another director has registered itself meanwhile, its registration is left alone. The cast
  // makes both sides pointers to the same base, so the addresses can be compared.
  if (&IdentityNeighbours::director() == static_cast<IIdentityDirector*>(this)) IdentityNeighbours::SetDirector(nullptr);
}

// Hands the loaded DB to the controllers in turn. They are used without a check, so
// CreateControllers must have run first.
void GDManager::OnLoadDictionaries() {
  eng::Log::Info("GDManager.OnLoadDictionaries");
  DB& db = *m_db;
  chestsController_->InitDictionaryInfo(db);
  cardsController_->InitDictionaryInfo(db);
  carsController_->InitDictionaryInfo(db);
  shopItemsController_->InitDictionaryInfo(db);
  rateUsController_->Initialize();
  dailyBonusController_->InitDictionaryInfo(db);
  seasonsController_->InitDictionaryInfo(db);
  leaderboardsController_->InitDictionaryInfo(db);
  battlePassController_->InitDictionaryInfo(db);
  // The offers the account state brings need their records (once; the purchase manager sets up
  // its own controller itself).
  OfferController().Initialize(db);
}

// ---- the account state --------------------------------------------------------------------

void GDManager::SetupInitialUserState(std::shared_ptr<Protocol::UserStateProxy> state) {
  ApplyInitialUserState(state);
}

void GDManager::SetupInitialUserStateOnReconnect(std::shared_ptr<Protocol::UserStateProxy> state) {
  // A reconnect refreshes the same account state as a login but does not call the decals manager's
  // OnLogin.
  ApplyInitialUserState(state);
}

void GDManager::ApplyInitialUserState(const std::shared_ptr<Protocol::UserStateProxy>& state) {
  // A null state is logged and changes nothing, so the controllers keep what they had.
  if (!state) {
    eng::Log::Error("SetupInitialUserState without a user state");
    return;
  }
  userDataController_->SetupData(*protocol_, state);
  // The server counts in milliseconds and the chests in seconds: 90500 becomes 90.5. The division
  // is done in float, so the fraction is kept.
  chestsController_->SetNextFreeChestInSec(static_cast<float>(state->nextFreeChestIn) / 1000.0f);
  chestsController_->SetNextComboChestInSec(static_cast<float>(state->nextComboChestIn) / 1000.0f);
  chestsController_->SetChests(state->chests);
  chestsController_->SetSlots(state->slots);
  carsController_->SetCars(state->cars);
  carsController_->SetCardsController(cardsController_.get());
  cardsController_->SetCards(state->cards);
  // The injected manager is preferred and the resolved one is the fallback. The items are
  // assigned, not added, so applying a state again does not pile up duplicates.
  if (m_customizationManager.get()) m_customizationManager->customizationItems = state->customizations;
  else if (CustomizationManager* c = DI::DependencyInjector::Resolve<CustomizationManager>())
    c->customizationItems = state->customizations;
  OfferController().SetSpecialOffers(state->specialOffers);
  // Passed on in milliseconds as it came, unlike the two chest times above.
  dailyBonusController_->SetNextDailyBonusInMs(state->nextDailyBonusIn);
  seasonsController_->SetSeasonData(state->serverSeasonState, state->userSeason);
  battlePassController_->SetUserData(state);
  // With no owned car the selection stays as it is: there is nothing better to select.
  const auto& owned = carsController_->cars();
  // Runs after SetCars, since it asks which cars are owned. If the selected car is not among them,
  // the first non-null entry is taken: with car 7 selected and a list of null, 3, 5, the selection
  // becomes 3.
  if (!owned.empty() && !carsController_->IsCarBought(lastSelectedCarId())) {
    for (const auto& car : owned)
      if (car) {
        SetLastSelectedCarId(car->dictId);
        break;
      }
  }
}

// ---- per frame ----------------------------------------------------------------------------

void GDManager::Update() {
  // The controllers are gone once the protocol has been destroyed, while frames can still come,
  // hence the checks.
  if (chestsController_) chestsController_->UpdateState();
  if (cardsController_) cardsController_->UpdateState();
  if (eng::Input::GetKeyDown("f7")) LocalizationManager::SetLanguage(SystemLanguage::English);
  if (eng::Input::GetKeyDown("f8")) LocalizationManager::SetLanguage(SystemLanguage::Russian);
}

// ---- league battle ------------------------------------------------------------------------

void GDManager::GoToBattleQueue() {
  // Shows the queue screen at once, has the app check the bundles of the league's scenes, and
  // sends the queue request from the callback. With no DB or an unknown league the list is empty,
  // but the check is still called.
  lastSelectedLeagueId = userDataController_->league;
  DirectorNeighbours::screens().ShowBattleQueuePanel();
  std::vector<std::string> sceneNames;
  if (DB* db = DI::DependencyInjector::Resolve<DB>())
    if (const LeagueMeta* league = db->GetLeagueById(lastSelectedLeagueId))
      for (int trackId : league->tracks)
        if (const TrackMeta* track = db->GetTrackById(trackId))
          if (std::find(sceneNames.begin(), sceneNames.end(), track->sceneName) == sceneNames.end())
            sceneNames.push_back(track->sceneName);
  // The check may finish after the director is gone, so the callback holds a Ref and tests it
  // instead of using `this`.
  eng::Ref<GDManager> self(this);
  DirectorNeighbours::app().CheckCachedBundles(sceneNames, [self](bool) {
    GDManager* gd = self.get();
    if (!gd) return;
    eng::Log::Info("GoToBattleQueue CheckCachedBundles finished #1");
    // If the queue screen is no longer active when the check ends, no request is sent. The check's
    // own result is not looked at, and the car id is read only now, so a car chosen meanwhile is
    // the one that counts.
    if (!DirectorNeighbours::screens().IsBattleQueuePanelActive()) return;
    eng::Log::Info("GoToBattleQueue CheckCachedBundles finished #2");
    gd->SendEnterQueueRequest(gd->lastSelectedLeagueId, gd->lastSelectedCarId());
  });
}

void GDManager::SendEnterQueueRequest(int /*leagueId*/, int playerVehicleId) {
  // Lowered until the server confirms, so an old answer does not pass for this request's.
  userInBattleQueue = false;
  protocol_->enterQueueRequest().Request(std::make_shared<Protocol::EnterQueueProxy>(playerVehicleId),
                                         {this, &GDManager::OnEnterQueueSuccess}, {this, &GDManager::OnEnterQueueFail});
}

void GDManager::OnEnterQueueSuccess(std::shared_ptr<Protocol::EnterQueueResultProxy> result) {
  // A missing answer counts the same as a refusal: the player is not in the queue.
  const bool success = result && result->success;
  eng::Log::Info(std::string("OnEnterQueueSuccess success = ") + (success ? "True" : "False"));
  userInBattleQueue = success;
}

void GDManager::OnEnterQueueFail() {
  eng::Log::Error("OnEnterQueueFail");
  userInBattleQueue = false;
}

void GDManager::OnBattleStartEvent(std::shared_ptr<BattleInfoProxy> battleInfo) {
  eng::Log::Info("GDManager.OnBattleStartEvent");
  // The start of a battle ends the wait in the queue, whichever of the two paths below is taken.
  userInBattleQueue = false;
  // A battle that arrives during a ride, or when another mode than drift king was last selected,
  // loads at once. The mode tested is the one selected before, since this battle's mode is written
  // only in StartLoadBattleOnBattleStartEvent.
  if (DirectorNeighbours::app().currentState() == IDirectorApp::StateKind::Ride ||
      lastSelectedRideMode() != RideMode::MULTIPLAYER_DRIFT_KING) {
    StartLoadBattleOnBattleStartEvent(std::move(battleInfo));
    return;
  }
  // A league battle from the garage: the queue screen shows the opponents first.
  eng::Ref<GDManager> self(this);
  // The callback shares ownership of the battle info, so it lives through the delay. The director
  // is held by a Ref and may be gone by then, in which case nothing is loaded.
  TimeHelper::AddCallback(DELAY_BEFORE_BATTLE_START_FROM_GARAGE, [self, battleInfo] {
    if (GDManager* gd = self.get()) gd->StartLoadBattleOnBattleStartEvent(battleInfo);
  });
}

RideMode GDManager::RideModeOfBattle(BattleModeType gameMode) {
  // Anything but Grind and Freeride is ridden as drift king, so a new battle type that needs
  // another mode must get its own case here.
  switch (gameMode) {
    case BattleModeType::Grind: return RideMode::GRIND;
    case BattleModeType::Freeride: return RideMode::MULTIPLAYER_FREEROAM;
    default: return RideMode::MULTIPLAYER_DRIFT_KING;
  }
}

void GDManager::StartLoadBattleOnBattleStartEvent(std::shared_ptr<BattleInfoProxy> battleInfo) {
  if (!battleInfo) {
    eng::Log::Error("StartLoadBattleOnBattleStartEvent without a battle");
    return;
  }
  // The object is shared, not copied, and the joined and left handlers edit its player list from
  // here on. It and the selection are written before the app is asked for the ride.
  lastSelectedMultiplayerBattleInfo = battleInfo;
  m_lastSelectedIsTraningRide = false;
  SetLastSelectedRideMode(RideModeOfBattle(battleInfo->gameMode));
  SetLastSelectedTrackId(battleInfo->trackId);
  // Otherwise the time scale of 0 from the pause would carry over into the new ride.
  if (isPaused_) SetPause(false);
  RestartOrEnterRide();
}

// A ride already running is restarted with the new selection; from any other state the app changes
// to the ride. The selection must therefore be complete before this call.
void GDManager::RestartOrEnterRide() {
  IDirectorApp& app = DirectorNeighbours::app();
  if (app.currentState() == IDirectorApp::StateKind::Ride) app.RestartRide();
  else app.ChangeToRide();
}

// ---- single-player starts -----------------------------------------------------------------

void GDManager::StartLoadMission(int carId, int missionId) {
  // The mission is looked up before anything is written, so an unknown id, or no DB at all, leaves
  // the earlier selection whole.
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const CarMissionMeta* mission = db ? db->GetCarMissionById(missionId) : nullptr;
  if (!mission) {
    eng::Log::Error("StartLoadMission cant find mission with id = " + std::to_string(missionId));
    return;
  }
  m_lastSelectedIsTraningRide = false;
  SetLastSelectedRideMode(RideMode::CAR_MISSION);
  SetLastSelectedTrackId(mission->trackId);
  SetLastSelectedCarId(carId);
  // A copy of the record, so the selected mission does not depend on the DB keeping its own record
  // in place.
  lastSelectedMission = std::make_shared<CarMissionMeta>(*mission);
  if (isPaused_) SetPause(false);
  RestartOrEnterRide();
}

void GDManager::StartTutorialRide() {
  SetLastSelectedRideMode(RideMode::TUTORIAL);
  SetLastSelectedTrackId(0);
  DirectorNeighbours::app().ChangeToRide();
}

void GDManager::TryStartGrindRide(int trackId) {
  // Only asks the server for a battle; no ride is loaded here. The ride starts when the battle
  // start event arrives, and RideModeOfBattle then turns the Grind type into the GRIND mode.
  auto settings = std::make_shared<Protocol::BattleSettingsProxy>(
      true, BattleModeType::Grind, userDataController_->name(), std::string(), 2, true, trackId);
  protocol_->createCustomBattleRequest().Request(
      std::make_shared<Protocol::CreateCustomBattleProxy>(lastSelectedCarId(), std::move(settings)));
}

// ---- connection ---------------------------------------------------------------------------

bool GDManager::NeedToUpdateClient(int minClientBuildVersion) const {
  // A negative minimum means no demand. The minimum itself is still accepted: for a client of
  // build 50, a minimum of 50 gives false and 51 gives true.
  if (minClientBuildVersion < 0) return false;
  return ClientBuildVersion < minClientBuildVersion;
}

bool GDManager::IsRiding() const { return DirectorNeighbours::app().IsRiding(); }

void GDManager::OnConnectAndLoginSuccess() {
  eng::Log::Info("OnConnectAndLoginSuccess");
  // Every successful login reads the player's decal caches afresh (the account state, and with it
  // the player's inner user id, is spread just before this event).
  if (DecalsManager* decals = DI::DependencyInjector::Resolve<DecalsManager>())
    decals->OnLogin(userDataController_->innerServerUserId);
}

void GDManager::OnReconnectAndLoginSuccess(bool canContinueBattle) {
  // The pause is lifted whatever the state, before the app is asked to do anything. The garage is
  // then restarted, while a ride goes on only if the battle can continue.
  SetPause(false);
  IDirectorApp& app = DirectorNeighbours::app();
  switch (app.currentState()) {
    case IDirectorApp::StateKind::Garage:
      app.RestartGarage();
      return;
    case IDirectorApp::StateKind::Ride:
      if (canContinueBattle) return;
      // The ride gets the chance to leave its own way first; the direct change is for when it
      // reports that it did not.
      if (!app.TryExitRideToGarage()) app.ChangeToGarage();
      return;
    default:
      eng::Log::Error("Recoonection on strange state = " + app.currentStateTypeName());
  }
}

void GDManager::ForcedGoToGarageOrReload() {
  IDirectorApp& app = DirectorNeighbours::app();
  // The garage is restarted when it is already the current state, so both paths end in a freshly
  // entered garage.
  if (app.currentState() == IDirectorApp::StateKind::Garage) app.RestartGarage();
  else app.ChangeToGarage();
}

void GDManager::OnUnexpectedExitToGarageEvent(std::shared_ptr<Protocol::ErrorProxy>) { ForcedGoToGarageOrReload(); }

void GDManager::MessageEvent_onGetResponce(std::shared_ptr<Protocol::MessageEventProxy> message) {
  eng::Log::Info("MessageEvent_onGetResponce " + PayloadText(message.get()));
}

// ---- battle participants ------------------------------------------------------------------

void GDManager::PlayerJoinedEvent_onGetResponce(std::shared_ptr<Protocol::PlayerInfoProxy> player) {
  if (!lastSelectedMultiplayerBattleInfo || !player) return;
  auto& players = lastSelectedMultiplayerBattleInfo->players;
  // Dropping the old entry first keeps player numbers unique when someone rejoins: with players 1,
  // 2, 3, a new join of 2 gives 1, 3, 2. The order of the list can change, so it must not be used
  // as an identity. Null entries are passed over by the test and stay.
  std::erase_if(players, [&](const auto& p) { return p && p->playerNum == player->playerNum; });
  players.push_back(player);
}

void GDManager::PlayerLeftEvent_onGetResponce(std::shared_ptr<Protocol::PlayerInfoProxy> player) {
  if (!lastSelectedMultiplayerBattleInfo || !player) return;
  // Matched by player number, not by pointer, since the event brings its own object. A number not
  // in the list changes nothing.
  std::erase_if(lastSelectedMultiplayerBattleInfo->players,
                [&](const auto& p) { return p && p->playerNum == player->playerNum; });
}

// ---- rewards ------------------------------------------------------------------------------

void GDManager::ApplyMissionReward(const std::shared_ptr<Protocol::MissionRewardProxy>& reward) {
  // A missing or refused reward changes neither money, cars nor chests.
  if (!reward || !reward->success) return;
  // The wallet is set from the money state the server sends. The reward's soft and hard amounts
  // are not added here, as they serve for display.
  userDataController_->SetMoneyState(reward->moneyState);
  if (reward->newCar) carsController_->ProcessNewCarFromServer(reward->newCar);
  chestsController_->AddChest(reward->newChest);
}

void GDManager::MissionCompleteRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward) {
  ApplyMissionReward(reward);
  if (reward) carsController_->CheckAndUpdateLastCompletedCarMission(reward->carId, reward->missionId);
}

void GDManager::MissionAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward) {
  ApplyMissionReward(reward);
  // Opens even on a null answer, showing 0 and 0.
  DirectorNeighbours::screens().ShowEarnedRewardPanel(reward ? reward->softMoney : 0, reward ? reward->hardMoney : 0,
                                                      true, nullptr);
}

void GDManager::GrindAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> result) {
  if (!result) return;
  userDataController_->SetMoneyState(result->moneyState);
  // The amounts are for display, since the money state was already set above. An answer without
  // gotMoney shows zeros.
  DirectorNeighbours::screens().ShowEarnedRewardPanel(result->gotMoney ? result->gotMoney->soft : 0,
                                                      result->gotMoney ? result->gotMoney->hard : 0, true, nullptr);
}

void GDManager::MultiplayerAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> result) {
  if (!result) return;
  userDataController_->SetMoneyState(result->moneyState);
  DirectorNeighbours::screens().ShowEarnedRewardPanel(
      result->gotMoney ? result->gotMoney->soft : 0, result->gotMoney ? result->gotMoney->hard : 0, false, [] {
        // The app is asked for its state when the callback runs, not when the popup opens. If the
        // ride has ended by then, nothing happens, so a player already elsewhere is not moved.
        IDirectorApp& app = DirectorNeighbours::app();
        if (app.currentState() == IDirectorApp::StateKind::Ride && !app.TryExitRideToGarage()) app.ChangeToGarage();
      });
}

void GDManager::ApplyPrizeFromServer(const std::shared_ptr<Protocol::PrizeResultProxy>& prizeResult) {
  // A refused prize is logged and applied to nothing; no part of it is taken.
  if (!prizeResult || !prizeResult->success) {
    eng::Log::Error("ApplyPrizeFromServer success = false!!!!");
    return;
  }
  userDataController_->SetMoneyState(prizeResult->moneyState);
  battlePassController_->ApplyBattlePassState(prizeResult->battlePassState);
  CustomizationManager* customization = DI::DependencyInjector::Resolve<CustomizationManager>();
  // A prize can come in several parts, each with its own cars, cards and customisations. They are
  // added to what the player owns, unlike the account state, which replaces it.
  for (const auto& part : prizeResult->prizes) {
    if (!part) continue;
    carsController_->AddCars(part->newCars);
    cardsController_->AddCards(part->lootedCards);
    if (customization) customization->AddCustomizationItems(part->newCustomizations);
  }
}

void GDManager::TryGetCrossPromoReward() {
  protocol_->getCrossPromoRewardRequest().Request(Protocol::EmptyProxy::instance(),
                                                  {this, &GDManager::OnGetCrossPromoReward});
}

void GDManager::OnGetCrossPromoReward(std::shared_ptr<Protocol::BonusResultProxy> result) {
  if (!result || !result->success) return;
  userDataController_->SetMoneyState(result->moneyState);
  // Set only after a successful answer, so a refused request does not mark the reward as received.
  userDataController_->SetHasReceivedCrossPromoReward(true);
  DirectorNeighbours::screens().ShowEarnedRewardPanel(result->gotMoney ? result->gotMoney->soft : 0,
                                                      result->gotMoney ? result->gotMoney->hard : 0, true, nullptr);
}

// The percent is the share of the source that results, not an increase: 100 leaves it as it is.
// With 150, a reward of 5 gives 7.5 and becomes 8, while 3 gives 4.5 and becomes 4. The sum is
// done in float, so sources above 16777216 may lose single units.
int GDManager::ScaleRewardByPercent(int sourceReward, int percent) {
  const float scaled = static_cast<float>(percent) * 0.01f * static_cast<float>(sourceReward);
  return static_cast<int>(std::nearbyint(scaled));  // the default rounding mode: halves to even
}

int GDManager::ApplySubscriptionRewardCoef(int sourceReward) const {
  // With no active subscription, no DB or no common settings, the reward comes back unscaled, so a
  // missing setting never turns it into 0.
  if (!userDataController_->isSubscriptionActive()) return sourceReward;
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const CommonSettings* settings = db ? db->GetCommonSettings() : nullptr;
  if (!settings) return sourceReward;
  return ScaleRewardByPercent(sourceReward, settings->subscriptionRaceRewardPercent);
}

// Without a cars controller, as after the protocol is destroyed, no car counts as bought.
bool GDManager::isVehicleBought(int id) const { return carsController_ && carsController_->IsCarBought(id); }

void GDManager::CloseApplication() {
  eng::Log::Info("CloseApplication");
  eng::Platform::quitter().Quit();
}

// The object is marked to survive scene loads, so the controllers and the selection last from
// garage to ride and back. The engine object holds the component; the returned pointer does not
// pass ownership.
GDManager* GDManager::Spawn() {
  eng::GameObject* go = eng::GameObject::Create("GDManager");
  eng::World::current().DontDestroyOnLoad(go);
  return go->AddComponent<GDManager>();
}

}  // namespace game
