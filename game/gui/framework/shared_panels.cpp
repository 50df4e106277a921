#include "game/gui/framework/shared_panels.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/method_registry.h"
#include "engine/core/escaped_text.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/platform.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"

namespace game {

// Stores the request in the fields, which Present and BuildCells then read. A `carId` of 7 gives
// one car cell; 0 or below gives an empty list and so no car cell.
void EarnedRewardPanel::ShowRewardPanel(int soft, int hard, int carId, int bpExp, bool blueprint, bool membership,
                                        bool leagueUnlocked, bool seasonReward, bool bpPremium, std::function<void()> onClose) {
  guiItems.clear();
  softCurrency = soft;
  hardCurrency = hard;
  carIds = carId > 0 ? std::vector<int>{carId} : std::vector<int>{};
  isBlueprint = blueprint;
  showMembership = membership;
  callback = std::move(onClose);
  showBPPremium = bpPremium;
  battlePassExp = bpExp;
  Present(leagueUnlocked, seasonReward);
}

void EarnedRewardPanel::ShowRewardPanel(int soft, int hard, std::optional<std::vector<int>> cars, bool blueprint,
                                        bool membership, bool leagueUnlocked, bool seasonReward,
                                        std::function<void()> onClose) {
  guiItems.clear();
  softCurrency = soft;
  hardCurrency = hard;
  carIds = std::move(cars);
  isBlueprint = blueprint;
  showMembership = membership;
  callback = std::move(onClose);
  // This overload takes neither value, so both are reset; otherwise the badge and experience of an
  // earlier show would appear again.
  showBPPremium = false;
  battlePassExp = 0;
  Present(leagueUnlocked, seasonReward);
}

void EarnedRewardPanel::Present(bool leagueUnlocked, bool seasonReward) {
  if (youGotText)
    youGotText->SetKey(leagueUnlocked ? "earnedreward_new_league_unlocked"
                       : seasonReward ? "earnedreward_season_reward"
                                      : "earnedreward_you_got");
  ++shows_;
  BuildCells();
  transform()->SetAsLastSibling();
  BaseGUIPanel::Show();
}

// Walks the row's children instead of `guiItems`, because ShowRewardPanel has already emptied that
// list and a clone whose setup threw may never have entered it.
void EarnedRewardPanel::ClearCells() {
  if (lootParent) {
    eng::Transform* row = lootParent->transform();
    // Goes from the last child down, so the indexes still to visit stay valid whether or not a
    // child leaves the row at once.
    for (int i = row->childCount() - 1; i >= 0; --i) {
      eng::GameObject* child = row->GetChild(i)->gameObject();
      // The template may itself sit in the row; it has to survive, as the next show clones it
      // again.
      if (child != lootTemplate.get()) eng::World::current().Destroy(child);
    }
  }
  guiItems.clear();
}

void EarnedRewardPanel::AddCell(ChestLootGUIItem::ChestLootType type, int value, bool blueprint) {
  eng::GameObject* clone = eng::World::current().Instantiate(lootTemplate.get(), lootParent->transform());
  // The template is kept inactive between shows, so its clone has to be switched on.
  clone->SetActive(true);
  auto* cell = clone->GetComponent<ChestLootGUIItem>();
  // Caught in BuildCells, which stops adding cells and logs the error.
  if (!cell) throw std::runtime_error("the loot template has no ChestLootGUIItem");
  guiItems.emplace_back(cell);
  cell->SetupItem(type, value, 1, blueprint);
}

// Adds cells in a fixed order: coins, gems, experience, cars, membership, premium. Amounts of 0 or
// less get no cell. For 500 coins, 0 gems and cars 3 and 8 the row holds three cells: the coins,
// car 3, car 8.
void EarnedRewardPanel::BuildCells() {
  using T = ChestLootGUIItem::ChestLootType;
  try {
    if (!lootTemplate || !lootParent) throw std::runtime_error("the loot template or row is not set");
    ClearCells();
    if (softCurrency > 0) AddCell(T::SOFT_CURRENCY, softCurrency, true);
    if (hardCurrency > 0) AddCell(T::HARD_CURRENCY, hardCurrency, true);
    if (battlePassExp > 0) AddCell(T::BP_EXP, battlePassExp, true);
    if (carIds)
      for (int id : *carIds) AddCell(T::CARD, id, isBlueprint);
    if (showMembership) AddCell(T::MEMBERSHIP, 0, isBlueprint);
    if (showBPPremium) AddCell(T::BP_PREMIUM, 0, isBlueprint);
    lootTemplate->SetActive(false);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
    return;
  }
  CentreRowInView();
  if (guiItems.size() >= 4) {
    // Copies the reference, so the delayed callback does not depend on the panel; the test inside
    // also covers a panel with no scroll view set.
    eng::Ref<eng::ScrollRect> scroll = scrollRect;
    TimeHelper::AddCallback(kScrollResetDelay, [scroll] {
      if (scroll) scroll->SetHorizontalNormalizedPosition(0);
    });
  }
}

// Shares the free width between both sides. With a view 1000 wide, three cells of 200, spacing 20
// and edge padding 10, the cells take 640, the room left is 1000 - 640 - 20 = 340, and each side
// gets 10 + 170 = 180. A negative room is raised to 0, which leaves the edge padding alone.
void EarnedRewardPanel::CentreRowInView() {
  auto* group = lootParent ? lootParent->GetComponent<eng::HorizontalLayoutGroup>() : nullptr;
  auto* view = scrollRect ? scrollRect->GetComponent<eng::RectTransform>() : nullptr;
  if (!group || !view) return;
  // Read once, while the padding is still the row's own: the last line overwrites it, and reading
  // that back would make the padding grow with each show. A negative value means not read yet.
  if (rowEdgePadding_ < 0) rowEdgePadding_ = group->padding.left;
  // The new cells only: the ones of the previous show are still children until the frame ends.
  float cells = 0;
  for (const auto& cell : guiItems) {
    if (!cell) continue;
    // A preferred width below 0 counts as not set, and the cell's current rectangle is measured
    // instead.
    auto* size = cell->GetComponent<eng::LayoutElement>();
    cells += size && size->preferredWidth >= 0 ? size->preferredWidth
                                               : cell->GetComponent<eng::RectTransform>()->rect().width;
  }
  if (guiItems.size() > 1) cells += group->spacing * float(guiItems.size() - 1);
  const float room = view->rect().width - cells - 2 * rowEdgePadding_;
  group->padding.left = group->padding.right = rowEdgePadding_ + std::max(0.0f, room / 2);
}

void EarnedRewardPanel::OnCloseButtonClick() {
  // Taken out first: the callback may show the next reward, which sets a callback of its own.
  std::function<void()> onClose = std::move(callback);
  callback = nullptr;
  const int shows = shows_;
  eng::SafeCall(onClose);
  if (shows_ == shows) Hide();
}

// Hiding the panel destroys its clones, so a closed popup keeps no cells.
void EarnedRewardPanel::OnDisable() { ClearCells(); }

// At 7.9 seconds the whole part is 7 and 7 % 4 gives three dots; at 8 there are none. Negative
// time is taken as 0, because a negative remainder cast to an unsigned size would ask for a huge
// string.
std::string ReconnectPanel::ReconnectingLine(double realSeconds) {
  const long long whole = realSeconds > 0 ? static_cast<long long>(realSeconds) : 0;
  return "Trying to reconnect" + std::string(static_cast<std::size_t>(whole % 4), '.');
}

void ReconnectPanel::Show() {
  BaseGUIPanel::Show();
  auto& success = GuiNeighbours::reconnectSource().onReconnectAndLoginSuccess();
  // Removed before it is added, so calling Show on a panel already open does not register the
  // handler twice.
  success.Remove(this, &ReconnectPanel::OnReconnectSuccess);
  success.Add(this, &ReconnectPanel::OnReconnectSuccess);
  if (lastErrorText) lastErrorText->SetText("");
  if (reconnectStatusText) reconnectStatusText->SetText("");
}

void ReconnectPanel::Update() {
  IReconnectSource& source = GuiNeighbours::reconnectSource();
  const std::optional<ReconnectProgress> seq = source.reconnectSequence();
  // With no reconnect in progress the texts and the button stay as they were last drawn.
  if (!seq) return;
  if (lastErrorText) lastErrorText->SetText(seq->lastErrorString.empty() ? "" : "Last error: \n" + seq->lastErrorString);
  if (reconnectStatusText)
    reconnectStatusText->SetText("Status: " + std::string(ReconnectAndLoginSequence::NameOf(seq->state)));
  if (reconnectingText) reconnectingText->SetText(ReconnectingLine(eng::Time::realtimeSinceStartupAsDouble()));
  if (updateClientButtonGO) updateClientButtonGO->SetActive(source.NeedToUpdateClient());
}

void ReconnectPanel::OnDisable() {
  GuiNeighbours::reconnectSource().onReconnectAndLoginSuccess().Remove(this, &ReconnectPanel::OnReconnectSuccess);
}

// Hides the panel whatever the flag says.
void ReconnectPanel::OnReconnectSuccess(bool) { Hide(); }

// Needs the common settings from the content database; without them, or with an empty address, it
// logs an error and opens nothing.
void ReconnectPanel::OnUpdateClientButtonClick() {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const CommonSettings* settings = db ? db->GetCommonSettings() : nullptr;
  if (!settings || settings->openApplicationInStoreAndroidURL.empty()) {
    eng::Log::Error("ReconnectPanel: no store page to open");
    return;
  }
  // The address comes from the downloaded dictionary: only an absolute http(s) address is opened.
  const std::string& address = settings->openApplicationInStoreAndroidURL;
  if (!eng::IsWebAddress(address)) {
    eng::Log::Error("ReconnectPanel: refused store page \"" + eng::EscapedText(address) + "\"");
    return;
  }
  GuiNeighbours::addressOpener().Open(address);
}

void StorePurchaseDialogPanel::Setup(const eng::PurchaseDialog& dialog) {
  if (titleText) titleText->SetText(dialog.title);
  if (priceText) priceText->SetText(dialog.price);
  if (messageText) messageText->SetText(dialog.message);
  if (buyText) buyText->SetText(dialog.confirmLabel);
  if (cancelText) cancelText->SetText(dialog.cancelLabel);
}

namespace {
// Null when the platform runs another kind of store; the buttons then only hide the panel.
eng::DesktopStore* DesktopStoreInUse() { return dynamic_cast<eng::DesktopStore*>(&eng::Platform::store()); }
}  // namespace

void StorePurchaseDialogPanel::OnBuyButtonClick() {
  // The purchase may already have been answered while the panel was still up, so the store is told
  // only while its dialog is visible.
  if (eng::DesktopStore* store = DesktopStoreInUse(); store && store->dialog().visible) store->Confirm();
  Hide();
}

void StorePurchaseDialogPanel::OnCancelButtonClick() {
  if (eng::DesktopStore* store = DesktopStoreInUse(); store && store->dialog().visible) store->Cancel();
  Hide();
}

void AdCardPanel::Setup(const eng::AdCard& card) {
  if (titleText) titleText->SetText(card.title);
  if (messageText) messageText->SetText(card.message);
  if (closeText) closeText->SetText(card.closeLabel);
}

void AdCardPanel::OnCloseButtonClick() {
  // The pointer cast gives null for any other ads implementation, and a card that has already
  // closed is not closed again.
  if (auto* ads = dynamic_cast<eng::DesktopAds*>(&eng::Platform::ads()); ads && ads->card().visible) ads->CloseCard();
  Hide();
}

// Keeps the amounts for OnVisitStoreButtonClick, then shows only what is missing. For 500 coins
// and 0 gems the coin count and icon show, while the gem pair and the spacer are hidden. Video
// readiness is read once here, so the button does not follow later changes.
void NotEnoughMoneyPanel::SetupData(int coinsNeeded, int gemsNeeded) {
  softMoneyNeed = coinsNeeded;
  hardMoneyNeed = gemsNeeded;
  if (coinsCount) coinsCount->SetText(std::to_string(coinsNeeded));
  if (gemsCount) gemsCount->SetText(std::to_string(gemsNeeded));
  auto show = [](eng::GameObject* go, bool on) {
    if (go) go->SetActive(on);
  };
  show(coinsCount ? coinsCount->gameObject() : nullptr, coinsNeeded > 0);
  show(coinsIcon.get(), coinsNeeded > 0);
  show(gemsCount ? gemsCount->gameObject() : nullptr, gemsNeeded > 0);
  show(gemsIcon.get(), gemsNeeded > 0);
  show(spaceObject.get(), coinsNeeded > 0 && gemsNeeded > 0);
  show(wathAddButton.get(), GuiNeighbours::ads().IsAdvertismentReady());
}

void NotEnoughMoneyPanel::OnWatchAdButtonClick() {
  if (GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>()) gui->Show<FreeMoneyPanel>();
}

void NotEnoughMoneyPanel::OnVisitStoreButtonClick() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (IStoreScreens* store = GuiNeighbours::store(); gui && store)
    store->ShowStorePopup(*gui, int(hardMoneyNeed > 0 ? StoreGUISection::GEMS : StoreGUISection::COINS));
  Hide();
}

void FreeMoneyPanel::OnEnable() {
  if (closeButtonGO) closeButtonGO->SetActive(false);
  StartAttempt();
  eng::Ref<FreeMoneyPanel> self(this);
  // The handle is kept so that OnDisable can cancel the timer. Otherwise, closing after 2 seconds
  // and reopening at once would show the close button 1 second into the new opening.
  closeButtonCallback_ = TimeHelper::AddCallback(kCloseButtonDelay, [self] {
    if (self && self->closeButtonGO) self->closeButtonGO->SetActive(true);
  });
}

void FreeMoneyPanel::OnDisable() {
  if (closeButtonCallback_) TimeHelper::RemoveCallback(closeButtonCallback_);
  closeButtonCallback_.reset();
}

// Each callback holds a reference to the panel and tests it, since the answer may come after the
// panel is gone.
void FreeMoneyPanel::StartAttempt() {
  eng::Ref<FreeMoneyPanel> self(this);
  auto hide = [self] {
    if (self) self->Hide();
  };
  // A failed ticket request, a failed video and a finished video all hide the panel at once. The
  // finish does not wait for the server's reward answer, which the helper handles itself, so no
  // final callback is passed.
  showAdHelper.TryToShowAds(
      [self] {
        // One frame later, so the no-video message's dialog has shown first.
        TimeHelper::AddCallback(0.0f, [self] {
          if (self) self->Hide();
        });
      },
      hide, hide, hide, nullptr);
}

}  // namespace game

KV_COMPONENT(game::EarnedRewardPanel, "EarnedRewardPanel");
KV_COMPONENT(game::NotEnoughMoneyPanel, "NotEnoughMoneyPanel");
KV_COMPONENT(game::FreeMoneyPanel, "FreeMoneyPanel");
KV_METHOD(game::FreeMoneyPanel, OnWatchVideoButtonClick);
KV_METHOD(game::FreeMoneyPanel, OnCloseButtonClick);
KV_COMPONENT(game::StorePurchaseDialogPanel, "StorePurchaseDialogPanel");
KV_COMPONENT(game::AdCardPanel, "AdCardPanel");
KV_COMPONENT(game::ReconnectPanel, "ReconnectPanel");
