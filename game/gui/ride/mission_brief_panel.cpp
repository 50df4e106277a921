/*
 * Fills the two brief texts from a mission and holds a close callback that serves one closing per
 * SetupPanel call; the back key takes the same path as the continue button.
 */
#include "game/gui/ride/mission_brief_panel.h"

#include <string>

#include "engine/core/safe_call.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/content/car_mission_meta.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"

KV_COMPONENT(game::MissionBriefPanel, "MissionBriefPanel");

namespace game {

void MissionBriefPanel::SetupPanel(std::shared_ptr<const CarMissionMeta> mission, std::function<void()> closeCallback) {
  mission_ = std::move(mission);
  closeCallback_ = std::move(closeCallback);
  // Both arguments are stored before this return, so closing still runs the callback when there is
  // no mission.
  if (!mission_) return;
  DB* db = ExtensionsCommon::dbManager();
  const CarMissionsListMeta* list = db ? db->GetCarMissionsListByCarId(mission_->carId()) : nullptr;
  eng::Text* num = missionNumText.get();
  if (num && list) num->SetText(std::to_string(list->GetMissionNumber(mission_.get())));
  if (eng::Text* description = missionDescriptionText.get()) description->SetText(mission_->GetTasksDescriptionFinal());
}

void MissionBriefPanel::OnContinueButtonCLick() {
  // Taken out and cleared before the call, so a press that arrives during it does not run the
  // callback twice.
  auto callback = std::move(closeCallback_);
  closeCallback_ = nullptr;
  eng::SafeCall(callback);
  Hide();
}

void MissionBriefPanel::OnGlobalBackButtonClick() { OnContinueButtonCLick(); }

}  // namespace game
