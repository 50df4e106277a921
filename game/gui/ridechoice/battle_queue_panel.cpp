/*
 * Runs the matchmaking screen from opening to disabling. Show prepares a holder for the car
 * photos, resolves the managers, joins the protocol's events and fills the player's side; after
 * that the screen changes through clicks and protocol answers. The handlers share the photo holder
 * and the protocol pointer in subscribed_, and OnDisable lets go of both. Injection has to come
 * before subscribing and filling, because both read the injected managers.
 */
#include "game/gui/ridechoice/battle_queue_panel.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/settings_manager.h"
#include "game/core/utils_common.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/ride_choice_common.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/cars_controller.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {

// The director's own protocol wins, and the connection's is used when there is no director. With
// neither the result is null, which Subscribe and OnCloseButtonClick both test for.
Protocol* BattleQueuePanel::protocol() const {
  if (GDManager* gd = m_gdManager.get()) return &gd->protocol();
  if (ServerManager* server = m_serverManager.get()) return &server->protocol();
  return nullptr;
}

void BattleQueuePanel::Show() {
  BaseGUIPanel::Show();
  // OnDisable normally removes the holder. One still here means Show ran twice in a row, and
  // keeping it would leave the earlier photo objects beside the new ones.
  if (picturesInstancesHolder) eng::World::current().DestroyImmediate(picturesInstancesHolder.get());
  picturesInstancesHolder = eng::World::current().CreateGameObject("picturesInstancesHolder");
  picturesInstancesHolder->transform()->SetParent(transform(), false);
  InjectDependencies();
  // Joining first drops any earlier subscription, so a repeated Show does not make a handler run
  // twice for one answer.
  Subscribe(true);
  FillPlayer();
  SetEnemyKnown(false);
  GDManager* gd = m_gdManager.get();
  // With no director, no cars controller or no data for the selected car this is null: the photo
  // is skipped and the rest of the screen still opens.
  const auto car = gd && gd->carsController() ? gd->carsController()->GetCarData(gd->lastSelectedCarId()) : nullptr;
  if (car)
    StartCoroutine(UtilsCommon::SpawnCarForPicture(picturesInstancesHolder->transform(), playerCarRendererTemplate.get(),
                                                   spawnPlayerCarRendererPosition, car, playerCarPhotoTexture,
                                                   playerCarRawImage.get(), true));
  SelectDefaultControl();
}

// Fills the card from top to bottom, and the first missing piece throws past the rest. If the
// selected id has no vehicle entry, the league and player name are already set, while car name,
// level, rating and avatar keep their former content; the catch logs the reason and the screen
// stays open.
void BattleQueuePanel::FillPlayer() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  const auto car = gd->carsController() ? gd->carsController()->GetCarData(gd->lastSelectedCarId()) : nullptr;
  const VehicleMeta* vehicle = db->GetVehicleById(gd->lastSelectedCarId());
  const LeagueMeta* league = db->GetLeagueById(gd->lastSelectedLeagueId);
  try {
    if (league && leagueNameText) leagueNameText->SetText(ExtensionsCommon::ToUpperLocalized(league->GetLocalizedName()));
    // The track is named only by the battle start event, so a name left from an earlier queue is
    // cleared here.
    if (trackNameText) trackNameText->SetText("");
    UserDataController* user = gd->userDataController();
    if (playerNameText) playerNameText->SetText(user->name());
    if (!vehicle) throw std::runtime_error("no dictionary car " + std::to_string(gd->lastSelectedCarId()));
    if (playerCarNameText) playerCarNameText->SetText(vehicle->name);
    if (!car) throw std::runtime_error("the car " + std::to_string(gd->lastSelectedCarId()) + " is not owned");
    if (playerCarLevelTextLoc) playerCarLevelTextLoc->SetParams(std::to_string(car->level));
    if (playerPointsText) playerPointsText->SetText(std::to_string(user->rating()));
    ridechoice::LoadBuiltInPicture(db->GetUserIconPath(user->iconDictId()), playerAvatarImage.get());
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Some error: ") + e.what());
  }
}

// The two lists are switched in opposition, so the searching picture and the opponent's details do
// not show together. Empty slots are skipped.
void BattleQueuePanel::SetEnemyKnown(bool known) {
  for (const auto& go : enemyUnknownGOs)
    if (go) go->SetActive(!known);
  for (const auto& go : enemyKnownGOs)
    if (go) go->SetActive(known);
}

// Leaves the current protocol first, whatever `add` says, then joins the one found now. Removal
// goes through subscribed_ because protocol() may answer differently by then. The handlers removed
// and added must stay the same five.
void BattleQueuePanel::Subscribe(bool add) {
  if (subscribed_) {
    subscribed_->enterQueueRequest().onGetResponce().Remove(this, &BattleQueuePanel::OnEnterQueueSuccess);
    subscribed_->leaveQueueRequest().onGetResponce().Remove(this, &BattleQueuePanel::OnLeaveQueueResponce);
    subscribed_->enterQueueRequest().onGetFailResponce().Remove(this, &BattleQueuePanel::OnEnterQueueFail);
    subscribed_->battleStartEvent().onGetResponce().Remove(this, &BattleQueuePanel::OnBattleStartEvent);
    subscribed_->onDestroying.Remove(this, &BattleQueuePanel::OnProtocolDestroying);
    subscribed_ = nullptr;
  }
  Protocol* p = add ? protocol() : nullptr;
  if (!p) return;
  p->enterQueueRequest().onGetResponce().Add(this, &BattleQueuePanel::OnEnterQueueSuccess);
  p->leaveQueueRequest().onGetResponce().Add(this, &BattleQueuePanel::OnLeaveQueueResponce);
  p->enterQueueRequest().onGetFailResponce().Add(this, &BattleQueuePanel::OnEnterQueueFail);
  p->battleStartEvent().onGetResponce().Add(this, &BattleQueuePanel::OnBattleStartEvent);
  // Clears subscribed_ when the protocol goes away, so a later Subscribe does not call Remove on a
  // destroyed object.
  p->onDestroying.Add(this, &BattleQueuePanel::OnProtocolDestroying);
  subscribed_ = p;
}

void BattleQueuePanel::SetTutorialState() {
  if (exitFromQueueButtonGO) exitFromQueueButtonGO->SetActive(false);
}

// While the player is queued the panel stays open until the leave answer arrives. If the director
// or the protocol is gone no request can be sent, so it hides at once.
void BattleQueuePanel::OnCloseButtonClick() {
  GDManager* gd = m_gdManager.get();
  Protocol* p = protocol();
  if (gd && gd->userInBattleQueue && p) {
    p->leaveQueueRequest().Request(Protocol::EmptyProxy::instance());
    return;  // the answer closes the screen
  }
  Hide();
}

void BattleQueuePanel::OnEnterQueueSuccess(std::shared_ptr<Protocol::EnterQueueResultProxy> result) {
  // A null answer counts as a refusal.
  const bool success = result && result->success;
  eng::Log::Info(std::string("BattleQueuePanel.OnEnterQueueSuccess res.success=") + (success ? "True" : "False"));
  if (!success) Hide();
}

void BattleQueuePanel::OnEnterQueueFail() {
  eng::Log::Error("BattleQueuePanel.OnEnterQueueFail");
  Hide();
}

void BattleQueuePanel::OnLeaveQueueResponce(std::shared_ptr<Protocol::SuccessProxy> result) {
  if (result && result->success) eng::Log::Info("OnLeaveQueueResponce success");
  else eng::Log::Error("OnLeaveQueueResponce fail");
  // Either way the player is out of the queue (the server refuses only a player it does not hold),
  // so a later queue screen closed before its enter request is not taken for a queued one.
  if (GDManager* gd = m_gdManager.get()) gd->userInBattleQueue = false;
  Hide();
}

// Works in stages that can each stop: null info changes nothing, and info without an opponent
// still sets the track name but leaves the enemy side unknown.
void BattleQueuePanel::OnBattleStartEvent(std::shared_ptr<Protocol::BattleInfoProxy> info) {
  eng::Log::Info("BattleQueuePanel OnBattleStartEvent proxy=" + (info ? info->ToString() : std::string("null")));
  if (!info) return;
  DB* db = m_dbManager.get();
  if (const TrackMeta* track = db ? db->GetTrackById(info->trackId) : nullptr)
    if (trackNameText) trackNameText->SetText(track->name);
  std::shared_ptr<Protocol::PlayerInfoProxy> enemy;
  // Takes the first non-null player who is not the local one; with entries you, A, B that is A.
  for (const auto& p : info->players)
    if (p && !p->isYou) {
      enemy = p;
      break;
    }
  if (!enemy) return;
  if (enemyNameText) enemyNameText->SetText(enemy->info && enemy->info->name ? *enemy->info->name : std::string());
  const VehicleMeta* vehicle = db && enemy->car ? db->GetVehicleById(enemy->car->dictId) : nullptr;
  // An unknown vehicle clears the text, so a car name from an earlier opponent does not remain.
  if (enemyCarNameText) enemyCarNameText->SetText(vehicle ? vehicle->name : std::string());
  if (enemyCarLevelTextLoc && enemy->car) enemyCarLevelTextLoc->SetParams(std::to_string(enemy->car->level));
  if (db && enemy->info) ridechoice::LoadBuiltInPicture(db->GetUserIconPath(enemy->info->iconDictId), enemyAvatarImage.get());
  // OnDisable clears the holder, and without it the photo has no parent to be staged under.
  if (enemy->car && picturesInstancesHolder)
    StartCoroutine(UtilsCommon::SpawnCarForPicture(picturesInstancesHolder->transform(), enemyCarRendererTemplate.get(),
                                                   spawnEnemyCarRendererPosition, enemy->car, enemyCarPhotoTexture,
                                                   enemyCarRawImage.get(), false));
  // Comes last, so the opponent's card appears with its texts already filled.
  SetEnemyKnown(true);
}

// Coroutines stop before the holder is destroyed, because the photo coroutines were handed its
// transform. Unsubscribing keeps later answers from reaching a disabled screen.
void BattleQueuePanel::OnDisable() {
  if (DirectorNeighbours::app().currentState() == IDirectorApp::StateKind::Garage)
    if (GUIManager* gui = m_guiManager.get()) gui->GetPanel<GarageBottomPanel>()->ShowMainPanel();
  Subscribe(false);
  StopAllCoroutines();
  if (picturesInstancesHolder) eng::Destroy(picturesInstancesHolder.get());
  picturesInstancesHolder = nullptr;
}

void BattleQueuePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::BattleQueuePanel, "BattleQueuePanel");
