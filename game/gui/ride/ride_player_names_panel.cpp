#include "game/gui/ride/ride_player_names_panel.h"

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/core/utils_common.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/ride_manager.h"

KV_COMPONENT(game::PlayerNameScript, "PlayerNameScript");
KV_COMPONENT(game::RidePlayerNamesPanel, "RidePlayerNamesPanel");

namespace game {

void PlayerNameScript::SetupScript(const ProtocolPayloads::PlayerInfoProxy& info) {
  eng::Text* text = playerNameText.get();
  if (!text) return;
  text->SetText(info.info && info.info->name ? *info.info->name : std::string());
  const auto& colors = MainVehicleScript::opponentColors;
  text->SetColor(colors[UtilsCommon::RoundClamp(info.playerNum, 0, static_cast<int>(colors.size()))]);
}

void PlayerNameScript::UpdatePosition(const eng::Vector3& position, float distance) {
  eng::Text* text = playerNameText.get();
  const bool visible = distance < maxDistanceToShowPlayerName;
  if (text) text->gameObject()->SetActive(visible);
  if (!visible) return;
  CameraHolder* holder = CamerasManager::GetActiveCameraHolder();
  if (eng::Camera* camera = holder ? holder->camera.get() : nullptr) {
    targetScreenPos = camera->WorldToScreenPoint(position + eng::Vector3::up * verticalShift);
    transform()->SetPosition(targetScreenPos.z > 0 ? eng::Vector3(targetScreenPos.x, targetScreenPos.y, 0) : hidePosition);
  }
  textScale = 1 + (scaleOnMaxDistance - 1) * eng::Mathf::Clamp01(distance / maxDistanceToShowPlayerName);
  if (text) text->transform()->SetLocalScale({textScale, textScale, textScale});
}

void RidePlayerNamesPanel::Show() {
  BaseGUIPanel::Show();
  if (PlayerNameScript* templ = playerNamePref.get()) templ->gameObject()->SetActive(false);
}

PlayerNameScript* RidePlayerNamesPanel::GetPlayerNameScript(const ProtocolPayloads::PlayerInfoProxy& info) {
  if (auto it = playerNameScripts.find(info.playerNum); it != playerNameScripts.end() && it->second)
    return it->second.get();
  return CreatePlayerNameGO(info);
}

PlayerNameScript* RidePlayerNamesPanel::CreatePlayerNameGO(const ProtocolPayloads::PlayerInfoProxy& info) {
  PlayerNameScript* templ = playerNamePref.get();
  if (!templ) return nullptr;
  eng::GameObject* go = eng::World::current().Instantiate(templ->gameObject(), transform());
  go->SetActive(true);
  auto* label = go->GetComponent<PlayerNameScript>();
  label->SetupScript(info);
  playerNameScripts[info.playerNum] = eng::Ref<PlayerNameScript>(label);
  return label;
}

void RidePlayerNamesPanel::RemoveLabelsOfGoneCars() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  std::set<int> present;
  if (ride)
    for (const auto& car : ride->allVehicles())
      if (car && car->playerInfoProxy()) present.insert(car->playerInfoProxy()->playerNum);
  std::vector<int> gone;
  for (const auto& [num, label] : playerNameScripts)
    if (!present.contains(num)) gone.push_back(num);
  for (int num : gone) {
    try {
      if (PlayerNameScript* label = playerNameScripts[num].get()) eng::World::current().Destroy(label->gameObject());
    } catch (const std::exception& e) {
      eng::Log::Error(std::string("RidePlayerNamesPanel: ") + e.what());
    }
    playerNameScripts.erase(num);
  }
}

void RidePlayerNamesPanel::Update() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride) return;
  const auto& cars = ride->allVehicles();
  if (playerNameScripts.size() + 1 > cars.size()) RemoveLabelsOfGoneCars();
  BaseVehicle* own = ride->playerVehicleInst();
  if (!own) return;
  const eng::Vector3 ownPosition = own->transform()->position();
  for (const auto& car : cars) {
    if (!car || car->isYou() || car->baseVehicle() == own || !car->playerInfoProxy()) continue;
    const eng::Vector3 position = car->transform()->position();
    if (PlayerNameScript* label = GetPlayerNameScript(*car->playerInfoProxy()))
      label->UpdatePosition(position, (position - ownPosition).magnitude());
  }
}

}  // namespace game
