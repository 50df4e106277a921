/*
 * Requests the daily bonus when the garage interface has loaded and applies a successful answer to
 * the account. InitDictionaryInfo has to run first, since it connects both the garage event and
 * the answer handler. The interval and the moment it was set form one pair, written by the
 * user-state setters and by each successful answer, and read when deciding whether to ask.
 * Protocol and user are required, while the other services may be null and their steps are then
 * skipped.
 */
#include "game/progress/daily_bonus_controller.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/garage_neighbours.h"
#include "game/progress/payload_text.h"
#include "game/progress/user_data_controller.h"

namespace game {

DailyBonusController::DailyBonusController(DailyBonusControllerServices services) : services_(std::move(services)) {}

DailyBonusController::~DailyBonusController() { Unsubscribe(); }

// Also runs from the destructor, so the protocol, and the garage if given, must outlive this
// controller.
void DailyBonusController::Unsubscribe() {
  if (services_.garage) services_.garage->onGarageGUILoaded().Remove(this, &DailyBonusController::OnGarageGUILoaded);
  services_.protocol->dailyBonusRequest().onGetResponce().Remove(this,
                                                                 &DailyBonusController::DailyBonusRequest_onGetResponce);
}

void DailyBonusController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  Unsubscribe();
  if (services_.garage) services_.garage->onGarageGUILoaded().Add(this, &DailyBonusController::OnGarageGUILoaded);
  services_.protocol->dailyBonusRequest().onGetResponce().Add(this, &DailyBonusController::DailyBonusRequest_onGetResponce);
  initialized_ = true;
}

void DailyBonusController::SetNextDailyBonusInMs(std::int64_t milliseconds) {
  nextDailyBonusInSec_ = ExtensionsCommon::MsToSecondsFloat(milliseconds);
  // The start time has to be renewed with the interval, or the new interval would be counted from
  // an old moment.
  nextDailyBonusInSetupTime_ = eng::Time::realtimeSinceStartupAsDouble();
}

void DailyBonusController::SetNextDailyBonusInSec(float seconds) {
  nextDailyBonusInSec_ = seconds;
  nextDailyBonusInSetupTime_ = eng::Time::realtimeSinceStartupAsDouble();
}

// With 60 s set at real time 100, this becomes true only after 161. An interval of 0 or less is
// available at once.
bool DailyBonusController::IsDailyBonusAvailable() const {
  return nextDailyBonusInSec_ <= 0.0f ||
         eng::Time::realtimeSinceStartupAsDouble() > nextDailyBonusInSetupTime_ + double(nextDailyBonusInSec_) + 1.0;
}

bool DailyBonusController::TutorialIsBehind() const {
  const GlobalTutorialSteps* t = services_.tutorial;
  // The source is asked on each call and its answer is not kept, so progress that becomes
  // available later is picked up.
  if (!t && services_.tutorialSource) t = services_.tutorialSource();
  return t && (t->tutorialWasCompleted || t->tutorialWasManualSkipped || t->tutorialWasAutoSkipped);
}

void DailyBonusController::OnGarageGUILoaded() {
  if (!TutorialIsBehind()) return;
  if (!IsDailyBonusAvailable()) return;
  eng::Log::Info(ExtensionsCommon::TryFormat("DailyBonus nextDailyBonusInSec={0} nextDailyBonusInSetupTime={1} now={2}",
                                             nextDailyBonusInSec_, nextDailyBonusInSetupTime_,
                                             eng::Time::realtimeSinceStartupAsDouble()));
  services_.protocol->dailyBonusRequest().Request(Protocol::EmptyProxy::instance());
}

void DailyBonusController::DailyBonusRequest_onGetResponce(std::shared_ptr<Protocol::DailyBonusResultProxy> answer) {
  eng::Log::Info("DailyBonusRequest_onGetResponce proxy: " + PayloadText(answer.get()));
  // A refused answer leaves the timer alone, so the next garage load may ask again.
  if (!answer || !answer->success) return;
  latGotDailyBonus_ = answer;
  services_.user->SetMoneyState(answer->moneyState);
  if (answer->addedCar) {
    if (services_.cars) services_.cars->AddCar(answer->addedCar->newCar);
    if (services_.customization) services_.customization->AddCustomizationItems(answer->addedCar->newCustomizations);
  }
  // Shown after the wallet and car are updated, so the panel opens on the new state. Outside the
  // garage the bonus is still applied, just without the panel.
  if (services_.garage && services_.garage->IsGarageStateCurrent()) services_.garage->ShowDailyBonusPanel(answer);
  const CommonSettings* settings = db_ ? db_->GetCommonSettings() : nullptr;
  // Restarts the wait from the moment of the answer. Without common settings the default value of
  // the settings struct is used.
  nextDailyBonusInSec_ = float(settings ? settings->minDailyBonusIntervalS : CommonSettings{}.minDailyBonusIntervalS);
  nextDailyBonusInSetupTime_ = eng::Time::realtimeSinceStartupAsDouble();
}

}  // namespace game
