#include "game/garage/chests/chest_gui_items.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/content/db.h"
#include "game/content/chest_type_meta.h"
#include "game/content/loader_helper.h"
#include "game/garage/chests/chest_info_panel.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/widgets/animation_player.h"
#include "game/progress/ads_manager.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

using State = ChestInstance::ChestState;

// Both clear colours have alpha 0 and so are invisible; the overlay gets the white one before the
// first blink and the black one after each blink ends.
const eng::Color kClearWhite(1, 1, 1, 0), kWhite(1, 1, 1, 1), kClearBlack(0, 0, 0, 0);

// An unassigned object is skipped, so callers can pass optional fields without testing them first.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

std::string StateName(State state) { return std::string(eng::EnumToString(state)); }

/// hh:mm:ss with the hours always shown.
std::string Clock(float seconds) { return UtilsCommon::SecondsToFormattedString(seconds, true); }

// The generator is static, so it is seeded once and shared by all widgets; each call draws a fresh
// delay, which keeps several slots from blinking in step.
float RandomBlinkDelay() {
  static std::mt19937 engine(std::random_device{}());
  return std::uniform_real_distribution<float>(BaseChestGUIItem::MIN_CHEST_BLINK_DELAY,
                                               BaseChestGUIItem::MAX_CHEST_BLINK_DELAY)(engine);
}

// The load finishes later, so the callback works on the target it is handed and not on a captured
// pointer. The colour is set to opaque white only once the texture has arrived.
void LoadIcon(const std::string& path, eng::RawImage* image) {
  if (!image) return;
  LoaderHelper::LoadTextureToImageAsync(path, image, [](const std::string&, eng::IImageTarget* target) {
    if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
  });
}

}  // namespace

// --- base -----------------------------------------------------------------------------------------

ChestsController* BaseChestGUIItem::chests() const {
  // Null until the manager is injected, which is why every caller tests the result before using
  // it.
  GDManager* gd = m_gdManager.get();
  return gd ? gd->chestsController() : nullptr;
}

void BaseChestGUIItem::OnEnable() { EnableStep(); }

// The blink loop has no exit of its own, and every enable starts another one, so it has to be
// stopped here or the loops would pile up.
void BaseChestGUIItem::OnDisable() {
  ClearEvents();
  StopAllCoroutines();
}

// The order matters: `chests()` needs the injected manager, and the drawing step needs the
// lookup's result. The calls are virtual, so the combo and free widgets reuse this sequence with
// their own lookup, drawing and subscriptions.
void BaseChestGUIItem::EnableStep() {
  Inject();
  TryGetChest();
  ShowChestAvailable(m_chest != nullptr);
  InitEvents();
  StartBlink();
}

void BaseChestGUIItem::StartBlink() {
  if (blinkAnimationTargetImage) blinkAnimationTargetImage->SetColor(kClearWhite);
  StartCoroutine(Blink());
}

// Runs for as long as the widget is enabled. With a chest it plays one blink and then waits a
// random 8 to 13 seconds; without one it looks again every second, so a chest that arrives later
// starts blinking without any event.
eng::Routine BaseChestGUIItem::Blink() {
  for (;;) {
    if (m_chest) {
      if (animationPlayer && blinkAnimationTargetImage) {
        blinkAnimationTargetImage->SetColor(kWhite);
        // The callback holds its own reference and tests it, because the image may be gone by the
        // time the animation ends.
        eng::Ref<eng::Image> image = blinkAnimationTargetImage;
        animationPlayer->PlayAnimation(image.get(), [image] {
          if (image) image->SetColor(kClearBlack);
        });
      }
      co_await eng::WaitForSeconds{RandomBlinkDelay()};
    } else {
      co_await eng::WaitForSeconds{1.0f};
    }
  }
}

// The handlers are virtual, so binding the base versions still reaches the overrides; a derived
// class subscribes here only to events the base does not know.
void BaseChestGUIItem::InitEvents() {
  ChestsController* c = chests();
  if (!c) return;
  c->onChestAdded.Remove(this, &BaseChestGUIItem::OnChestAdded);
  c->onChestAdded.Add(this, &BaseChestGUIItem::OnChestAdded);
  c->onChestOpeningFinished.Remove(this, &BaseChestGUIItem::OnChestOpeningFinished);
  c->onChestOpeningFinished.Add(this, &BaseChestGUIItem::OnChestOpeningFinished);
  c->onChestRemoved.Remove(this, &BaseChestGUIItem::OnChestRemoved);
  c->onChestRemoved.Add(this, &BaseChestGUIItem::OnChestRemoved);
}

void BaseChestGUIItem::ClearEvents() {
  ChestsController* c = chests();
  if (!c) return;
  c->onChestAdded.Remove(this, &BaseChestGUIItem::OnChestAdded);
  c->onChestOpeningFinished.Remove(this, &BaseChestGUIItem::OnChestOpeningFinished);
  c->onChestRemoved.Remove(this, &BaseChestGUIItem::OnChestRemoved);
}

// A widget that already shows a chest ignores new ones. Otherwise the added chest is only a
// signal: the lookup runs again and decides, so a chest that belongs to another widget leaves this
// one empty.
void BaseChestGUIItem::OnChestAdded(std::shared_ptr<ChestInstance>) {
  if (m_chest) return;
  TryGetChest();
  ShowChestAvailable(m_chest != nullptr);
}

// Matching is by instance, so removing someone else's chest does nothing here. After the reset the
// lookup runs again, and another chest of the same kind can take the place at once.
void BaseChestGUIItem::OnChestRemoved(std::shared_ptr<ChestInstance> chest) {
  if (!chest || chest != m_chest) return;
  m_chest.reset();
  TryGetChest();
  ShowChestAvailable(m_chest != nullptr);
}

void BaseChestGUIItem::OnChestOpeningFinished(std::shared_ptr<ChestInstance> chest) {
  if (chest && chest == m_chest) ShowChestOpeningFinished();
}

void BaseChestGUIItem::ShowChestOpeningFinished() { eng::Log::Info("ShowChestOpeningFinished"); }

void BaseChestGUIItem::TryGetChest() {
  ChestsController* c = chests();
  m_chest = c ? c->FindChestByType(ChestType::COMBO) : nullptr;
}

void BaseChestGUIItem::ShowChestAvailable(bool available) {
  SetActive(chestAvailableGO, available);
  SetActive(chestNotAvailableGO, !available);
}

// --- the garage slot ------------------------------------------------------------------------------

void ChestGUIItem::EnableStep() {
  Inject();
  InitEvents();
  StartBlink();
}

void ChestGUIItem::InitEvents() {
  BaseChestGUIItem::InitEvents();
  if (ChestsController* c = chests()) {
    c->onChestStateChanged.Remove(this, &ChestGUIItem::OnChestStateChanged);
    c->onChestStateChanged.Add(this, &ChestGUIItem::OnChestStateChanged);
  }
}

void ChestGUIItem::ClearEvents() {
  BaseChestGUIItem::ClearEvents();
  if (ChestsController* c = chests()) c->onChestStateChanged.Remove(this, &ChestGUIItem::OnChestStateChanged);
}

// The slot must be stored before the lookup, which reads its id. Passing null empties the widget,
// because `TryGetChest` then yields no chest.
void ChestGUIItem::SetupSlot(std::shared_ptr<Protocol::SlotProxy> slot) {
  m_slotProxy = std::move(slot);
  TryGetChest();
  ShowChestAvailable(m_chest != nullptr);
}

// -1 stands for "no slot set".
int ChestGUIItem::slotId() const { return m_slotProxy ? m_slotProxy->id : -1; }

void ChestGUIItem::TryGetChest() {
  ChestsController* c = chests();
  m_chest = c && m_slotProxy ? c->FindChestBySlotId(m_slotProxy->id) : nullptr;
}

void ChestGUIItem::ShowChestAvailable(bool available) {
  BaseChestGUIItem::ShowChestAvailable(available);
  UpdateControls();
}

// The base returns early for another slot's chest, but the controls are still refreshed, because a
// removal elsewhere can change whether a new unlock may start.
void ChestGUIItem::OnChestRemoved(std::shared_ptr<ChestInstance> chest) {
  BaseChestGUIItem::OnChestRemoved(std::move(chest));
  UpdateControls();
}

void ChestGUIItem::OnChestOpeningFinished(std::shared_ptr<ChestInstance> chest) {
  // Worked out before the call below, because `chest` is empty once it has been moved.
  const bool mine = chest && chest == m_chest;
  BaseChestGUIItem::OnChestOpeningFinished(std::move(chest));
  // The finished chest offers collecting at once instead of at the next redraw.
  if (mine) UpdateControls();
}

// The event's chest is deliberately not compared with `m_chest`: the start button depends on
// `CanStartOpenNewChest()`, which is asked of the controller as a whole, so a change in one slot
// can alter the button in another.
void ChestGUIItem::OnChestStateChanged(std::shared_ptr<ChestInstance> chest) {
  if (chest && m_chest) UpdateControls();
}

// Safe to call repeatedly, since it derives every control from the current state and keeps nothing
// between calls. Each state has its own set: CLOSED shows the lock and the total time, OPENING the
// timer and one instant-open button, OPENING_FINISHED the collect button and its background.
void ChestGUIItem::UpdateControls() {
  if (!m_chest) return;
  const State s = m_chest->state;
  ChestsController* c = chests();
  // Both buttons go off first and at most one comes back, so the ad button and the hard-currency
  // button are not left showing together. The ad button wins when an advertisement is ready at
  // this moment.
  SetActive(instantOpenButtonGO, false);
  SetActive(adsInstantOpenButtonGO, false);
  if (s == State::OPENING) SetActive(AdsManager::IsAdvertismentReady() ? adsInstantOpenButtonGO : instantOpenButtonGO, true);
  SetActive(openingTimerGO, s == State::OPENING);
  if (lockIcon) lockIcon->gameObject()->SetActive(s == State::CLOSED);
  SetActive(totalOpenTimeGO, s == State::CLOSED);
  SetActive(startUnlockButtonGO, c && c->CanStartOpenNewChest());
  const ChestTypeMeta* type = m_chest->chestTypeMeta;
  if (s == State::CLOSED && totalOpenTimeValueText)
    totalOpenTimeValueText->SetText(Clock(type ? float(type->GetUnlockTimeSecSuscriptionDepends()) : 0.0f));
  SetActive(openNowBackGO, s == State::OPENING_FINISHED);
  SetActive(openNowButtonGO, s == State::OPENING_FINISHED);
  if (chestNameValueTextLoc && type) chestNameValueTextLoc->SetKey(type->name);
  if (chestLeagueValueText) {
    chestLeagueValueText->gameObject()->SetActive(false);
    chestLeagueValueText->SetText(ExtensionsCommon::ToUpperLocalized(m_chest->GetChestLeagueName()));
  }
  if (debugStateValueText) debugStateValueText->SetText(StateName(s));
  if (type) LoadIcon(type->iconPath, chestIconImage.get());
  if (s == State::OPENING) {
    // The texts at once too, not only on the next 10th frame.
    if (timerValueText) timerValueText->SetText(Clock(m_chest->TimeLeftToOpenSec));
    if (instantOpenCostValueText) instantOpenCostValueText->SetText(std::to_string(m_chest->GetInstantUnlockHardCost()));
  }
}

// Frames 0, 10, 20 and so on rewrite the texts. The time left is read from the chest and not
// counted down here, so skipped frames cause no drift.
void ChestGUIItem::Update() {
  if (!m_chest || m_chest->state != State::OPENING || eng::Time::frameCount() % kTimerFramePeriod != 0) return;
  if (timerValueText) timerValueText->SetText(Clock(m_chest->TimeLeftToOpenSec));
  if (instantOpenCostValueText) instantOpenCostValueText->SetText(std::to_string(m_chest->GetInstantUnlockHardCost()));
}

// The shared gate of the four request buttons. The state is checked at tap time because the button
// on screen may date from an earlier redraw.
bool ChestGUIItem::CheckTap(const char* handler, State wanted) {
  eng::Log::Info(handler);
  if (!m_chest) {
    eng::Log::Error("m_chest == null!");
    return false;
  }
  if (m_chest->state != wanted) {
    eng::Log::Error("Wrong state=" + StateName(m_chest->state));
    return false;
  }
  return true;
}

// Works in any state, as the panel chooses its own layout from the chest. The panel is shown first
// and given its chest afterwards.
void ChestGUIItem::OnMainChestButtonClick() {
  if (!m_chest) return;
  if (GUIManager* gui = m_guiManager.get()) gui->Show<ChestInfoPanel>()->SetupScript(m_chest);
}

void ChestGUIItem::OnStartUnlockChestButtonClick() {
  if (!CheckTap("OnStartUnlockChestButtonClick", State::CLOSED)) return;
  if (ChestsController* c = chests()) c->StartOpeningChestRequest(slotId());
}

void ChestGUIItem::OnInstantOpenChestButtonClick() {
  if (!CheckTap("OnInstantOpenChestButtonClick", State::OPENING)) return;
  if (ChestsController* c = chests()) c->InstantOpenChestRequest(slotId(), false);
}

void ChestGUIItem::OnAdsInstantOpenChestButtonClick() {
  if (!CheckTap("OnAdsInstantOpenChestButtonClick", State::OPENING)) return;
  // The video outlasts this call, so the callbacks keep a reference they can test and the slot id
  // as it was at the tap; a later `SetupSlot` cannot redirect the reward to another slot.
  eng::Ref<ChestGUIItem> self(this);
  const int slot = slotId();
  AdsManager::ShowAds(
      [self, slot](const std::string&) {
        ChestGUIItem* item = self.get();
        // `true` marks an unlock paid for by the ad; the hard-currency button passes `false`.
        if (ChestsController* c = item ? item->chests() : nullptr) c->InstantOpenChestRequest(slot, true);
      },
      [self] {
        eng::Log::Error("ShowVideoAds failed!");
        ChestGUIItem* item = self.get();
        // The unlock may have ended while the ad was running, and then the price button would no
        // longer fit the state. The swap lasts until the next `UpdateControls`, which chooses
        // between the two again.
        if (!item || !item->m_chest || item->m_chest->state != State::OPENING) return;
        SetActive(item->instantOpenButtonGO, true);
        SetActive(item->adsInstantOpenButtonGO, false);
      });
}

void ChestGUIItem::OnOpenNowChestButtonClick() {
  if (!CheckTap("OnOpenNowChestButtonClick", State::OPENING_FINISHED)) return;
  if (ChestsController* c = chests()) c->FinishChestOpeningRequest(slotId());
}

// --- combo and free -------------------------------------------------------------------------------

namespace {

/// The combo and free widgets' main button: a CLOSED chest is still started (with an error line).
void ProcessMainButton(ChestsController* c, const std::shared_ptr<ChestInstance>& chest) {
  if (!c || !chest || !chest->chestProxy) return;
  // These widgets find their chest by type and have no slot of their own, so the slot id comes
  // from the chest.
  const int slot = chest->chestProxy->slotId;
  switch (chest->state) {
    case State::CLOSED:
      eng::Log::Error("m_chest.state == ChestInstance.ChestState.CLOSED!!1");
      c->StartOpeningChestRequest(slot);
      break;
    case State::OPENING: eng::Log::Error("m_chest.state == ChestInstance.ChestState.OPENING!!1"); break;
    case State::OPENING_FINISHED: c->FinishChestOpeningRequest(slot); break;
  }
}

}  // namespace

void ComboChestGUIItem::InitEvents() {
  BaseChestGUIItem::InitEvents();
  if (GDManager* gd = m_gdManager.get()) {
    gd->userDataController()->onComboPointsChanged.Remove(this, &ComboChestGUIItem::OnComboPointsChanged);
    gd->userDataController()->onComboPointsChanged.Add(this, &ComboChestGUIItem::OnComboPointsChanged);
  }
}

void ComboChestGUIItem::ClearEvents() {
  BaseChestGUIItem::ClearEvents();
  if (GDManager* gd = m_gdManager.get())
    gd->userDataController()->onComboPointsChanged.Remove(this, &ComboChestGUIItem::OnComboPointsChanged);
}

void ComboChestGUIItem::ShowChestAvailable(bool available) {
  BaseChestGUIItem::ShowChestAvailable(available);
  if (mainButton) mainButton->SetInteractable(m_chest != nullptr);
  CounterStep();
}

void ComboChestGUIItem::OnComboPointsChanged(int) { CounterStep(); }

void ComboChestGUIItem::Update() { CounterStep(); }

// Called from `Update`, from drawing and from the points event, but writes only on frames
// divisible by 13. An event on frame 27 therefore shows on frame 39, through `Update`.
void ComboChestGUIItem::CounterStep() {
  if (m_chest || eng::Time::frameCount() % kCounterFramePeriod != 0 || !comboReachedCounterTextLocParam) return;
  ChestsController* c = chests();
  GDManager* gd = m_gdManager.get();
  if (!c || !gd) return;
  // While a wait is running the text is its clock; after that it is the progress, for example "40
  // / 100" for 40 points.
  if (c->NextComboChestInSec() > 0) {
    comboReachedCounterTextLocParam->SetParams(Clock(c->NextComboChestInSec()));
  } else {
    comboReachedCounterTextLocParam->SetText(std::to_string(gd->userDataController()->comboPoints()) + " / 100");
  }
}

void ComboChestGUIItem::OnMainButtonClick() {
  eng::Log::Info("OnMainButtonClick");
  ProcessMainButton(chests(), m_chest);
}

void FreeChestGUIItem::TryGetChest() {
  ChestsController* c = chests();
  m_chest = c ? c->FindChestByType(ChestType::FREE) : nullptr;
}

// Unlike the base, this does not stop when a chest is already shown, because the count has to
// follow each further FREE chest.
void FreeChestGUIItem::OnChestAdded(std::shared_ptr<ChestInstance> chest) {
  if (!chest || !chest->chestTypeMeta || chest->chestTypeMeta->type != ChestType::FREE) return;
  TryGetChest();
  ShowChestAvailable(m_chest != nullptr);
}

void FreeChestGUIItem::ShowChestAvailable(bool available) {
  BaseChestGUIItem::ShowChestAvailable(available);
  ChestsController* c = chests();
  if (!chestAvailableText || !c) return;
  const std::size_t count = c->FindChestsByType(ChestType::FREE).size();
  if (count == 0) return;
  // The badge appears only for more than one chest: one chest hides it, three show "X3".
  SetActive(chestsAvailableCountNotifyerGO, count != 1);
  if (chestsAvailableCountValueText) chestsAvailableCountValueText->SetText("X" + std::to_string(count));
}

void FreeChestGUIItem::Update() {
  if (m_chest || !timeLeftForNewChestValueText) return;
  if (ChestsController* c = chests()) timeLeftForNewChestValueText->SetText(c->GetTimeLeftForNewFreeChestString());
}

void FreeChestGUIItem::OnMainButtonClick() {
  eng::Log::Info("OnMainButtonClick");
  if (!m_chest) {
    eng::Log::Error("Chest is null!");
    return;
  }
  ProcessMainButton(chests(), m_chest);
}

// --- the store's free or combo chest cell ---------------------------------------------------------

ChestsController* StoreFreeChestGUIItem::chests() const {
  GDManager* gd = m_gdManager.get();
  return gd ? gd->chestsController() : nullptr;
}

void StoreFreeChestGUIItem::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  Subscribe(true);
  SetupItem(chestType);
}

void StoreFreeChestGUIItem::OnDisable() {
  Subscribe(false);
  StopAllCoroutines();
}

void StoreFreeChestGUIItem::Subscribe(bool add) {
  ChestsController* c = chests();
  if (!c) return;
  for (auto* e : {&c->onChestAdded, &c->onChestOpeningFinished, &c->onChestRemoved}) {
    e->Remove(this, &StoreFreeChestGUIItem::OnChestEvent);
    if (add) e->Add(this, &StoreFreeChestGUIItem::OnChestEvent);
  }
}

void StoreFreeChestGUIItem::OnChestEvent(std::shared_ptr<ChestInstance>) {
  Refresh();
  Redraw();
}

void StoreFreeChestGUIItem::Refresh() {
  ChestsController* c = chests();
  chestInstance = c ? c->FindChestByType(chestType) : nullptr;
}

void StoreFreeChestGUIItem::SetupItem(ChestType type) {
  DI::DependencyInjector::InjectObjectsInto(this);
  chestType = type;
  Refresh();
  Redraw();
  // The counter at once too, so the button is never blank until the next 19th frame.
  TextStep();
  if (blinkAnimationTargetImage) blinkAnimationTargetImage->SetColor(kClearWhite);
  // One blink routine, however often the cell is set up.
  StopAllCoroutines();
  StartCoroutine(Blink());
}

eng::Routine StoreFreeChestGUIItem::Blink() {
  for (;;) {
    if (chestInstance) {
      if (animationPlayer && blinkAnimationTargetImage) {
        blinkAnimationTargetImage->SetColor(kWhite);
        eng::Ref<eng::Image> image = blinkAnimationTargetImage;
        animationPlayer->PlayAnimation(image.get(), [image] {
          if (image) image->SetColor(kClearBlack);
        });
      }
      co_await eng::WaitForSeconds{RandomBlinkDelay()};
    } else {
      co_await eng::WaitForSeconds{1.0f};
    }
  }
}

void StoreFreeChestGUIItem::Redraw() {
  const bool held = chestInstance != nullptr;
  try {
    if (openButton) openButton->SetInteractable(held);
    if (chestLeagueText) chestLeagueText->SetText("");
    const DB* db = m_dbManager.get();
    const ChestTypeMeta* type = db ? db->GetChestTypeById(static_cast<int>(chestType)) : nullptr;
    if (!type) throw std::runtime_error("no chest type " + std::to_string(static_cast<int>(chestType)));
    if (chestNameText) chestNameText->SetText(ExtensionsCommon::ToUpperLocalized(type->GetLocalizedName()));
    if (chestIconImage) {
      LoaderHelper::LoadTextureToImageAsync(type->iconPath, chestIconImage.get(),
                                            [held](const std::string&, eng::IImageTarget* target) {
                                              if (auto* raw = dynamic_cast<eng::RawImage*>(target))
                                                raw->SetColor(held ? kWhite : eng::Color(0.5f, 0.5f, 0.5f, 1));
                                            });
    }
    if (held && chestStateButtonText)
      chestStateButtonText->SetText(ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("chestinfo_open_now")));
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void StoreFreeChestGUIItem::Update() {
  if (eng::Time::frameCount() % kTextFramePeriod == 0) TextStep();
}

void StoreFreeChestGUIItem::TextStep() {
  ChestsController* c = chests();
  GDManager* gd = m_gdManager.get();
  if (!c || !gd || !chestStateButtonText) return;
  const std::string nextIn = LocalizationManager::GetLocale("common_next_in_time_param");
  if (chestType == ChestType::COMBO) {
    if (c->NextComboChestInSec() <= 0)
      chestStateButtonText->SetText(std::to_string(std::clamp(gd->userDataController()->comboPoints(), 0, 100)) + " / 100");
    else
      chestStateButtonText->SetText(ExtensionsCommon::TryFormat(nextIn, Clock(c->NextComboChestInSec())));
  } else if (chestType == ChestType::FREE && !chestInstance) {
    chestStateButtonText->SetText(ExtensionsCommon::TryFormat(nextIn, c->GetTimeLeftForNewFreeChestString()));
  }
}

void StoreFreeChestGUIItem::OnProcessChestButtonClick() {
  eng::Log::Info("OnProcessChestButtonClick");
  if (!chestInstance) {
    eng::Log::Error("Chest is null!");
    return;
  }
  ProcessMainButton(chests(), chestInstance);
}

void BaseChestGUIItem::Inject() { DI::DependencyInjector::InjectObjectsInto(this); }
// `ChestGUIItem` adds a dependency on the GUI manager, so it passes `this` as its own type; the
// combo and free widgets add none and inherit the base version.
void ChestGUIItem::Inject() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::ComboChestGUIItem, "ComboChestGUIItem");
KV_COMPONENT(game::FreeChestGUIItem, "FreeChestGUIItem");
KV_COMPONENT(game::ChestGUIItem, "ChestGUIItem");
KV_COMPONENT(game::StoreFreeChestGUIItem, "StoreFreeChestGUIItem");
