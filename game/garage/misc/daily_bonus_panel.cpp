#include "game/garage/misc/daily_bonus_panel.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/vehicle_meta.h"
#include "game/progress/cars_controller.h"
#include "game/progress/daily_bonus_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

template <class T>
void SetActive(const eng::Ref<T>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

/// Transparent until the picture has loaded, then opaque white.
void LoadPicture(const std::string& path, const eng::Ref<eng::RawImage>& image) {
  if (!image) return;
  image->SetColor(eng::Color(0, 0, 0, 0));
  eng::Ref<eng::RawImage> target = image;
  LoaderHelper::LoadTextureToImageAsync(path, image.get(), [target](const std::string&, eng::IImageTarget*) {
    if (target) target->SetColor(eng::Color::white);
  });
}

}  // namespace

void DailyBonusGUIItem::OnEnable() {
  if (carIcon) carIcon->SetColor(eng::Color(0, 0, 0, 0));
  if (chestIcon) chestIcon->SetColor(eng::Color(0, 0, 0, 0));
}

void DailyBonusGUIItem::SetupItem(const DailyBonusMeta* meta, int day, int selectedDay) {
  DI::DependencyInjector::InjectObjectsInto(this);
  dayNumber = day;
  selectedDayNumber = selectedDay;
  hasMeta = meta != nullptr;
  if (!meta) return;
  dailyBonusMeta = *meta;
  if (meta->carDictId > 0) {
    carId = meta->carDictId;
    GDManager* gd = m_gdManager.get();
    const bool owned = gd && gd->carsController() && gd->carsController()->IsCarBought(carId);
    bool addedCar = false;
    if (gd && gd->dailyBonusController())
      if (const auto& last = gd->dailyBonusController()->latGotDailyBonus())
        addedCar = last->addedCar && last->addedCar->newCar && last->addedCar->newCar->dictId > 0;
    const bool showCar = day != selectedDay ? !owned : addedCar;
    if (showCar) rewardType = RewardType::CAR;
    else SetupToShowCarCompensation(*meta);
  } else if (meta->hardMoneyReward > 0) {
    rewardType = RewardType::HARD_MONEY;
    moneyCount = meta->hardMoneyReward;
  } else {
    rewardType = RewardType::SOFT_MONEY;
    moneyCount = meta->softMoneyReward;
  }
  UpdateItemInfo();
}

void DailyBonusGUIItem::SetupToShowCarCompensation(const DailyBonusMeta& meta) {
  if (meta.hardCarCompensation > 0) {
    rewardType = RewardType::HARD_MONEY;
    moneyCount = meta.hardCarCompensation;
  } else {
    rewardType = RewardType::SOFT_MONEY;
    moneyCount = meta.softCarCompensation;
  }
}

int DailyBonusGUIItem::DaysInCalendar() const {
  const DB* db = m_dbManager.get();
  const auto* days = db ? db->GetAllDailyBonuses() : nullptr;
  return days ? int(days->size()) : 0;
}

void DailyBonusGUIItem::UpdateItemInfo() {
  if (dayNumberTextLocParam) dayNumberTextLocParam->SetParams(std::to_string(dayNumber + 1));
  const bool soft = rewardType == RewardType::SOFT_MONEY, hard = rewardType == RewardType::HARD_MONEY;
  SetActive(coinsIcon, soft);
  SetActive(coinsCountIconGO, soft);
  SetActive(gemsIcon, hard);
  SetActive(gemsCountIconGO, hard);
  SetActive(raysBack, rewardType == RewardType::CAR);
  SetActive(selectedBorder, isSelected());
  SetActive(selectedTitleBack, isSelected());
  SetActive(lastDayTitleBack, dayNumber == DaysInCalendar() - 1);
  SetActive(pastDayImageGO, dayNumber < selectedDayNumber);
  SetActive(chestIcon, rewardType == RewardType::CHEST);
  SetActive(carIcon, rewardType == RewardType::CAR);
  const DB* db = m_dbManager.get();
  switch (rewardType) {
    case RewardType::SOFT_MONEY:
    case RewardType::HARD_MONEY:
      if (rewardDesriptionText) rewardDesriptionText->SetText("+" + std::to_string(moneyCount));
      break;
    case RewardType::CHEST:
      if (const ChestTypeMeta* chest = db ? db->GetChestTypeById(chestId) : nullptr) {
        LoadPicture(chest->iconSmallPath, chestIcon);
        if (rewardDesriptionText) rewardDesriptionText->SetText(chest->GetLocalizedName());
      }
      break;
    case RewardType::CAR:
      if (const VehicleMeta* car = db ? db->GetVehicleById(carId) : nullptr) {
        LoadPicture(car->cardIconPath, carIcon);
        if (rewardDesriptionText) rewardDesriptionText->SetText(car->name);
      }
      break;
  }
}

int DailyBonusPanel::StripOffsetFactor(int dayNum, int days) {
  if (dayNum == 0) return 1;
  if (dayNum == days - 1) return -1;
  return 0;
}

void DailyBonusPanel::SetupPanel(const std::shared_ptr<Protocol::DailyBonusResultProxy>& answer) {
  DI::DependencyInjector::InjectObjectsInto(this);
  DestroyCells();
  const int dayNum = answer ? answer->dayNum : 0;
  eng::Log::Info("DailyBonusPanel.SetupPanel dayNum=" + std::to_string(dayNum));
  const DB* db = m_dbManager.get();
  const auto* days = db ? db->GetAllDailyBonuses() : nullptr;
  const int count = days ? int(days->size()) : 0;
  if (dailyBonusTemplate && dailyBonusParent)
    for (int d = 0; d < count; ++d) {
      eng::GameObject* clone = eng::World::current().Instantiate(dailyBonusTemplate.get());
      clone->transform()->SetParent(dailyBonusParent.get(), false);
      clone->SetActive(true);
      if (auto* cell = clone->GetComponent<DailyBonusGUIItem>()) cell->SetupItem(&(*days)[d], d, dayNum);
    }
  if (dailyBonusTemplate) dailyBonusTemplate->SetActive(false);
  if (dailyBonusParent && dailyBonusTemplate) {
    const auto* cell = dynamic_cast<eng::RectTransform*>(dailyBonusTemplate->transform());
    const float width = cell ? cell->sizeDelta().x : 0.0f;
    eng::Vector2 at = dailyBonusParent->anchoredPosition();
    at.x = float(StripOffsetFactor(dayNum, count)) * width;
    dailyBonusParent->SetAnchoredPosition(at);
  }
}

void DailyBonusPanel::DestroyCells() {
  if (!dailyBonusParent) return;
  std::vector<eng::GameObject*> children;
  for (int i = 0; i < dailyBonusParent->childCount(); ++i) children.push_back(dailyBonusParent->GetChild(i)->gameObject());
  for (eng::GameObject* child : children) {
    child->SetActive(false);
    child->transform()->SetParent(nullptr, false);
    eng::Destroy(child);
  }
}

void DailyBonusPanel::OnDisable() { DestroyCells(); }

}  // namespace game

KV_COMPONENT(game::DailyBonusGUIItem, "DailyBonusGUIItem");
KV_COMPONENT(game::DailyBonusPanel, "DailyBonusPanel");
