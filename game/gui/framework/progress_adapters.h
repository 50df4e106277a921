#pragma once
// The screen framework joined to the player's account: the wallet read from a
// `UserDataController`, and the account controllers' screens (`IProgressScreens`) whose money
// checks go to the screen registry. The chest-opening screens are not part of the framework and go
// to another implementation (the account's stand-in until those screens exist). Main thread only.
#include <memory>
#include <vector>

#include "game/gui/framework/gui_neighbours.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

class UserDataWallet final : public IWallet {
 public:
  explicit UserDataWallet(const UserDataController& user) : user_(user) {}
  int softMoney() const override { return user_.softMoney(); }
  int hardMoney() const override { return user_.hardMoney(); }

 private:
  const UserDataController& user_;
};

class GuiProgressScreens final : public IProgressScreens {
 public:
  /// `chestScreens` shows the chest openings.
  explicit GuiProgressScreens(IProgressScreens& chestScreens) : chestScreens_(chestScreens) {}
  /// The same, owning the chest-opening screens.
  explicit GuiProgressScreens(std::unique_ptr<IProgressScreens> chestScreens)
      : ownedChestScreens_(std::move(chestScreens)), chestScreens_(*ownedChestScreens_) {}

  /// Through `GUIManager.TryToSpendMoney`; without a registry the error is logged and
  /// `onNotEnoughMoney` runs, so nothing is bought unchecked.
  void TryToSpendMoney(int cost, bool isSoftMoney, Action onEnoughMoney, Action onNotEnoughMoney) override;
  void TryToSpendMoneyV2(int softCost, int hardCost, Action onEnoughMoney, Action onNotEnoughMoney) override;
  void ShowOpeningChest(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                        std::vector<int> newCarIds, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) override {
    chestScreens_.ShowOpeningChest(chestType, std::move(result), std::move(newCarIds), std::move(additionalMoney));
  }
  void ShowOpeningChestPrize(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::PrizePartProxy> part,
                             std::vector<int> newCarIds) override {
    chestScreens_.ShowOpeningChestPrize(chestType, std::move(part), std::move(newCarIds));
  }

 private:
  std::unique_ptr<IProgressScreens> ownedChestScreens_;
  IProgressScreens& chestScreens_;
};

}  // namespace game
