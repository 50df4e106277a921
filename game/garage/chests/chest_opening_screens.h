#pragma once
// The chest-opening screens behind the account controllers: each granted chest plays on
// `OpeningChestPanel`, one after the other. A chest granted while an opening is on screen waits in
// a queue and starts when that screen hides (its continue button or the back key), so several chests
// granted at once are all shown, in the order granted. `ChestOpeningScreens` answers the controllers'
// chest part of `IProgressScreens` (the money checks are not its own and are refused with an error);
// `ChestPrizeOpenings` hands a granted prize list to the chests controller, which asks for one
// opening per chest part. Without a screen registry the opening is logged and dropped. Main thread
// only.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/gui/framework/gui_neighbours.h"
#include "game/progress/progress_neighbours.h"

namespace game {

class GDManager;
class BaseGUIPanel;

class ChestOpeningScreens final : public IProgressScreens {
 public:
  ChestOpeningScreens();
  ~ChestOpeningScreens() override;
  ChestOpeningScreens(const ChestOpeningScreens&) = delete;
  ChestOpeningScreens& operator=(const ChestOpeningScreens&) = delete;

  /// Not this object's: logs an error and calls onNotEnoughMoney, so nothing is bought unchecked.
  void TryToSpendMoney(int cost, bool isSoftMoney, Action onEnoughMoney, Action onNotEnoughMoney) override;
  void TryToSpendMoneyV2(int softCost, int hardCost, Action onEnoughMoney, Action onNotEnoughMoney) override;
  void ShowOpeningChest(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                        std::vector<int> newCarIds, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) override;
  void ShowOpeningChestPrize(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::PrizePartProxy> part,
                             std::vector<int> newCarIds) override;

  /// Openings waiting for the one on screen.
  size_t pendingCount() const { return pending_.size(); }

 private:
  using Opening = std::function<void()>;
  void Enqueue(Opening opening);
  void OnPanelHidden(BaseGUIPanel* panel);

  std::deque<Opening> pending_;
};

/// The chest openings of granted prize lists, through the game director's chests controller.
class ChestPrizeOpenings final : public IChestOpenings {
 public:
  explicit ChestPrizeOpenings(GDManager& director);
  void ShowOpenChests(const PrizeParts& parts) override;

 private:
  GDManager& director_;
};

}  // namespace game
