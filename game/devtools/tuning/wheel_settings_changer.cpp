#include "game/devtools/tuning/wheel_settings_changer.h"

#include <ctime>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/core/web_access.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/physics/car.h"
#include "game/physics/wheel.h"

namespace game {
namespace {

std::string& HostSlot() {
  static std::string host;
  return host;
}

KV_JOIN_RESET("tyre preset host", eng::ResetOrder::Game, [] { HostSlot().clear(); });

Wheel* FrontOf(Car& car) { return car.frontWheelLeft() && car.frontWheelLeft()->settings() ? car.frontWheelLeft() : nullptr; }
Wheel* RearOf(Car& car) { return car.rearWheelLeft() && car.rearWheelLeft()->settings() ? car.rearWheelLeft() : nullptr; }

/// Why the wheel's record with the preset's tyre records could not run, or none.
std::optional<std::string> CheckOnWheel(const WheelSettings& wheel, const WheelSettings& preset) {
  WheelSettings trial = wheel;
  WheelSettingsChanger::UpdateWheelTyreSettings(trial, preset);
  return trial.Validate();
}

}  // namespace

bool WheelSettingsChanger::SetContentHost(const std::string& host) {
  if (!host.empty() && !host.starts_with("https://")) return false;
  HostSlot() = host;
  while (!HostSlot().empty() && HostSlot().back() == '/') HostSlot().pop_back();
  return true;
}

const std::string& WheelSettingsChanger::contentHost() { return HostSlot(); }

long long WheelSettingsChanger::NowMs() const {
  static const eng::SystemUtcClock system;
  return (clock ? clock : &system)->NowMs();
}

std::string WheelSettingsChanger::TiresUrl() const {
  if (contentHost().empty()) return {};
  return contentHost() + kTiresPath + "?" + std::to_string(DrivingTuningPanel::LocalTicks(NowMs()));
}

void WheelSettingsChanger::UpdateTiresFromWeb(std::function<void()> callback) {
  TimeHelper::RunCoroutine(LoadTiresFromWeb(std::move(callback)));
}

eng::Routine WheelSettingsChanger::LoadTiresFromWeb(std::function<void()> callback) {
  return LoadRoutine(shared_from_this(), std::move(callback));
}

eng::Routine WheelSettingsChanger::LoadRoutine(std::shared_ptr<WheelSettingsChanger> self,
                                               std::function<void()> callback) {
  const std::string url = self->TiresUrl();
  eng::HttpClient* client = WebAccess::httpClient();
  if (url.empty() || !client) {
    eng::Log::Info("Canl not load tires!");
    eng::Log::Warning(url.empty() ? "No tyre preset host is set (--dev-content)" : "No HTTP client to load " + url);
    eng::SafeCall(callback);
    co_return;
  }
  std::shared_ptr<eng::WebRequest> request = eng::WebRequest::Get(url);
  request->SetTimeoutSeconds(int(UtilsCommon::kWebTextTimeLimit));
  if (client->Send(request))
    while (!request->isDone()) co_await eng::NextFrame{};
  if (!request->isDone() || request->result() != eng::WebRequestResult::Success) {
    eng::Log::Info("Canl not load tires!");
    if (request->isDone()) eng::Log::Warning("Tyre presets from " + url + ": " + request->error());
    request->Release();
    eng::SafeCall(callback);
    co_return;
  }
  const std::string text(request->text());
  request->Release();
  eng::Outcome<TiresHolder> parsed = ParseTiresHolder(text);
  if (parsed) {
    self->tires = std::move(*parsed);
    self->chosen_ = -1;
  } else {
    eng::Log::Error("Could not deserialize TireHolder from the text '" + text + "'");
    eng::Log::Error("Tyre presets refused: " + parsed.error());
  }
  eng::SafeCall(callback);
}

std::vector<std::string> WheelSettingsChanger::GetTireNames() const {
  std::vector<std::string> names;
  if (tires)
    for (const TiresHolder::TireHolder& preset : tires->carTires) names.push_back(preset.tireName + " " + preset.date);
  return names;
}

void WheelSettingsChanger::UpdateWheelTyreSettings(WheelSettings& target, const WheelSettings& source) {
  if (&target == &source) return;
  target.pacejkaSettingsCar = source.pacejkaSettingsCar;
  target.pacejkaSettingsCarCombined = source.pacejkaSettingsCarCombined;
  target.pacejkaSettingsMoto = source.pacejkaSettingsMoto;
  target.pacejkaSettingsClassicCar = source.pacejkaSettingsClassicCar;
  target.simpleSettings = source.simpleSettings;
}

bool WheelSettingsChanger::SetTires(Car& car, int index) {
  if (!tires || index < 0 || std::size_t(index) >= tires->carTires.size()) {
    eng::Log::Error("No tyre preset " + std::to_string(index));
    return false;
  }
  Wheel* front = FrontOf(car);
  Wheel* rear = RearOf(car);
  if (!front || !rear) {
    eng::Log::Error("car = null!");
    return false;
  }
  TiresHolder::TireHolder& preset = tires->carTires[std::size_t(index)];
  std::optional<std::string> why = CheckOnWheel(*front->settings(), *preset.wheelFront);
  if (!why) why = CheckOnWheel(*rear->settings(), *preset.wheelRear);
  if (why) {
    eng::Log::Error("Tyre preset '" + preset.tireName + "' cannot run on this car: " + *why);
    return false;
  }
  // The preset chosen before keeps the records as they are now, its edits included.
  if (chosen_ >= 0 && chosen_ != index && std::size_t(chosen_) < tires->carTires.size()) {
    TiresHolder::TireHolder& before = tires->carTires[std::size_t(chosen_)];
    before.wheelFront = std::make_shared<WheelSettings>(*before.wheelFront);
    before.wheelRear = std::make_shared<WheelSettings>(*before.wheelRear);
  }
  UpdateWheelTyreSettings(*front->settings(), *preset.wheelFront);
  UpdateWheelTyreSettings(*rear->settings(), *preset.wheelRear);
  preset.wheelFront = front->sharedSettings();
  preset.wheelRear = rear->sharedSettings();
  chosen_ = index;
  return true;
}

void WheelSettingsChanger::SaveCurrentTires(Car* car, const std::string& settingsName) {
  if (!car || !FrontOf(*car) || !RearOf(*car)) {
    eng::Log::Error("car = null!");
    return;
  }
  if (!tires) {
    eng::Log::Error("carTires = null!");
    tires.emplace();
  }
  tires->SaveTires(*car, settingsName, NowMs());
  // A stored preset follows the car's records for good: a later choice leaves it referring to them.
  if (chosen_ >= 0 && std::size_t(chosen_) < tires->carTires.size() &&
      tires->carTires[std::size_t(chosen_)].tireName == settingsName)
    chosen_ = -1;
}

TiresHolder::TireHolder* WheelSettingsChanger::GetTireSettingsByName(const std::string& tireName) {
  if (!tires) {
    eng::Log::Error("carTires = null!");
    return nullptr;
  }
  return tires->GetTireSettingsByName(tireName);
}

void WheelSettingsChanger::InitializeIfNeeded() {
  if (initialized) return;
  tires = LoadTires();
  initialized = true;
}

std::optional<TiresHolder> WheelSettingsChanger::LoadTires() {
  std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(kTiresResourcePath);
  if (!asset) {
    eng::Log::Error(std::string("Could not load from ") + kTiresResourcePath);
    return std::nullopt;
  }
  eng::Outcome<TiresHolder> parsed = ParseTiresHolder(asset->text());
  if (!parsed) {
    eng::Log::Error("Could not deserialize TireHolder from the text '" + std::string(asset->text()) + "'");
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace game
