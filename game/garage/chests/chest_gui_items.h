#pragma once
// The chest slot widgets: small garage items that mirror one chest held by `ChestsController`
// and turn the player's taps into the controller's chest requests. No widget changes the account;
// they redraw from the controller's events when the server's answers arrive.
//
//   `BaseChestGUIItem`   the base: the chest shown (`m_chest`), the available / not-available
//                        objects, the blink of its overlay every 8 to 13 game seconds while it
//                        holds a chest, and the controller's added / opening-finished / removed
//                        events while enabled (removed before added, so never twice);
//   `ChestGUIItem`       one slot of the garage home (`SetupSlot`): its controls follow the chest's
//                        state (lock and total time when CLOSED, timer and instant-open price or
//                        the ad button when OPENING, collect when OPENING_FINISHED); the timer and
//                        the price are rewritten on every 10th frame; it also redraws when its
//                        chest's unlock ends, so a finished chest offers collecting at once;
//   `ComboChestGUIItem`  the first COMBO chest, or the combo counter while there is none;
//   `FreeChestGUIItem`   the first FREE chest, or the time to the next one;
//   `StoreFreeChestGUIItem` the store's free (or combo) chest cell: the chest type's name and
//                        picture (grey while none is held), its open button interactable while one
//                        is held, and on every 19th frame the time to the next chest (the combo
//                        cell: the combo points out of 100 once the wait is over).
//
// A tap that does not fit the chest's state writes an error line and sends nothing (the combo and
// free widgets still start a CLOSED chest). A rewarded video that fails falls back to the
// hard-currency button while the chest is still unlocking. Main thread only.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/chest_type_meta.h"
#include "game/core/dependency_injector.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/chest_instance.h"

namespace game {

class AnimationPlayer;
class ChestsController;
class DB;
class GDManager;
class GUIManager;
class TextLocalization;
class TextLocalizationWithParams;

class BaseChestGUIItem : public eng::Component {
 public:
  static constexpr float MIN_CHEST_BLINK_DELAY = 8.0f;
  static constexpr float MAX_CHEST_BLINK_DELAY = 13.0f;

  eng::Ref<eng::GameObject> chestAvailableGO;
  eng::Ref<eng::GameObject> chestNotAvailableGO;
  eng::Ref<eng::Image> blinkAnimationTargetImage;
  eng::Ref<AnimationPlayer> animationPlayer;

  std::shared_ptr<ChestInstance> GetChestInstance() const { return m_chest; }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("chestAvailableGO", &BaseChestGUIItem::chestAvailableGO);
    v("chestNotAvailableGO", &BaseChestGUIItem::chestNotAvailableGO);
    v("blinkAnimationTargetImage", &BaseChestGUIItem::blinkAnimationTargetImage);
    v("animationPlayer", &BaseChestGUIItem::animationPlayer);
    v("m_gdManager", &BaseChestGUIItem::m_gdManager);
  }

 protected:
  virtual void Inject();
  /// The enable step.
  virtual void EnableStep();
  virtual void InitEvents();
  virtual void ClearEvents();
  virtual void OnChestAdded(std::shared_ptr<ChestInstance> chest);
  virtual void OnChestRemoved(std::shared_ptr<ChestInstance> chest);
  virtual void OnChestOpeningFinished(std::shared_ptr<ChestInstance> chest);
  virtual void ShowChestOpeningFinished();
  virtual void TryGetChest();
  virtual void ShowChestAvailable(bool available);
  void StartBlink();

  ChestsController* chests() const;

  DI::Dependency<GDManager> m_gdManager;
  std::shared_ptr<ChestInstance> m_chest;

 private:
  eng::Routine Blink();
};

class ChestGUIItem : public BaseChestGUIItem {
 public:
  /// Frames between rewrites of the timer and the instant-open price.
  static constexpr int kTimerFramePeriod = 10;

  eng::Ref<TextLocalization> chestNameValueTextLoc;
  eng::Ref<eng::Text> chestLeagueValueText;
  eng::Ref<eng::RawImage> chestIconImage;
  eng::Ref<eng::Text> debugStateValueText;
  eng::Ref<eng::Text> timerValueText;
  eng::Ref<eng::Text> instantOpenCostValueText;
  eng::Ref<eng::GameObject> instantOpenButtonGO;
  eng::Ref<eng::GameObject> adsInstantOpenButtonGO;
  eng::Ref<eng::GameObject> openingTimerGO;
  eng::Ref<eng::GameObject> startUnlockButtonGO;
  eng::Ref<eng::Text> totalOpenTimeValueText;
  eng::Ref<eng::GameObject> totalOpenTimeGO;
  eng::Ref<eng::Image> lockIcon;
  eng::Ref<eng::GameObject> openNowButtonGO;
  eng::Ref<eng::GameObject> openNowBackGO;

  /// Stores the slot, then looks its chest up and shows it.
  void SetupSlot(std::shared_ptr<Protocol::SlotProxy> slot);
  const std::shared_ptr<Protocol::SlotProxy>& slot() const { return m_slotProxy; }
  /// Redraws the controls from the chest's state (nothing without a chest).
  void UpdateControls();

  void OnMainChestButtonClick();
  void OnStartUnlockChestButtonClick();
  void OnInstantOpenChestButtonClick();
  void OnAdsInstantOpenChestButtonClick();
  void OnOpenNowChestButtonClick();

  void Update() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseChestGUIItem>(v);
    v("m_guiManager", &ChestGUIItem::m_guiManager);
    v("chestNameValueTextLoc", &ChestGUIItem::chestNameValueTextLoc);
    v("chestLeagueValueText", &ChestGUIItem::chestLeagueValueText);
    v("chestIconImage", &ChestGUIItem::chestIconImage);
    v("debugStateValueText", &ChestGUIItem::debugStateValueText);
    v("timerValueText", &ChestGUIItem::timerValueText);
    v("instantOpenCostValueText", &ChestGUIItem::instantOpenCostValueText);
    v("instantOpenButtonGO", &ChestGUIItem::instantOpenButtonGO);
    v("adsInstantOpenButtonGO", &ChestGUIItem::adsInstantOpenButtonGO);
    v("openingTimerGO", &ChestGUIItem::openingTimerGO);
    v("startUnlockButtonGO", &ChestGUIItem::startUnlockButtonGO);
    v("totalOpenTimeValueText", &ChestGUIItem::totalOpenTimeValueText);
    v("totalOpenTimeGO", &ChestGUIItem::totalOpenTimeGO);
    v("lockIcon", &ChestGUIItem::lockIcon);
    v("openNowButtonGO", &ChestGUIItem::openNowButtonGO);
    v("openNowBackGO", &ChestGUIItem::openNowBackGO);
  }

 protected:
  void Inject() override;
  void EnableStep() override;
  void InitEvents() override;
  void ClearEvents() override;
  void OnChestRemoved(std::shared_ptr<ChestInstance> chest) override;
  void OnChestOpeningFinished(std::shared_ptr<ChestInstance> chest) override;
  void TryGetChest() override;
  void ShowChestAvailable(bool available) override;

 private:
  void OnChestStateChanged(std::shared_ptr<ChestInstance> chest);
  /// Logs the handler's line and checks the chest and its state; false (error logged) otherwise.
  bool CheckTap(const char* handler, ChestInstance::ChestState wanted);
  int slotId() const;

  DI::Dependency<GUIManager> m_guiManager;
  std::shared_ptr<Protocol::SlotProxy> m_slotProxy;
};

class ComboChestGUIItem : public BaseChestGUIItem {
 public:
  static constexpr int kCounterFramePeriod = 13;

  eng::Ref<TextLocalizationWithParams> comboReachedCounterTextLocParam;
  eng::Ref<eng::Button> mainButton;

  void OnMainButtonClick();
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseChestGUIItem>(v);
    v("comboReachedCounterTextLocParam", &ComboChestGUIItem::comboReachedCounterTextLocParam);
    v("mainButton", &ComboChestGUIItem::mainButton);
  }

 protected:
  void InitEvents() override;
  void ClearEvents() override;
  void ShowChestAvailable(bool available) override;

 private:
  void OnComboPointsChanged(int points);
  void CounterStep();
};

class FreeChestGUIItem : public BaseChestGUIItem {
 public:
  eng::Ref<eng::Text> timeLeftForNewChestValueText;
  eng::Ref<eng::Text> chestAvailableText;
  eng::Ref<eng::GameObject> chestsAvailableCountNotifyerGO;
  eng::Ref<eng::Text> chestsAvailableCountValueText;

  void OnMainButtonClick();
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseChestGUIItem>(v);
    v("timeLeftForNewChestValueText", &FreeChestGUIItem::timeLeftForNewChestValueText);
    v("chestAvailableText", &FreeChestGUIItem::chestAvailableText);
    v("chestsAvailableCountNotifyerGO", &FreeChestGUIItem::chestsAvailableCountNotifyerGO);
    v("chestsAvailableCountValueText", &FreeChestGUIItem::chestsAvailableCountValueText);
  }

 protected:
  void OnChestAdded(std::shared_ptr<ChestInstance> chest) override;
  void TryGetChest() override;
  void ShowChestAvailable(bool available) override;
};

class StoreFreeChestGUIItem : public eng::Component {
 public:
  static constexpr int kTextFramePeriod = 19;

  /// The kind of chest shown, set in the layout: FREE or COMBO (also the chest type's dictionary id).
  ChestType chestType = ChestType::FREE;
  eng::Ref<eng::Text> chestStateButtonText;
  eng::Ref<eng::Text> chestNameText;
  eng::Ref<eng::Text> chestLeagueText;
  eng::Ref<eng::RawImage> chestIconImage;
  eng::Ref<eng::Image> blinkAnimationTargetImage;
  eng::Ref<AnimationPlayer> animationPlayer;
  eng::Ref<eng::Button> openButton;
  /// The first held chest of `chestType`, or none.
  std::shared_ptr<ChestInstance> chestInstance;

  bool IsAvailable() const { return chestInstance != nullptr; }
  /// Keeps the type, looks the chest up again, redraws and starts the blink.
  void SetupItem(ChestType type);
  /// Starts the held chest's unlock (with an error line: it is meant to be unlocked already) or
  /// collects a finished one; an unlocking chest or none sends nothing.
  void OnProcessChestButtonClick();
  /// Does nothing: the cell has no details.
  void OnShowChestInfoButtonClick() {}

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("m_dbManager", &StoreFreeChestGUIItem::m_dbManager);
    v("m_gdManager", &StoreFreeChestGUIItem::m_gdManager);
    v("m_guiManager", &StoreFreeChestGUIItem::m_guiManager);
    v("chestType", &StoreFreeChestGUIItem::chestType);
    v("chestStateButtonText", &StoreFreeChestGUIItem::chestStateButtonText);
    v("chestNameText", &StoreFreeChestGUIItem::chestNameText);
    v("chestLeagueText", &StoreFreeChestGUIItem::chestLeagueText);
    v("chestIconImage", &StoreFreeChestGUIItem::chestIconImage);
    v("blinkAnimationTargetImage", &StoreFreeChestGUIItem::blinkAnimationTargetImage);
    v("animationPlayer", &StoreFreeChestGUIItem::animationPlayer);
    v("openButton", &StoreFreeChestGUIItem::openButton);
  }

 private:
  ChestsController* chests() const;
  void Subscribe(bool add);
  void OnChestEvent(std::shared_ptr<ChestInstance> chest);
  void Refresh();
  void Redraw();
  void TextStep();
  eng::Routine Blink();

  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
