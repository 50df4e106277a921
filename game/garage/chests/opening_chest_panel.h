#pragma once
// `OpeningChestPanel`: plays the opening of a chest whose contents the server has already granted.
// The backdrop fades in, the 3D chest (the rig of `chestRendererTemplate`, drawn into
// `chestRenderTargetImage`) hops now and then until the player taps it, opens with a sound and its
// effects, moves aside (the tap and its hint go), and the loot cells fly into the row one after the other (the newest on the
// left): the cards in the order given, then coins, then gems. The continue button shows
// `delayBeforeHideChestSec` + `showContinueButtonDelay` real seconds after the tap and hides the
// screen; the back key hides it too. Hiding destroys the rig and stops the sequence.
//
// Times: the fades, waits and flights run on real time (TimeHelper's frame step), so they go on while
// the game is paused; the idle hops wait in game time. Layout values are canvas units. Grants
// nothing. One sequence at a time: `ChestOpeningScreens` (chest_opening_screens.h) queues the chests
// granted while one plays. Main thread only.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace game {

struct ChestTypeMeta;
class ChestLootGUIItem;
class ActionHolder;

class OpeningChestPanel : public BaseGUIPanel {
 public:
  /// Where the rig is created, world metres (far from every scene's content).
  static constexpr float kRigX = 10, kRigY = -150, kRigZ = 10;
  /// Bounds of the idle hop's wait, game seconds.
  static constexpr float kIdleJumpMin = 1, kIdleJumpMax = 3;
  /// Real seconds the cells fly after the last one before they settle.
  static constexpr float kSettleSeconds = 3;
  /// Where a new cell starts, row units.
  static constexpr float kCellStartX = 600;

  OpeningChestPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> chestRendererTemplate;
  eng::Ref<eng::Image> backgroundImage;
  eng::Ref<eng::RectTransform> lootCardsParent;
  eng::Ref<eng::GameObject> chestLootTemplateGO;
  eng::Ref<eng::RawImage> chestRenderTargetImage;
  eng::Ref<eng::RectTransform> chestRenderBigTargetRect;
  eng::Ref<eng::RectTransform> chestRenderSmallTargetRect;
  eng::Ref<eng::GameObject> chestAnimationSubpanel;
  eng::Ref<eng::GameObject> rewardCardsSubpanel;
  eng::Ref<eng::GameObject> continueButtonGO;
  eng::Ref<eng::ScrollRect> cardsScroll;
  std::shared_ptr<eng::AudioClip> openChestSound;
  float openChestSoundVolume = 1.0f;
  float showContinueButtonDelay = 1.0f;  ///< real s from the loot part to the continue button
  float openDurationSec = 0.4f;          ///< backdrop fade, real s
  float delayBeforeHideChestSec = 1.5f;  ///< real s from the tap to the loot part
  float scaleCardTime = 1.0f;            ///< a cell's growth and the chest's move aside, real s
  float spawnCardsDelay = 0.3f;          ///< real s between two cells
  int totalCardsCount = 0;
  const ChestTypeMeta* openedChestMeta = nullptr;
  eng::Ref<eng::GameObject> chestRendererInst;
  std::shared_ptr<Protocol::MoneyStateProxy> additionalGUIMoney;
  std::shared_ptr<Protocol::MoneyStateProxy> lootedMoney;
  Protocol::ProxyList<Protocol::CardProxy> lootedCards;
  bool isWaitingForClickToOpenChest = true;
  float cardWidth = 350;
  float cardLeftPadding = 50;
  float cardRightPadding = 50;
  float cardSpacing = 50;
  bool cardsFlyFinished = false;
  float cardFlySpeed = 3;  ///< fraction of the remaining distance closed per real second

  /// The row's width for `count` cells.
  float RowWidth(int count) const { return cardLeftPadding + cardRightPadding + (cardWidth + cardSpacing) * count; }
  /// A cell's place in the row at child index `index`.
  float CellTargetX(int index) const { return cardWidth * 0.5f + cardLeftPadding + (cardWidth + cardSpacing) * index; }

  void Show() override;
  /// Starts the sequence for an opening result (its cards and money) with extra money on top.
  void SetupScript(const ChestTypeMeta& openedChest, std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                   std::vector<int> newCarIds, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney);
  /// The same for a chest won as a prize part (its cards and added money).
  void SetupScript(const ChestTypeMeta& openedChest, std::shared_ptr<Protocol::PrizePartProxy> prizePart,
                   std::vector<int> newCarIds, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney);
  /// The tap on the chest.
  void OpenChestButtonClick();
  void OnContinueButtonClick() { Hide(); }
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("chestRendererTemplate", &OpeningChestPanel::chestRendererTemplate);
    v("backgroundImage", &OpeningChestPanel::backgroundImage);
    v("lootCardsParent", &OpeningChestPanel::lootCardsParent);
    v("chestLootTemplateGO", &OpeningChestPanel::chestLootTemplateGO);
    v("chestRenderTargetImage", &OpeningChestPanel::chestRenderTargetImage);
    v("chestRenderBigTargetRect", &OpeningChestPanel::chestRenderBigTargetRect);
    v("chestRenderSmallTargetRect", &OpeningChestPanel::chestRenderSmallTargetRect);
    v("chestAnimationSubpanel", &OpeningChestPanel::chestAnimationSubpanel);
    v("rewardCardsSubpanel", &OpeningChestPanel::rewardCardsSubpanel);
    v("continueButtonGO", &OpeningChestPanel::continueButtonGO);
    v("cardsScroll", &OpeningChestPanel::cardsScroll);
    v("openChestSoundVolume", &OpeningChestPanel::openChestSoundVolume);
    v("showContinueButtonDelay", &OpeningChestPanel::showContinueButtonDelay);
    v("openDurationSec", &OpeningChestPanel::openDurationSec);
    v("delayBeforeHideChestSec", &OpeningChestPanel::delayBeforeHideChestSec);
    v("scaleCardTime", &OpeningChestPanel::scaleCardTime);
    v("spawnCardsDelay", &OpeningChestPanel::spawnCardsDelay);
    v("cardWidth", &OpeningChestPanel::cardWidth);
    v("cardLeftPadding", &OpeningChestPanel::cardLeftPadding);
    v("cardRightPadding", &OpeningChestPanel::cardRightPadding);
    v("cardSpacing", &OpeningChestPanel::cardSpacing);
    v("cardFlySpeed", &OpeningChestPanel::cardFlySpeed);
  }

 private:
  void Start(const ChestTypeMeta& openedChest);
  eng::Routine Sequence();
  eng::Routine Fade();
  eng::Routine IdleJumps();
  eng::Routine MoveChestAside();
  eng::Routine FlyCell(eng::Ref<eng::RectTransform> cell);
  void SpawnCell(int lootType, int value, int count);
  void DestroyRig();
  void PlayOpenSound();

  eng::RoutineHandle idleJumps_;
  std::shared_ptr<ActionHolder> continueCallback_;
};

}  // namespace game
