/*
 * Turns each kind of question into a list of button specs and hands it to Present, which rebuilds
 * the dialog in place. Present sets the texts, clears the old buttons, clones the new ones through
 * AddButton, activates the object and stores the back-key action. A click or the back key then
 * hides the dialog before running a callback. Since there is one set of texts, buttons and back
 * action, each show overwrites what the previous one left.
 */
#include "game/gui/framework/base_popup_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/shared_panels.h"

namespace game {
namespace {

/// The first object of that name under root, depth first, inactive ones included.
eng::GameObject* FindDescendant(eng::GameObject* root, std::string_view name) {
  // Only descendants are tested, not root itself. A child is compared before its own subtree is
  // entered, and null means no match.
  eng::Transform* t = root->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    eng::GameObject* child = t->GetChild(i)->gameObject();
    if (child->name() == name) return child;
    if (eng::GameObject* deeper = FindDescendant(child, name)) return deeper;
  }
  return nullptr;
}

}  // namespace

// Does nothing without a target, so a dialog lacking a header or message label still works.
void BasePopupPanel::SetLine(TextLocalization* target, const Line& line) {
  if (!target) return;
  if (line.isKey) target->SetKey(line.text);
  else target->SetText(line.text);
}

std::vector<eng::GameObject*> BasePopupPanel::Present(const Line& header, const Line& message,
                                                      std::vector<ButtonSpec> buttons, Callback backCallback,
                                                      bool takesBackKey) {
  // Needed here because the base Show, which normally injects, is bypassed.
  InjectDependencies();
  SetLine(headerTextLocale.get(), header);
  SetLine(messageTextLocale.get(), message);
  if (eng::GameObject* parent = buttonsParent.get()) {
    eng::Transform* t = parent->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      eng::GameObject* old = t->GetChild(i)->gameObject();
      // A destroyed button stays a child until the frame ends, so a second show in the same frame
      // meets it again and must not destroy it twice.
      if (old->destroyPending()) continue;
      old->SetActive(false);  // inert at once; gone at the end of the frame
      gameObject()->world()->Destroy(old);
    }
  }
  // Holds one entry per spec, null where AddButton failed, so an index here always matches the
  // index in the specs.
  std::vector<eng::GameObject*> made;
  for (ButtonSpec& b : buttons) made.push_back(AddButton(b.buttonTemplate, b.labelKey, std::move(b.callback)));
  // Comes after the cloning; the clones are unaffected because AddButton activates each of them
  // itself.
  HideButtonTemplates();
  transform()->SetAsLastSibling();
  gameObject()->SetActive(true);
  // Runs after the old buttons were deactivated and the panel activated: the search skips inactive
  // controls and refuses an inactive panel.
  SelectDefaultControl();  // the first button
  // Overwrites the previous dialog's action even when empty, so a stale callback cannot run on the
  // back key.
  onGlobalEcapeButtonClickCallback = std::move(backCallback);
  canReceiveGlobalBackButtonClick = takesBackKey;
  return made;
}

// Returns null, after logging, when the template or the parent is missing; callers that use the
// clone must check for it.
eng::GameObject* BasePopupPanel::AddButton(eng::GameObject* buttonTemplate, const std::string& labelKey,
                                           Callback callback) {
  eng::GameObject* parent = buttonsParent.get();
  if (!buttonTemplate || !parent) {
    eng::Log::Error("BasePopupPanel: no button template or buttons parent");
    return nullptr;
  }
  eng::GameObject* clone = gameObject()->world()->Instantiate(buttonTemplate, parent->transform(), false);
  // Inactive children are included because the clone may still be inactive here; it is activated
  // further down.
  if (auto* label = clone->GetComponentInChildren<TextLocalization>(true)) label->SetKey(labelKey);
  if (auto* button = clone->GetComponentInChildren<eng::Button>(true)) {
    eng::Log::Info(button->gameObject()->name());
    // Hiding comes first so that the callback may open another dialog on this same panel; hiding
    // afterwards would close that new dialog.
    button->onClick.AddListener(
        eng::HandlerKey::Of("popup button"),
        [this, callback = std::move(callback)] {
          Hide();
          eng::Log::Info("button!!");
          eng::SafeCall(callback);
          eng::Log::Info("button!! 2");
        },
        this);
  }
  clone->SetActive(true);
  clone->transform()->SetLocalScale(eng::Vector3(1, 1, 1));
  return clone;
}

void BasePopupPanel::HideButtonTemplates() {
  for (eng::GameObject* t : {yellowButtonGO.get(), greenButtonGO.get(), greenWithCostButtonGO.get()})
    if (t) t->SetActive(false);
}

// Keeps the same order as a button click, so the stored action can also show this panel again.
void BasePopupPanel::OnGlobalBackButtonClick() {
  Hide();
  eng::SafeCall(onGlobalEcapeButtonClickCallback);
}

// --- the show operations ------------------------------------------------------------------------

void BasePopupPanel::ShowMessage(const std::string& headerKey, const std::string& messageKey, Callback okCallback) {
  // Copied before okCallback is moved into the button spec, because the button and the back key
  // both need it. The other shows with a shared callback do the same.
  Callback back = okCallback;
  Present({headerKey, true}, {messageKey, true}, {{greenButtonGO.get(), "common_ok", std::move(okCallback)}},
          std::move(back), true);
}

void BasePopupPanel::ShowMessage(const std::string& headerKey, const std::string& messageKey,
                                 const std::string& button1NameKey, Callback button1Callback,
                                 const std::string& button2NameKey, Callback button2Callback) {
  std::vector<ButtonSpec> buttons{{greenButtonGO.get(), button1NameKey, std::move(button1Callback)}};
  // An empty second key leaves a single button, and button2Callback is then dropped unused.
  if (!button2NameKey.empty()) buttons.push_back({greenButtonGO.get(), button2NameKey, std::move(button2Callback)});
  // Back key: "hide only" (no callback after the dialog hides).
  Present({headerKey, true}, {messageKey, true}, std::move(buttons), nullptr, true);
}

void BasePopupPanel::ShowMessageLocalized(const std::string& headerText, const std::string& messageText,
                                          Callback okCallback) {
  Callback back = okCallback;
  Present({headerText, false}, {messageText, false}, {{greenButtonGO.get(), "common_ok", std::move(okCallback)}},
          std::move(back), true);
}

void BasePopupPanel::ShowNoVideoAdsMessage(Callback okCallback) {
  Callback back = okCallback;
  Present({"dialogs_no_video_ads_header", true}, {"dialogs_no_video_ads_body", true},
          {{greenButtonGO.get(), "common_ok", std::move(okCallback)}}, std::move(back), true);
}

void BasePopupPanel::ShowSyncIsNotAvailableMessage(Callback okCallback) {
  ShowMessage("dialogs_sync_is_not_available", "dialogs_sync_is_not_available_body_android", std::move(okCallback));
}

void BasePopupPanel::ShowNotEnoughCupsWarning(int delta) {
  // The body needs its number filled in, so both texts are looked up here and passed as ready
  // text. With a null callback, OK and the back key just hide the dialog.
  ShowMessageLocalized(LocalizationManager::GetLocale("not_enough_cups_header"),
                       ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("not_enough_cups_body"), delta),
                       nullptr);
}

void BasePopupPanel::ShowBuyConfirmation(const std::string& questionText, const std::string& itemCost,
                                         bool isHardMoney, Callback cancelCallback, Callback okCallback) {
  Callback back = cancelCallback;
  std::vector<eng::GameObject*> made =
      Present({"dialogs_buy_item", true}, {questionText, false},
              {{yellowButtonGO.get(), "common_cancel", std::move(cancelCallback)},
               {greenWithCostButtonGO.get(), "common_buy", std::move(okCallback)}},
              std::move(back), true);
  // The flag is set after the key was applied: it shows from the next application on.
  if (headerTextLocale) headerTextLocale->uppercase = true;
  // Index 1 is the buy button, second in the list above. It is null when its template or the
  // buttons parent is missing, and the dialog then stays up without a price.
  eng::GameObject* price = made.size() > 1 ? made[1] : nullptr;
  if (!price) return;
  // Replaces the "common_buy" label that AddButton has just set.
  if (auto* label = price->GetComponentInChildren<TextLocalization>(true)) label->SetText(itemCost);
  // Both icons are set on every show, one on and the other off: hard money gives gems on, coins
  // off. The search includes inactive objects, so an icon switched off in the template is still
  // found.
  if (eng::GameObject* gems = FindDescendant(price, "gemsIcon")) gems->SetActive(isHardMoney);
  if (eng::GameObject* coins = FindDescendant(price, "coinsIcon")) coins->SetActive(!isHardMoney);
}

void BasePopupPanel::ShowUnlockConfirmation(const std::string& itemName, const std::string& unlockCost,
                                            Callback cancelCallback, Callback okCallback) {
  Callback back = cancelCallback;
  // The item name fills the first placeholder and the cost the second, so the message goes to
  // Present as ready text.
  const std::string message =
      ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_wanna_unlock_param"), itemName, unlockCost);
  Present({"dialogs_unlock_item", true}, {message, false},
          {{yellowButtonGO.get(), "common_cancel", std::move(cancelCallback)},
           {greenButtonGO.get(), "dialogs_unlock", std::move(okCallback)}},
          std::move(back), true);
}

void BasePopupPanel::ShowNotEnoughMoneyWarning(int moneyCount, bool needSoftCurrency, Callback cancelCallback,
                                               Callback freeMoneyCallback, Callback okCallback) {
  const std::string currency = needSoftCurrency ? "coins" : "gems";
  // Upper-casing follows the formatting, so the inserted currency word is capitalised along with
  // the rest.
  const std::string header = ExtensionsCommon::ToUpperLocalized(
      ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_need_more_param"), currency));
  // Formatted the forgiving way too: a translation whose placeholders do not fit is shown as it is.
  const std::string message =
      ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_you_need_msg_param"), moneyCount, currency);
  Callback back = cancelCallback;
  std::vector<ButtonSpec> buttons{{yellowButtonGO.get(), "common_cancel", std::move(cancelCallback)}};
  // Checked once, when the dialog is built. Missing coins with a video ready give three buttons;
  // missing gems, or no video, give two.
  if (needSoftCurrency && GuiNeighbours::ads().IsAdvertismentReady()) {
    // By the time this runs the button's listener has hidden the dialog, so the panel opens in its
    // place. The caller's callback follows even when there is no manager.
    buttons.push_back({greenButtonGO.get(), "dialog_not_enougth_money_get_free_money",
                       [this, freeMoneyCallback = std::move(freeMoneyCallback)] {
                         if (GUIManager* manager = m_guiManager.get()) manager->Show<FreeMoneyPanel>();
                         eng::SafeCall(freeMoneyCallback);
                       }});
  }
  const int section = int(needSoftCurrency ? StoreGUISection::COINS : StoreGUISection::GEMS);
  // The section is captured by value, as the local is gone when the click comes.
  buttons.push_back({greenButtonGO.get(), "common_buy", [this, section, okCallback = std::move(okCallback)] {
                       if (GUIManager* manager = m_guiManager.get()) manager->ShowStore(section);
                       eng::SafeCall(okCallback);
                     }});
  Present({header, false}, {message, false}, std::move(buttons), std::move(back), true);
}

void BasePopupPanel::ShowCloseApplicationConfirmation() {
  ShowMessage("dialogs_exit", "dialogs_wanna_quit", "dialogs_exit", [] { GuiNeighbours::quit().CloseApplication(); },
              "dialogs_keep_playing", nullptr);
  // Back key: "hide only"; the stored callback is the dialog's own Hide.
  onGlobalEcapeButtonClickCallback = [this] { Hide(); };
}

void BasePopupPanel::ShowSaveOnCloudConfirmation(Callback cancelCallback, Callback okCallback) {
  // The back key counts as cancel. Save is listed first here, so without a set default control it
  // is the one selected on show.
  Callback back = cancelCallback;
  Present({"dialogs_progress_sync_header", true}, {"dialogs_wanna_save_id_to_cloud_android", true},
          {{greenButtonGO.get(), "common_save", std::move(okCallback)},
           {yellowButtonGO.get(), "common_cancel", std::move(cancelCallback)}},
          std::move(back), true);
}

void BasePopupPanel::SelectLocalOrCloudProfile(Callback onLocalProfileSelected, Callback onCloudProfileSelected) {
  // Neither profile is a neutral answer, so no back action is given and the player has to press a
  // button.
  Present({"dialogs_account_alert", true}, {"dialogs_wanns_load_progress_from_cloud", true},
          {{greenButtonGO.get(), "dialogs_cloud_profile", std::move(onCloudProfileSelected)},
           {yellowButtonGO.get(), "dialogs_local_profile", std::move(onLocalProfileSelected)}},
          nullptr, false);
}

// Takes the confirming callback first, unlike the other confirmations here; swapping the two would
// make the back key skip the tutorial.
void BasePopupPanel::ShowCloseTutorialConfirmation(Callback okCallback, Callback cancellCallback) {
  Callback back = cancellCallback;
  Present({"common_tutorial", true}, {"dialogs_wanna_skip_tutorial", true},
          {{yellowButtonGO.get(), "common_skip", std::move(okCallback)},
           {greenButtonGO.get(), "common_cancel", std::move(cancellCallback)}},
          std::move(back), true);
}

}  // namespace game

KV_COMPONENT(game::BasePopupPanel, "BasePopupPanel");
