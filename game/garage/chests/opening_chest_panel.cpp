/*
 * Plays a chest opening as one long coroutine, `Sequence`, with helper coroutines for the idle
 * hops, the chest's move and the flight of the cells. `Show` resets the visuals and flags, then
 * `SetupScript` stores the loot and calls `Start`; the calls must come in that order, since the
 * sequence relies on the reset state. Two flags steer the coroutines:
 * `isWaitingForClickToOpenChest` holds the sequence until the tap, and `cardsFlyFinished` ends the
 * cell flights. Disabling the panel destroys the rig and cancels the pending continue button.
 */
#include "game/garage/chests/opening_chest_panel.h"

#include <algorithm>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/scrollbar.h"
#include "game/content/chest_type_meta.h"
#include "game/core/time_helper.h"
#include "game/garage/chests/chest_animation_renderer.h"
#include "game/gui/framework/loot_cells.h"
#include "engine/audio/audio_source.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"

namespace game {
namespace {

using LootType = ChestLootGUIItem::ChestLootType;

float RandomIdleWait() {
  static std::mt19937 engine(std::random_device{}());
  return std::uniform_real_distribution<float>(OpeningChestPanel::kIdleJumpMin, OpeningChestPanel::kIdleJumpMax)(engine);
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

eng::Routine WaitRealSeconds(float seconds) { co_await eng::WaitForSecondsRealtime{seconds}; }

}  // namespace

void OpeningChestPanel::Show() {
  BaseGUIPanel::Show();
  if (backgroundImage) {
    backgroundImage->gameObject()->SetActive(true);
    eng::Color c = backgroundImage->color();
    c.a = 0;
    backgroundImage->SetColor(c);
  }
  // An earlier opening leaves the image small and moved up, so it goes back to the big place.
  if (chestRenderTargetImage && chestRenderBigTargetRect) {
    auto* rt = static_cast<eng::RectTransform*>(chestRenderTargetImage->transform());
    rt->SetSizeDelta(chestRenderBigTargetRect->sizeDelta());
    rt->SetAnchoredPosition(chestRenderBigTargetRect->anchoredPosition());
    chestRenderTargetImage->SetColor(eng::Color(1, 1, 1, 1));
  }
  SetActive(continueButtonGO, false);
  SetActive(chestAnimationSubpanel, false);
  SetActive(rewardCardsSubpanel, false);
  SetActive(chestLootTemplateGO, false);
  // Clears the cells of the previous opening. Counting down keeps the remaining indices valid if a
  // child leaves the list as it is destroyed.
  if (lootCardsParent)
    for (int i = lootCardsParent->childCount() - 1; i >= 0; --i)
      eng::World::current().Destroy(lootCardsParent->GetChild(i)->gameObject());
  if (cardsScroll && cardsScroll->horizontalScrollbar) cardsScroll->horizontalScrollbar->SetValue(0);
  cardsFlyFinished = false;
  isWaitingForClickToOpenChest = true;
}

void OpeningChestPanel::SetupScript(const ChestTypeMeta& openedChest, std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                                    std::vector<int>, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) {
  // A null answer gives an empty loot list and no money, so the opening still plays, without those
  // rewards.
  lootedCards = result ? result->lootedCards : Protocol::ProxyList<Protocol::CardProxy>{};
  lootedMoney = result ? result->lootedMoney : nullptr;
  additionalGUIMoney = std::move(additionalMoney);
  Start(openedChest);
}

void OpeningChestPanel::SetupScript(const ChestTypeMeta& openedChest, std::shared_ptr<Protocol::PrizePartProxy> prizePart,
                                    std::vector<int>, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) {
  lootedCards = prizePart ? prizePart->lootedCards : Protocol::ProxyList<Protocol::CardProxy>{};
  lootedMoney = prizePart ? prizePart->addedMoney : nullptr;
  additionalGUIMoney = std::move(additionalMoney);
  Start(openedChest);
}

void OpeningChestPanel::Start(const ChestTypeMeta& openedChest) {
  // Only the address is kept, so the record must outlive the opening.
  openedChestMeta = &openedChest;
  // Stops a running sequence before its rig is destroyed, so two openings never drive the same
  // widgets.
  StopAllCoroutines();
  DestroyRig();
  StartCoroutine(Sequence());
}

void OpeningChestPanel::OpenChestButtonClick() { isWaitingForClickToOpenChest = false; }

void OpeningChestPanel::OnDisable() {
  DestroyRig();
  // Without this the delayed callback could show the continue button during a later opening.
  if (continueCallback_) TimeHelper::RemoveCallback(continueCallback_);
  continueCallback_.reset();
}

void OpeningChestPanel::DestroyRig() {
  if (chestRendererInst) eng::World::current().Destroy(chestRendererInst.get());
  chestRendererInst = nullptr;
}

eng::Routine OpeningChestPanel::Fade() {
  float elapsed = 0;
  // Alpha is the elapsed share of the duration, 0.5 at half time. A duration of 0 skips the loop,
  // and with it the division, and goes straight to full alpha.
  while (backgroundImage && elapsed < openDurationSec) {
    eng::Color c = backgroundImage->color();
    c.a = elapsed / openDurationSec;
    backgroundImage->SetColor(c);
    co_await eng::WaitForEndOfFrame{};
    elapsed += TimeHelper::updateDeltaRealtime();
  }
  if (backgroundImage) {
    eng::Color c = backgroundImage->color();
    c.a = 1;
    backgroundImage->SetColor(c);
  }
}

eng::Routine OpeningChestPanel::Sequence() {
  // 1. The backdrop.
  co_await Fade();
  // 2. The rig, far from the scene, drawing into the screen's image.
  if (chestRendererTemplate && openedChestMeta) {
    eng::GameObject* rig = eng::World::current().Instantiate(chestRendererTemplate.get(), eng::Vector3(kRigX, kRigY, kRigZ),
                                                             eng::Quaternion::identity);
    chestRendererInst = rig;
    rig->SetActive(true);
    if (auto* renderer = rig->GetComponent<ChestAnimationRenderer>()) {
      renderer->targetImage = chestRenderTargetImage;
      renderer->SetupScript(*openedChestMeta);
    }
  }
  SetActive(chestAnimationSubpanel, true);
  // 3 and 4. Hops until the tap.
  idleJumps_ = StartCoroutine(IdleJumps());
  while (isWaitingForClickToOpenChest) co_await eng::WaitForEndOfFrame{};
  // 5. Open.
  StopCoroutine(idleJumps_);
  // The idle hops are stopped before this point, so no hop can cut into the opening animation.
  PlayOpenSound();
  if (ChestAnimationRenderer* renderer = chestRendererInst ? chestRendererInst->GetComponent<ChestAnimationRenderer>() : nullptr)
    renderer->PlayOpenChest();
  co_await WaitRealSeconds(delayBeforeHideChestSec);
  // 6. The loot part and its row; the chest part (its tap and hint) is done.
  SetActive(chestAnimationSubpanel, false);
  SetActive(rewardCardsSubpanel, true);
  // The callback is held by the timer and not by this panel's coroutines, so it checks that the
  // panel still exists.
  eng::Ref<OpeningChestPanel> self(this);
  continueCallback_ = TimeHelper::AddCallback(showContinueButtonDelay, [self] {
    if (self) SetActive(self->continueButtonGO, true);
  });
  StartCoroutine(MoveChestAside());
  const int soft = lootedMoney ? lootedMoney->soft : 0;
  const int hard = lootedMoney ? lootedMoney->hard : 0;
  totalCardsCount = (soft > 0 ? 1 : 0) + (hard > 0 ? 1 : 0) + int(lootedCards.size());
  // Returns the row to its left end and sizes it before the first cell arrives; its y and height
  // stay as the template set them.
  if (lootCardsParent) {
    lootCardsParent->SetAnchoredPosition({0, lootCardsParent->anchoredPosition().y});
    lootCardsParent->SetSizeDelta({RowWidth(totalCardsCount), lootCardsParent->sizeDelta().y});
  }
  // 7. The cards in the order given.
  const Protocol::ProxyList<Protocol::CardProxy> cards = lootedCards;
  // The loop uses a local copy because it is suspended between cards and the member may change
  // meanwhile. A null entry makes no cell but still takes its delay.
  for (const auto& card : cards) {
    if (card) SpawnCell(int(LootType::CARD), card->carId, card->count);
    co_await WaitRealSeconds(spawnCardsDelay);
  }
  // 8 and 9. Coins, then gems, with the extra money on top.
  const int softShown = soft + (additionalGUIMoney ? additionalGUIMoney->soft : 0);
  // For money the amount travels as the value, with a count of 1: 50 looted coins and 20 extra
  // show one cell of 70.
  if (softShown > 0) SpawnCell(int(LootType::SOFT_CURRENCY), softShown, 1);
  co_await WaitRealSeconds(spawnCardsDelay);
  const int hardShown = hard + (additionalGUIMoney ? additionalGUIMoney->hard : 0);
  if (hardShown > 0) SpawnCell(int(LootType::HARD_CURRENCY), hardShown, 1);
  co_await WaitRealSeconds(spawnCardsDelay);
  // 10.
  co_await WaitRealSeconds(kSettleSeconds);
  // Ends the flight loops, and the cells snap to their final places.
  cardsFlyFinished = true;
}

void OpeningChestPanel::PlayOpenSound() {
  // The sound manager's one-shot: nothing plays while the player has the sound off.
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  if (!openChestSound || !settings || !settings->isSoundOn()) return;
  eng::AudioSource::PlayClipAtPoint(openChestSound, transform()->position(), openChestSoundVolume);
}

eng::Routine OpeningChestPanel::IdleJumps() {
  while (isWaitingForClickToOpenChest) {
    co_await eng::WaitForSeconds{RandomIdleWait()};
    // The tap may have come during the random wait, so the flag is read again before hopping.
    if (!isWaitingForClickToOpenChest) break;
    if (ChestAnimationRenderer* renderer = chestRendererInst ? chestRendererInst->GetComponent<ChestAnimationRenderer>() : nullptr)
      renderer->PlayIdleJump();
  }
}

eng::Routine OpeningChestPanel::MoveChestAside() {
  if (!chestRenderTargetImage || !chestRenderSmallTargetRect) co_return;
  auto* rt = static_cast<eng::RectTransform*>(chestRenderTargetImage->transform());
  // Moves from wherever the image is now. With the template's places, half time gives y 185
  // (between 40 and 330) and size 540 (between 720 and 360); the lines after the loop set the
  // exact end values.
  const eng::Vector2 fromPos = rt->anchoredPosition(), fromSize = rt->sizeDelta();
  const eng::Vector2 toPos = chestRenderSmallTargetRect->anchoredPosition(), toSize = chestRenderSmallTargetRect->sizeDelta();
  float elapsed = 0;
  while (elapsed < scaleCardTime) {
    const float t = std::clamp(elapsed / scaleCardTime, 0.0f, 1.0f);
    rt->SetAnchoredPosition(fromPos + (toPos - fromPos) * t);
    rt->SetSizeDelta(fromSize + (toSize - fromSize) * t);
    co_await eng::WaitForEndOfFrame{};
    elapsed += TimeHelper::updateDeltaRealtime();
  }
  rt->SetAnchoredPosition(toPos);
  rt->SetSizeDelta(toSize);
}

// The meaning of `value` depends on the loot type: a car id for a card, an amount for coins or
// gems. Without a template or a row nothing is spawned.
void OpeningChestPanel::SpawnCell(int lootType, int value, int count) {
  if (!chestLootTemplateGO || !lootCardsParent) return;
  eng::GameObject* go = eng::World::current().Instantiate(chestLootTemplateGO.get(), lootCardsParent.get());
  go->SetActive(true);
  // The newest cell takes index 0 and pushes the earlier ones up by one, so after three spawns the
  // first cell has index 2.
  go->transform()->SetAsFirstSibling();
  if (auto* cell = go->GetComponent<ChestLootGUIItem>()) cell->SetupItem(LootType(lootType), value, count, true);
  auto* rt = dynamic_cast<eng::RectTransform*>(go->transform());
  if (!rt) return;
  rt->SetAnchoredPosition({kCellStartX, 0});
  rt->SetLocalScale({0, 0, 0});
  StartCoroutine(FlyCell(rt));
}

eng::Routine OpeningChestPanel::FlyCell(eng::Ref<eng::RectTransform> cell) {
  float elapsed = 0;
  while (cell && !cardsFlyFinished) {
    // Read anew each frame, because every later spawn changes this cell's index and so its target.
    const eng::Vector2 target(CellTargetX(cell->GetSiblingIndex()), 0);
    const float s = std::clamp(elapsed / scaleCardTime, 0.0f, 1.0f);
    cell->SetLocalScale({s, s, s});
    // The share of the remaining distance covered in this frame: a speed of 5 and a frame of 0.02
    // s give 0.1. The upper limit of 1 stops a long frame from overshooting the target.
    const float step = std::clamp(TimeHelper::updateDeltaRealtime() * cardFlySpeed, 0.0f, 1.0f);
    const eng::Vector2 p = cell->anchoredPosition();
    cell->SetAnchoredPosition(p + (target - p) * step);
    elapsed += TimeHelper::updateDeltaRealtime();
    co_await eng::WaitForEndOfFrame{};
  }
  // The loop also ends when the cell has been destroyed, and then there is nothing left to place.
  if (!cell) co_return;
  // The easing comes ever closer without quite arriving, so the exact position and full scale are
  // set here.
  cell->SetAnchoredPosition({CellTargetX(cell->GetSiblingIndex()), 0});
  cell->SetLocalScale({1, 1, 1});
}

}  // namespace game

KV_COMPONENT(game::OpeningChestPanel, "OpeningChestPanel");
