#include "game/customisation/customization_controller.h"

#include <optional>
#include <string>

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/customization_item.h"
#include "game/content/db.h"
#include "game/content/track/car_models.h"
#include "game/core/dependency_injector.h"
#include "game/core/type_name.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_data.h"
#include "game/progress/decals_manager.h"
#include "game/progress/decals_renderer_script.h"
#include "game/ride/skid_smoke_controller.h"
#include "engine/data/text_format.h"
#include "game/core/extensions_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {
namespace {

// One axle's travel from the record, in metres; none when it is not set or refused.
std::optional<float> RecordTravel(std::int32_t value, const char* axle, int carId) {
  // Tested before the range check so that an unset value passes silently; only a value that was
  // set and is unusable gets the warning.
  if (value == CustomizationController::NOT_SET) return std::nullopt;
  // No travel at all is no suspension (an absent value reads as 0).
  if (value <= 0) {
    eng::Log::Warning(eng::Format("Suspension range {0} of the {1} axle of car {2} is not above zero; the car keeps its own",
                                  value, axle, carId));
    return std::nullopt;
  }
  return float(value) * CustomizationController::THOUSANDTHS;
}

constexpr const char* kVehicleLayer = "Vehicle";
// Shared by SetupScript, which collects the renderers to paint, and by the factory hook, which
// picks the part that wears the decals, so both work on the same tagged parts.
constexpr const char* kBodyTag = "body_colored";

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Matches the whole name, ignoring case: "Rim" and "SPOKES" pass, while "rims_01" or "rim_left"
// does not.
bool IsColourablePart(const std::string& name) {
  const std::string lower = Lower(name);
  return lower == "rim" || lower == "cap" || lower == "spokes";
}

void SetPaintColours(eng::Material& material, const CustomizationItem& item) {
  material.SetColor("_CustomizeColor", item.customizeColor);
  material.SetColor("_HColor", item.highlightColor);
  material.SetColor("_SColor", item.shadowColor);
}

// Gives null when no DB resolves, so every caller tests the result before using it.
const CustomizationItem* FindItem(int itemId) {
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  return db ? db->GetCustomizationItemById(itemId) : nullptr;
}

DecalsManager* Decals() { return DI::DependencyInjector::Resolve<DecalsManager>(); }

}  // namespace

// Works on a copy of the meta's defaults, so the meta itself stays unchanged. Without a record the
// defaults are the answer.
VehicleCustomizationData CustomizationController::GetActualVehicleCustomizationData(
    const VehicleMeta& meta, const ProtocolPayloads::CarProxy* record) {
  VehicleCustomizationData data = meta.customizationData.value_or(VehicleCustomizationData{});
  if (!record) return data;
  // Only a negative value keeps the default, because 0 counts as an id. With a default body colour
  // of 12, a record value of -1 leaves 12, 0 gives 0 and 7 gives 7.
  auto take = [](int& field, std::int32_t value) {
    if (value >= 0) field = value;
  };
  take(data.bodyColorId, record->bodyColorDictId);
  take(data.frontWheelRimId, record->frontRimDictId);
  take(data.rearWheelRimId, record->rearRimDictId);
  take(data.smokeColorId, record->smokeDictId);
  take(data.frontWheelColorId, record->frontWheelColorId);
  take(data.rearWheelColorId, record->rearWheelColorId);
  return data;
}

// The downcast relies on SetupScript storing nothing but a MainVehicleScript pointer in this
// reference.
MainVehicleScript* CustomizationController::mainVehicleScript() const {
  return static_cast<MainVehicleScript*>(mainVehicleScript_.get());
}

// The order matters: the references, the merged data, the renderer list and the smoke controller
// must all be in place before the two Apply calls at the end, which read them. It may run again on
// the same component, since the lists are rebuilt and a decal load still running is cancelled.
void CustomizationController::SetupScript(BaseVehicle* ownerVehicle, const VehicleMeta& vehicleMeta,
                                          MainVehicleScript* mainVehicleScript,
                                          std::shared_ptr<ProtocolPayloads::CarProxy> carRecord, std::int64_t userId) {
  ownerVehicle_ = ownerVehicle;
  carProxy_ = std::move(carRecord);
  mainVehicleScript_ = mainVehicleScript;
  vehicleMeta_ = vehicleMeta;
  customizationData_ = GetActualVehicleCustomizationData(vehicleMeta_, carProxy_.get());
  userId_ = userId;
  if (mainVehicleScript) mainVehicleScript->SetCustomizationController(this);

  // Cleared first so that a repeated setup, or a vehicle without settings, leaves no wheels of the
  // former vehicle behind.
  allWheels_.clear();
  if (ownerVehicle && ownerVehicle->settings()) {
    const auto& front = ownerVehicle->frontWheels();
    const auto& rear = ownerVehicle->rearWheels();
    // A Car body has two wheels per axle, listed front pair first. For other body types only the
    // first entry of each axle is used.
    if (ownerVehicle->settings()->type == BodySettings::BodyType::Car)
      allWheels_ = {front[0], front[1], rear[0], rear[1]};
    else
      allWheels_ = {front[0], rear[0]};
  }
  // The list is taken once, here. ApplyBodyCustomization paints only these renderers, so a body
  // part added or enabled later stays unpainted until the next setup.
  bodyMeshRenderers_.clear();
  for (eng::MeshRenderer* renderer : gameObject()->GetComponentsInChildren<eng::MeshRenderer>())
    if (renderer->enabled() && renderer->gameObject()->CompareTag(kBodyTag)) bodyMeshRenderers_.push_back(renderer);
  skidSmokeController_ = gameObject()->GetComponentInChildren<SkidSmokeController>(true);

  ApplyCustomizationData();
  ApplyCarLevelSettings();
}

// Reads the vehicle afresh on each call and drops empty wheel slots. With no vehicle the list is
// empty, which turns the wheel loops of the callers into no-ops.
std::vector<Wheel*> CustomizationController::FrontWheels() const {
  std::vector<Wheel*> wheels;
  if (BaseVehicle* car = ownerVehicle_.get())
    for (Wheel* w : car->frontWheels())
      if (w) wheels.push_back(w);
  return wheels;
}

std::vector<Wheel*> CustomizationController::RearWheels() const {
  std::vector<Wheel*> wheels;
  if (BaseVehicle* car = ownerVehicle_.get())
    for (Wheel* w : car->rearWheels())
      if (w) wheels.push_back(w);
  return wheels;
}

void CustomizationController::ApplyCustomizationData() {
  const VehicleCustomizationData& d = customizationData_;
  eng::Log::Info("ApplyCustomizationData custData=" + TypeSimpleName<VehicleCustomizationData>() +
                 eng::Format("frontWheelRimId={0}, rearWheelRimId={1}, bodyColorId={2}, smokeColorId={3}, "
                             "frontWheelColorId={4}, rearWheelColorId={5}",
                             d.frontWheelRimId, d.rearWheelRimId, d.bodyColorId, d.smokeColorId, d.frontWheelColorId,
                             d.rearWheelColorId));
  ApplyBodyCustomization();
  // Rims go before colours: a swapped rim is a fresh copy of its template, so colouring first
  // would paint the rim that is about to be removed.
  ApplyWheelRimCustomization(d.frontWheelRimId, FrontWheels());
  ApplyWheelRimCustomization(d.rearWheelRimId, RearWheels());
  ApplyWheelsColorCustomization(d.frontWheelColorId, FrontWheels());
  ApplyWheelsColorCustomization(d.rearWheelColorId, RearWheels());
  ApplySmokeCustomization();
  ApplySuspensionCustomization();

  // Starts the decals over even when only the paint data was reapplied, because the whole look is
  // set from here.
  LoadDecalsAgain();
}

// The old source is cancelled before a new one replaces it. Callbacks of the earlier load still
// hold the old source, so they see the cancellation and cannot put an outdated texture on the car.
// Without a car record the version asked for is 0.
void CustomizationController::LoadDecalsAgain() {
  CancelLoadingDecalsIfNeed();
  decalsLoading_ = std::make_shared<CancellationTokenSource>();
  LoadDecalsForCar(userId_, vehicleMeta_.id, carProxy_ ? carProxy_->decalsVersion : 0, decalsLoading_);
}

// ---- the look ----

void CustomizationController::ApplyBodyCustomization() {
  // When no colour is chosen, the default of the script's meta is used, or that of the stored meta
  // if there is no script. A preview with NOT_SET therefore shows the meta's colour, not the one
  // in the car record.
  int itemId = customizationData_.bodyColorId;
  if (itemId == NOT_SET) {
    const MainVehicleScript* script = mainVehicleScript();
    const VehicleMeta& meta = script ? script->vehicleMeta() : vehicleMeta_;
    itemId = meta.customizationData ? meta.customizationData->bodyColorId : NOT_SET;
  }
  const CustomizationItem* item = FindItem(itemId);
  // No item means no change: the body keeps the paint it has.
  if (!item) {
    eng::Log::Error("Cant find BodyColorCustomizationItem id=" + std::to_string(itemId));
    return;
  }
  for (eng::MeshRenderer* renderer : bodyMeshRenderers_)
    for (const auto& material : renderer->materials())
      if (material) SetPaintColours(*material, *item);
}

// The item, its template name and the template are all checked before the loop, so a failure there
// leaves every old rim in place instead of a car with some wheels bare.
void CustomizationController::ApplyWheelRimCustomization(int itemId, const std::vector<Wheel*>& wheels) {
  const CustomizationItem* item = FindItem(itemId);
  if (!item) {
    eng::Log::Warning("wheelRimItem == null, id=" + std::to_string(itemId));
    return;
  }
  if (item->prefabName.empty()) {
    eng::Log::Warning("wheelRimItem.prefabName is empty, id=" + std::to_string(itemId));
    return;
  }
  eng::GameObject* model = eng::World::current().GetTemplate(item->prefabName);
  if (!model) {
    eng::Log::Error("Cant load wheel visual!");
    return;
  }
  const int layer = eng::Layers::NameToLayer(kVehicleLayer);
  for (Wheel* wheel : wheels) {
    eng::Transform* visual = wheel ? wheel->wheelVisual.get() : nullptr;
    eng::Transform* rim = nullptr;
    // Looks at direct children only and stops at the first with the rim prefix. A wheel without a
    // visual skips the loop and ends in the same error as one without a rim; the other wheels are
    // still handled.
    for (int i = 0; visual && i < visual->childCount() && !rim; ++i) {
      eng::Transform* child = visual->GetChild(i);
      if (child->gameObject()->name().starts_with(CarModels::kRimPrefix))
        rim = child;
    }
    if (!rim) {
      eng::Log::Error("Cant find rim go, which name starts with rims_");
      continue;
    }
    // The copy takes over the old rim's pose and parent. The next swap finds it by name, so a rim
    // template's object must itself carry the rim prefix or later swaps on that wheel will fail.
    eng::GameObject* copy = eng::World::current().Instantiate(model, rim->position(), rim->rotation(), rim->parent());
    // Covers the descendants too, so the whole rim is on the vehicle layer whatever layers the
    // template was made with.
    copy->SetLayerRecursively(layer);
    // Out of the visual at once: a second swap in the same frame must find the new rim.
    rim->SetParent(nullptr, true);
    eng::Destroy(rim->gameObject());
  }
}

void CustomizationController::ApplyWheelsColorCustomization(int itemId, const std::vector<Wheel*>& wheels) {
  const CustomizationItem* item = FindItem(itemId);
  if (!item) {
    eng::Log::Error("wheelColorItem == null, id=" + std::to_string(itemId));
    return;
  }
  for (Wheel* wheel : wheels) {
    eng::Transform* visual = wheel ? wheel->wheelVisual.get() : nullptr;
    if (!visual) continue;
    // Inactive parts are included, so a part that is switched on later already has the chosen
    // colour.
    for (eng::MeshRenderer* renderer : visual->gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true)) {
      if (!IsColourablePart(renderer->gameObject()->name())) continue;
      for (const auto& material : renderer->materials()) {
        if (!material) continue;
        // Wheels also take the item's main colour; the body paint sets only the three named
        // colours.
        material->SetColor(item->mainColor);
        SetPaintColours(*material, *item);
      }
    }
  }
}

// A missing smoke controller or item is passed over silently, unlike the paint steps, and the
// smoke keeps its colour.
void CustomizationController::ApplySmokeCustomization() {
  SkidSmokeController* smoke = skidSmokeController_.get();
  const CustomizationItem* item = smoke ? FindItem(customizationData_.smokeColorId) : nullptr;
  if (smoke && item) smoke->SetSmokeColor(item->mainColor);
}

// ---- previews ----

void CustomizationController::ApplyFrontWheelCustomizationItem(int itemId) {
  // Previews change only the merged data, never the car record, so the next SetupScript goes back
  // to what the record says.
  customizationData_.frontWheelRimId = itemId;
  ApplyWheelRimCustomization(itemId, FrontWheels());
  // Needed after the swap because the new rim arrives in its template's colours.
  ApplyWheelsColorCustomization(customizationData_.frontWheelColorId, FrontWheels());
  ApplyWheelsColorCustomization(customizationData_.rearWheelColorId, RearWheels());
}

void CustomizationController::ApplyRearWheelCustomizationItem(int itemId) {
  customizationData_.rearWheelRimId = itemId;
  ApplyWheelRimCustomization(itemId, RearWheels());
  ApplyWheelsColorCustomization(customizationData_.frontWheelColorId, FrontWheels());
  ApplyWheelsColorCustomization(customizationData_.rearWheelColorId, RearWheels());
}

void CustomizationController::ApplyBodyColorCustomizationItem(int itemId) {
  // The field must be set before the call: ApplyBodyCustomization takes its id from
  // customizationData_, not from a parameter.
  customizationData_.bodyColorId = itemId;
  ApplyBodyCustomization();
}

void CustomizationController::ApplyFrontWheelColorCustomizationItem(int itemId) {
  customizationData_.frontWheelColorId = itemId;
  ApplyWheelsColorCustomization(itemId, FrontWheels());
}

void CustomizationController::ApplyRearWheelColorCustomizationItem(int itemId) {
  customizationData_.rearWheelColorId = itemId;
  ApplyWheelsColorCustomization(itemId, RearWheels());
}

void CustomizationController::ApplySmokeColorCustomizationItem(int itemId) {
  customizationData_.smokeColorId = itemId;
  ApplySmokeCustomization();
}

// ---- decals ----

void CustomizationController::CancelLoadingDecalsIfNeed() { DropDecalsLoading(); }

// Cancelling comes before the reset because pending callbacks share ownership of the source;
// dropping the pointer alone would not stop them. A second call finds nothing to do.
void CustomizationController::DropDecalsLoading() {
  if (decalsLoading_) decalsLoading_->Cancel();
  decalsLoading_.reset();
}

// Load callbacks capture a raw this, so they must find their source cancelled once the component
// is gone.
void CustomizationController::OnDestroy() { DropDecalsLoading(); }

// Calls done only with a texture that exists, for a load that is not cancelled and a component
// still alive, so done may dereference the texture. In every other case, including missing decals,
// done is not called and nothing is reported back.
void CustomizationController::BakeDecals(std::shared_ptr<DecalsData> decals,
                                         const std::shared_ptr<CancellationTokenSource>& cancellation,
                                         std::function<void(std::shared_ptr<eng::Texture2D>)> done) {
  DecalsManager* manager = Decals();
  if (!manager || !decals) return;
  eng::Ref<eng::Component> self = this;
  manager->CreateDecalsTexture(std::move(decals), cancellation,
                               [self, cancellation, done = std::move(done)](std::shared_ptr<eng::Texture2D> texture) {
                                 if (!self.get() || cancellation->IsCancellationRequested() || !texture) return;
                                 done(std::move(texture));
                               });
}

void CustomizationController::LoadDecalsForCar(std::int64_t userId, int carDictId, int decalsVersion,
                                               std::shared_ptr<CancellationTokenSource> cancellation) {
  eng::Log::Info(eng::Format("LoadDecalsForCar #1 userId={0} carDictId={1} decalsVersion={2}", userId, carDictId,
                             decalsVersion));
  DecalsManager* manager = Decals();
  if (!manager) return;
  eng::Ref<eng::Component> self = this;
  // Each step first checks that this load still stands (not cancelled, the car still there).
  auto live = [self, cancellation] { return self.get() && !cancellation->IsCancellationRequested(); };
  auto putOnCar = [this, live](const std::shared_ptr<eng::Texture2D>& texture) {
    if (!live()) return false;
    DecalsManager::SetDecalTexture(gameObject(), texture);
    DropDecalsLoading();
    return true;
  };
  const DecalsCacheController* cache = manager->decalsCacheController();
  if (cache && cache->HasCachedVersionForPlayerCar(userId, carDictId, decalsVersion)) {
    eng::Log::Info("LoadDecalsForCar #2");
    if (manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(gameObject(), carDictId, userId, decalsVersion)) {
      DropDecalsLoading();
      return;
    }
    eng::Log::Info("LoadDecalsForCar #3");
    if (std::shared_ptr<DecalsData> cached = cache->TryGetDecalsData(userId, carDictId, decalsVersion)) {
      eng::Log::Info("LoadDecalsForCar #4.1");
      BakeDecals(cached, cancellation, [putOnCar, carDictId, userId, decalsVersion](std::shared_ptr<eng::Texture2D> t) {
        eng::Log::Info("LoadDecalsForCar #4.2");
        if (!putOnCar(t)) return;
        if (DecalsManager* m = Decals()) m->SaveTextureToFileForPlayerCar(carDictId, *t, userId, decalsVersion);
      });
      return;
    }
    eng::Log::Info("LoadDecalsForCar #5.1");
    manager->GetDecalsData(userId, carDictId, decalsVersion,
                           [this, live, cancellation, putOnCar](std::shared_ptr<DecalsData> decals) {
                             if (!live()) return;
                             eng::Log::Info("LoadDecalsForCar #5.2");
                             BakeDecals(decals, cancellation, [putOnCar](std::shared_ptr<eng::Texture2D> t) {
                               eng::Log::Info("LoadDecalsForCar #5.3");
                               putOnCar(t);
                             });
                           });
    return;
  }
  eng::Log::Info(eng::Format("LoadDecalsForCar #2.2 userId={0}", userId));
  manager->GetDecalsData(userId, carDictId, decalsVersion,
                         [this, live, cancellation, putOnCar, userId](std::shared_ptr<DecalsData> decals) {
                           if (!live() || !decals) return;
                           eng::Log::Info(eng::Format("LoadDecalsForCar #2.3 userId={0} decalsData={1}", userId,
                                                      int(decals->slotCount())) +
                                          " " + DecalsData(*decals).Serialize());
                           BakeDecals(decals, cancellation, [putOnCar, userId](std::shared_ptr<eng::Texture2D> t) {
                             eng::Log::Info(eng::Format("LoadDecalsForCar #2.4 userId={0}", userId));
                             putOnCar(t);
                           });
                         });
}

// Needs the vehicle, the script and the record together; without any one of them the car keeps its
// own suspension.
void CustomizationController::ApplySuspensionCustomization() {
  BaseVehicle* car = ownerVehicle_.get();
  MainVehicleScript* script = mainVehicleScript();
  const ProtocolPayloads::CarProxy* record = carProxy_.get();
  if (!car || !script || !record) return;
  // Each axle is decided alone, so a refused front range does not stop the rear one from being
  // applied.
  if (std::optional<float> travel = RecordTravel(record->frontSuspensionRange, "front", vehicleMeta_.id))
    if (SuspensionSettings* s = car->frontSuspensionSettings()) s->range = *travel;
  if (std::optional<float> travel = RecordTravel(record->rearSuspensionRange, "rear", vehicleMeta_.id))
    if (SuspensionSettings* s = car->rearSuspensionSettings()) s->range = *travel;
  // The sign is flipped on the way: a record value of 20 is passed as 20 times -THOUSANDTHS. Only
  // NOT_SET is skipped, so a camber of 0 is applied, whereas a range of 0 is refused.
  if (record->frontAxelCamber != NOT_SET) script->SetVisualCamberFront(float(record->frontAxelCamber) * -THOUSANDTHS);
  if (record->rearAxelCamber != NOT_SET) script->SetVisualCamberRear(float(record->rearAxelCamber) * -THOUSANDTHS);
  // Comes last so that it works with the ranges and cambers set just above.
  script->UpdateSuspTransformsFromSettings();
}

void CustomizationController::ApplyCarLevelSettings() {
  if (!carProxy_) {
    eng::Log::Info("m_carProxy = null! cant apply car level!");
    return;
  }
  MainVehicleScript* script = mainVehicleScript();
  if (!script) return;
  const int level = ExtensionsCommon::GetSelectedCarLevel(*carProxy_);
  // Levels count from 1; anything lower gets a warning and no bonus.
  if (level < 1) {
    eng::Log::Warning(eng::Format("Car {0} has level {1}; no level bonus", vehicleMeta_.id, level));
    return;
  }
  std::optional<CarAddSettingsForLevel> bonus = vehicleMeta_.GetSummBonusParametersForLevel(level);
  if (!bonus) return;
  // Turns a percentage into a fraction: 15 percent becomes 0.15.
  script->SetCustomizedDriftPointsCoef(bonus->driftPointsCoefPercent * 0.01f);
  // This car's own body record (each car loads its own): the drift assist's limits grow once.
  if (BaseVehicle* car = ownerVehicle_.get())
    if (BodySettings* body = car->settings())
      body->cheatPhysicsSettings.ApplyBonus(bonus->maxCheatDABonus, bonus->maxCheatSpeedForwardBonus);
}

void GameCarCustomizer::Customize(BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                                  const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) {
  eng::GameObject* object = car.gameObject();
  // The painted body wears the decal texture: the first body part tagged "body_colored".
  if (!object->GetComponentInChildren<VehicleDecalsTarget>(true))
    for (eng::MeshRenderer* renderer : object->GetComponentsInChildren<eng::MeshRenderer>(true))
      if (renderer->gameObject()->CompareTag(kBodyTag)) {
        renderer->gameObject()->AddComponent<VehicleDecalsTarget>();
        break;
      }
  auto* controller = object->GetComponent<CustomizationController>();
  if (!controller) controller = object->AddComponent<CustomizationController>();
  controller->SetupScript(&car, meta, &script, carRecord, userId);
}

GameCarCustomizer& GameCarCustomizer::instance() {
  static GameCarCustomizer customizer;  // stateless
  return customizer;
}

void InstallCustomizationHook(GDVehicleFactoryHooks& hooks) {
  hooks.setupCustomization = [](BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                                const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) {
    GameCarCustomizer::instance().Customize(car, meta, script, carRecord, userId);
  };
}

}  // namespace game
