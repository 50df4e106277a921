#pragma once
// The membership screens and the legal-text viewer.
//
// `SubscriptionInfoPanelV2`: what the membership gives, in three columns (a title and a text each; a
// column listing cars shows their names, upper-cased, one per line, under its text), the buy
// button with the trial days and the price ("subscriptioninfo_buy_button_text") or the price alone
// ("subscriptioninfo_buy_button_text_no_free_period"), the store's note, and the bought mark in
// place of the buy button for a member. A membership change closes it. Its close button fades in
// over `closeButtonAppearTime` seconds of game time. The legal links open their web pages. Buying
// goes to the purchase manager; nothing is granted here. A listed car the dictionary lacks is left
// out and logged.
//
// `SubscriptionInfoPanel`: the older form (one card, the cost, the note with the price, in-game and
// web buttons for the privacy policy and terms of use). No screen opens it.
//
// `AgreementPanel`: a legal text shown in pages, from the text fetched earlier or downloaded now
// ("Load text failed." when the download fails). A page ends at the first line feed after 4000
// characters and never holds more than 6001. No screen opens it.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"

namespace eng {
class World;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
struct AgreementInfo;
struct MiddleText;

class SubscriptionInfoPanelV2 : public BaseGUIPanel {
 public:
  SubscriptionInfoPanelV2() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<TextLocalization> leftHeaderText, centerHeaderText, rightHeaderText;
  eng::Ref<TextLocalization> leftBodyText, centerBodyText, rightBodyText;
  eng::Ref<TextLocalizationWithParams> buyButtonText;
  eng::Ref<eng::GameObject> buyButtonGO, bouhgtButtonGO, closeButtonGO;
  eng::Ref<eng::Text> noteText;
  eng::Ref<eng::Image> closeButtonImage;
  /// Seconds of game time the close button takes to appear.
  float closeButtonAppearTime = 2.0f;

  /// A column's text: none to show the body key itself; otherwise the body key's text and a line
  /// break (when the text is not empty), then the dictionary names of the listed cars one per line,
  /// upper-cased. A car the dictionary lacks is left out and logged.
  static std::optional<std::string> ColumnBody(const MiddleText& column, const DB& db);

  void Show() override;
  void Update() override;
  void OnDisable() override;
  void Draw();
  /// Seconds left of the close button's fade; 0 once shown.
  float closeButtonTimeLeft() const { return fadeLeft_; }

  void OnBuyButtonClick();
  void OnPrivacyPolicyHyperLinkButtonClick();
  void OnTermsOfUseHypeLinkButtonClick();
  void OnCancellationHypeLinkButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leftHeaderText", &SubscriptionInfoPanelV2::leftHeaderText);
    v("centerHeaderText", &SubscriptionInfoPanelV2::centerHeaderText);
    v("rightHeaderText", &SubscriptionInfoPanelV2::rightHeaderText);
    v("leftBodyText", &SubscriptionInfoPanelV2::leftBodyText);
    v("centerBodyText", &SubscriptionInfoPanelV2::centerBodyText);
    v("rightBodyText", &SubscriptionInfoPanelV2::rightBodyText);
    v("buyButtonText", &SubscriptionInfoPanelV2::buyButtonText);
    v("buyButtonGO", &SubscriptionInfoPanelV2::buyButtonGO);
    v("bouhgtButtonGO", &SubscriptionInfoPanelV2::bouhgtButtonGO);
    v("closeButtonGO", &SubscriptionInfoPanelV2::closeButtonGO);
    v("noteText", &SubscriptionInfoPanelV2::noteText);
    v("closeButtonImage", &SubscriptionInfoPanelV2::closeButtonImage);
    v("closeButtonAppearTime", &SubscriptionInfoPanelV2::closeButtonAppearTime);
    v("m_gdManager", &SubscriptionInfoPanelV2::m_gdManager);
    v("m_dbManager", &SubscriptionInfoPanelV2::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void Subscribe(bool add);
  void OnSubscriptionStatusChanged(bool, bool) { Hide(); }
  void SetFadeAlpha(float alpha);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  float fadeLeft_ = 0;
  bool fading_ = false;
};

class SubscriptionInfoPanel : public BaseGUIPanel {
 public:
  SubscriptionInfoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<TextLocalization> supportText, plusText;
  eng::Ref<eng::Text> costText, noteText;
  eng::Ref<eng::GameObject> buyTextGO, buyButtonGO, bouhgtButtonGO;
  eng::Ref<eng::GameObject> privacyPolicyInAppButtonGO, privacyPolicyHyperLinkButtonGO;
  eng::Ref<eng::GameObject> termsOfUseInAppButtonGO, termsOfUseHyperLinkButtonGO;
  eng::Ref<eng::GameObject> kvLogo, zorLogo;

  void Show() override;
  void OnBuyButtonClick();
  void OnPrivacyPolicyHyperLinkButtonClick();
  void OnTermsOfUseHypeLinkButtonClick();
  void OnPrivacyPolicyInAppButtonClick();
  void OnTermsOfUseInAppButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("supportText", &SubscriptionInfoPanel::supportText);
    v("plusText", &SubscriptionInfoPanel::plusText);
    v("costText", &SubscriptionInfoPanel::costText);
    v("noteText", &SubscriptionInfoPanel::noteText);
    v("buyTextGO", &SubscriptionInfoPanel::buyTextGO);
    v("buyButtonGO", &SubscriptionInfoPanel::buyButtonGO);
    v("bouhgtButtonGO", &SubscriptionInfoPanel::bouhgtButtonGO);
    v("privacyPolicyInAppButtonGO", &SubscriptionInfoPanel::privacyPolicyInAppButtonGO);
    v("privacyPolicyHyperLinkButtonGO", &SubscriptionInfoPanel::privacyPolicyHyperLinkButtonGO);
    v("termsOfUseInAppButtonGO", &SubscriptionInfoPanel::termsOfUseInAppButtonGO);
    v("termsOfUseHyperLinkButtonGO", &SubscriptionInfoPanel::termsOfUseHyperLinkButtonGO);
    v("kvLogo", &SubscriptionInfoPanel::kvLogo);
    v("zorLogo", &SubscriptionInfoPanel::zorLogo);
    v("m_gdManager", &SubscriptionInfoPanel::m_gdManager);
    v("m_dbManager", &SubscriptionInfoPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

class AgreementPanel : public BaseGUIPanel {
 public:
  AgreementPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> header, bodyText, pageIndexText;
  eng::Ref<eng::RectTransform> contentParent;
  eng::Ref<eng::GameObject> loadingPanel;
  std::vector<std::string> pages;
  int currentPageIndex = 0;

  /// The text cut into pages: a page closes after a line feed once it holds 4001 characters, or at
  /// 6001 characters; a non-empty rest is the last page.
  static std::vector<std::string> SetupPages(const std::string& text);

  /// Keeps the document and shows its text, fetched earlier or downloaded now.
  void ShowAgreement(const AgreementInfo& info);
  void SetCurrentPage(int index);
  void ShiftCurrentPageIndex(int delta) { SetCurrentPage(currentPageIndex + delta); }
  void NextPageButton() { ShiftCurrentPageIndex(1); }
  void PrevPageButton() { ShiftCurrentPageIndex(-1); }
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("header", &AgreementPanel::header);
    v("bodyText", &AgreementPanel::bodyText);
    v("pageIndexText", &AgreementPanel::pageIndexText);
    v("contentParent", &AgreementPanel::contentParent);
    v("loadingPanel", &AgreementPanel::loadingPanel);
  }

 private:
  void OnTextLoaded(const std::string& text);
  void OnTextFailed();
  /// Counts the downloads asked for, so that an answer to an older one is dropped.
  int request_ = 0;
};

/// Registers "GUI/Panels/SubscriptionInfoPanelV2", "GUI/Panels/SubscriptionInfoPanel" and
/// "GUI/Panels/AgreementPanel".
void RegisterSubscriptionPanelTemplates(eng::World& world);

}  // namespace game
