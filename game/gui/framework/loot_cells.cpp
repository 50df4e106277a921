/*
 * Fills a reward cell from a loot type and a value: SetupItem first switches the parts on or off
 * by type, then fills the one that is shown. For a car it passes the id to the inner car cell,
 * which looks the vehicle up in the dictionary and draws name, rarity back and marks at once.
 * Pictures arrive later through a callback.
 */
#include "game/gui/framework/loot_cells.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/loader_helper.h"
#include "game/core/extensions_common.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

/// Loads a built-in picture into the image, which turns opaque white when it arrives.
void LoadPicture(const std::string& path, const eng::Ref<eng::RawImage>& image) {
  // The callback keeps its own reference and tests it again, because the load may finish long
  // after this call.
  if (!image) return;
  eng::Ref<eng::RawImage> target = image;
  LoaderHelper::LoadTextureToImageAsync(path, image.get(), [target](const std::string&, eng::IImageTarget*) {
    if (target) target->SetColor(eng::Color::white);
  });
}

}  // namespace

void BlueprintGUIItem::SetupItem(const int& id) {
  // The base class has to store the id first, since UpdateCardInfo reads it back through
  // dataItem(), and the dictionary must be injected before it is asked.
  ListableGUIItem<int>::SetupItem(id);
  DI::DependencyInjector::MakeDependenciesInjected(this);
  UpdateCardInfo();
}

void BlueprintGUIItem::SetIsBlueprint(bool blueprint) {
  isBlueprint = blueprint;
  UpdateBacks();
}

void BlueprintGUIItem::UpdateCardInfo() {
  DB* db = m_dbManager.get();
  m_vehicleMeta = db ? db->GetVehicleById(dataItem()) : nullptr;
  // For an unknown id the name, backs and picture of the previous car stay as they were.
  if (!m_vehicleMeta) return;
  if (vehicleNameValueText) vehicleNameValueText->SetText(ExtensionsCommon::ToUpperLocalized(m_vehicleMeta->name));
  UpdateBacks();
  LoadPicture(m_vehicleMeta->cardIconPath, vehicleIconImage);
}

void BlueprintGUIItem::UpdateBacks() {
  if (!m_vehicleMeta) return;
  // The three tests exclude each other, so one back at most is active; any other rarity hides them
  // all.
  SetActive(backCommonGO, m_vehicleMeta->rarity == RarityType::COMMON);
  SetActive(backRareGO, m_vehicleMeta->rarity == RarityType::RARE);
  SetActive(backEpicGO, m_vehicleMeta->rarity == RarityType::EPIC);
  for (auto& go : carMarkGOs) SetActive(go, !isBlueprint);
  for (auto& go : blueprintMarkGOs) SetActive(go, isBlueprint);
}

void ChestLootGUIItem::SetupItem(ChestLootType type, int value, int count, bool isBlueprint) {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  lootType = type;
  cardsCount = count;
  const bool money = type == ChestLootType::SOFT_CURRENCY || type == ChestLootType::HARD_CURRENCY || type == ChestLootType::BP_EXP;
  if (blueprintGUIItem) blueprintGUIItem->gameObject()->SetActive(type == ChestLootType::CARD);
  SetActive(moneyGUIItem, money);
  SetActive(cardsCountPanel, type == ChestLootType::CARD && isBlueprint);
  SetActive(chestGUIItem, type == ChestLootType::CHEST);
  // A reused cell would otherwise show its former chest until the new picture arrives and
  // LoadPicture's callback turns the image white again.
  if (chestIcon && type == ChestLootType::CHEST) chestIcon->SetColor(eng::Color(0, 0, 0, 0));
  SetActive(membershipGUIItem, type == ChestLootType::MEMBERSHIP);
  SetActive(bpPremiumGUIItem, type == ChestLootType::BP_PREMIUM);
  // Only the field belonging to the type is written, so carId, moneyCount and chestId can hold
  // values of an earlier item; read them together with lootType.
  switch (type) {
    case ChestLootType::CARD:
      carId = value;
      if (blueprintGUIItem) {
        blueprintGUIItem->SetupItem(value);
        blueprintGUIItem->SetIsBlueprint(isBlueprint);
      }
      break;
    case ChestLootType::SOFT_CURRENCY:
    case ChestLootType::HARD_CURRENCY:
    case ChestLootType::BP_EXP:
      moneyCount = value;
      if (moneyCountText) moneyCountText->SetText(std::to_string(value));
      SetActive(softCurrencyBack, type == ChestLootType::SOFT_CURRENCY);
      SetActive(softCurrencyIcon, type == ChestLootType::SOFT_CURRENCY);
      SetActive(hardCurrencyBack, type == ChestLootType::HARD_CURRENCY);
      SetActive(hardCurrencyIcon, type == ChestLootType::HARD_CURRENCY);
      SetActive(bpExpCurrencyBack, type == ChestLootType::BP_EXP);
      SetActive(bpExpCurrencyIcon, type == ChestLootType::BP_EXP);
      break;
    case ChestLootType::CHEST:
      chestId = value;
      if (DB* db = m_dbManager.get())
        if (const ChestTypeMeta* chest = db->GetChestTypeById(value)) LoadPicture(chest->iconSmallPath, chestIcon);
      break;
    case ChestLootType::MEMBERSHIP:
      SetActive(kvLogoImageGO, true);
      SetActive(zorLogoImageGO, false);
      break;
    case ChestLootType::BP_PREMIUM:
      break;
    default:
      eng::Log::Info("LootType=" + std::to_string(static_cast<int>(type)) + " is not implemented yet!");
      break;
  }
  // Written for every type, a count of 5 giving "x 5", though its panel is active for blueprint
  // cars only.
  if (cardsCountText) cardsCountText->SetText("x " + std::to_string(count));
}

}  // namespace game

KV_COMPONENT(game::BlueprintGUIItem, "BlueprintGUIItem");
KV_COMPONENT(game::ChestLootGUIItem, "ChestLootGUIItem");
