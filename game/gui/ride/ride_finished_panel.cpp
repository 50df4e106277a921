/*
 * Gathers the last selected car, league and track from the game director and the database, writes
 * them into the result texts, then starts the rendering of the car's picture. The picture's
 * objects live under a holder that Show creates and OnDisable destroys, so one holder at most
 * belongs to the panel. Managers are resolved at each use and may be null; the texts then fall
 * back to empty strings, zeros or their former content.
 */
#include "game/gui/ride/ride_finished_panel.h"

#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/rate_us_controller.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/shortcuts/car_picture.h"

KV_COMPONENT(game::RideFinishedPanel, "RideFinishedPanel");

namespace game {

void RideFinishedPanel::Show() {
  BaseGUIPanel::Show();
  eng::World& world = eng::World::current();
  // A second Show without an OnDisable between them would otherwise leave the earlier holder, with
  // the car under it, in the scene.
  if (pictureHolder_) world.Destroy(pictureHolder_.get());
  pictureHolder_ = eng::Ref<eng::GameObject>(eng::GameObject::Create("PictureHolder", transform()));

  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  DB* db = ExtensionsCommon::dbManager();
  // Without the game director the id is 0 and the car stays null, so the level falls back to 1 and
  // no picture is started.
  const int carId = gd ? gd->lastSelectedCarId() : 0;
  std::shared_ptr<Protocol::CarProxy> car = gd && gd->carsController() ? gd->carsController()->GetCarData(carId) : nullptr;
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId) : nullptr;
  const LeagueMeta* league = gd && db ? db->GetLeagueById(gd->lastSelectedLeagueId) : nullptr;
  const TrackMeta* track = gd && db ? db->GetTrackById(gd->lastSelectedTrackId()) : nullptr;
  if (eng::Text* t = trackNameText.get()) t->SetText(track ? track->name : std::string());

  // A standard exception thrown while the texts are filled is logged here, so the car's picture
  // and the rating callback below still get their turn.
  try {
    // A missing league keeps the label's former text, unlike the track, player and car names,
    // which are emptied.
    if (eng::Text* t = leagueNameText.get(); t && league)
      t->SetText(ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale(league->name)));
    UserDataController* user = gd ? gd->userDataController() : nullptr;
    if (eng::Text* t = playerNameText.get()) t->SetText(user ? user->name() : std::string());
    if (eng::Text* t = playerCarNameText.get()) t->SetText(vehicle ? vehicle->name : std::string());
    if (TextLocalizationWithParams* level = playerCarLevelTextLocParam.get())
      level->SetParams(std::to_string(car ? car->level : 1));
    if (eng::RawImage* avatar = playerAvatarImage.get(); avatar && user && db)
      LoaderHelper::LoadTextureToImageAsync(db->GetUserIconPath(user->iconDictId()), avatar,
                                            [](const std::string&, eng::IImageTarget*) {});
    UpdatePlayersInfoControls();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Some error: ") + e.what());
  }

  // The studio template must be registered before GetTemplate asks for it below; the check keeps
  // later shows in the same world from registering it again.
  if (!world.HasTemplate(kCarPictureStudioPath)) RegisterCarPictureStudio(world);
  if (car)
    StartCoroutine(UtilsCommon::SpawnCarForPicture(pictureHolder_->transform(), world.GetTemplate(kCarPictureStudioPath),
                                                   kPlayerCarRendererPosition, car, nullptr, playerCarRawImage.get(),
                                                   true));
  // The callback captures nothing of the panel and resolves the director when it fires, so it does
  // not depend on the panel still being there.
  TimeHelper::AddCallback(kRateUsDelay, [] {
    GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
    if (RateUsController* rateUs = gd ? gd->rateUsController() : nullptr) rateUs->TryToShowRateUsPanelIfNeed();
  });
}

void RideFinishedPanel::UpdatePlayersInfoControls() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  // Outside the tutorial this returns before touching the four result texts, so they keep whatever
  // they held.
  if (!gd || gd->lastSelectedRideMode() != RideMode::TUTORIAL || !ride) return;
  DriftPointsController* drift = ride->driftPointsController();
  if (eng::Text* t = playerComboPointsText.get()) t->SetText(std::to_string(drift ? drift->GetMaxComboMultForGUI() : 0));
  if (eng::Text* t = playerDriftPointsText.get()) t->SetText(std::to_string(ride->totalRideDP()));
  // The cast cuts off the fraction rather than rounding: a ride of 83.9 seconds is shown as 83.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ride->rideDurationFinal).count();
  if (eng::Text* t = playerTimeText.get()) t->SetText(UtilsCommon::SecondsToFormattedStringRideTime(float(seconds)));
  if (eng::Text* t = playerRatingPointsText.get()) t->SetText("");
}

void RideFinishedPanel::OnCloseButtonClick() {
  if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>()) ride->ExitFromRaceToGarage();
}

void RideFinishedPanel::OnDisable() {
  // The picture coroutine works under the holder's transform, so it is stopped before the holder
  // is destroyed.
  StopAllCoroutines();
  if (pictureHolder_) eng::World::current().Destroy(pictureHolder_.get());
  pictureHolder_ = {};
}

}  // namespace game
