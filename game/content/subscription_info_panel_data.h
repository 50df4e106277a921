#pragma once
// Texts of the membership information screens (member "subscriptionInfoPanelData") with their
// legal documents.
#include <optional>
#include <string>
#include <vector>

namespace game {

class DB;

/// One column of the second membership screen.
struct MiddleText {
  std::string headerTextKey;  ///< localisation key of the column title
  std::string bodyTextKey;    ///< localisation key of the column text
  std::vector<int> vehicleIds;  ///< cars listed under the text

  /// None without vehicleIds (the screen shows the body key through its localised text);
  /// otherwise the localised body text and a line break (when a body key is given), then the names
  /// of the listed cars known to the dictionary, one per line, all upper-cased.
  std::optional<std::string> GetComposedBodyText(const DB& db) const;

  template <class V>
  static void Fields(V& v) {
    v("headerTextKey", &MiddleText::headerTextKey);
    v("bodyTextKey", &MiddleText::bodyTextKey);
    v("vehicleIds", &MiddleText::vehicleIds);
  }
};

/// A legal document: a web page and a plain text shown inside the game.
struct AgreementInfo {
  std::string name;
  bool showHyperLinkButton = false;  ///< show the button that opens hyperLinkURL
  bool showInAppButton = false;      ///< show the button that shows the text in the game
  std::string hyperLinkURL;          ///< the document's web page
  std::string inAppTextUrl;          ///< the document's plain text

  /// Fetches inAppTextUrl once and keeps the text ("loaded <url>"); a failure logs "failed to load
  /// <url>" and a later call tries again. Does nothing while a text is held or a fetch runs.
  void LoadAndCacheFullText() const;
  /// The fetched text; none until fetched.
  const std::optional<std::string>& GetCachedFullText() const { return cachedFullText_; }
  bool fullTextIsLoading() const { return fullTextIsLoading_; }

  template <class V>
  static void Fields(V& v) {
    v("name", &AgreementInfo::name);
    v("showHyperLinkButton", &AgreementInfo::showHyperLinkButton);
    v("showInAppButton", &AgreementInfo::showInAppButton);
    v("hyperLinkURL", &AgreementInfo::hyperLinkURL);
    v("inAppTextUrl", &AgreementInfo::inAppTextUrl);
  }

 private:
  // Run-time state, never read from the document.
  mutable std::optional<std::string> cachedFullText_;
  mutable bool fullTextIsLoading_ = false;
};

struct SubscriptionInfoPanelData {
  std::string supportTextKey;      ///< localisation key of the support text
  std::string plusTextKey;         ///< localisation key of the membership advantages
  std::string noteTextKey;         ///< kept as read
  std::string noteTextAndroidKey;  ///< localisation key of a format; {0} the product's price
  std::optional<MiddleText> leftRaw;
  std::optional<MiddleText> centerRaw;
  std::optional<MiddleText> rightRaw;
  int carId = 0;           ///< car whose card the first membership screen shows
  int freePeriodDays = 3;  ///< free trial days; 0 or less: the buy button without a free period
  std::optional<AgreementInfo> privacyPolicyData;
  std::optional<AgreementInfo> termsOfUseData;
  std::optional<AgreementInfo> cancellationData;

  template <class V>
  static void Fields(V& v) {
    v("supportTextKey", &SubscriptionInfoPanelData::supportTextKey);
    v("plusTextKey", &SubscriptionInfoPanelData::plusTextKey);
    v("noteTextKey", &SubscriptionInfoPanelData::noteTextKey);
    v("noteTextAndroidKey", &SubscriptionInfoPanelData::noteTextAndroidKey);
    v("leftRaw", &SubscriptionInfoPanelData::leftRaw);
    v("centerRaw", &SubscriptionInfoPanelData::centerRaw);
    v("rightRaw", &SubscriptionInfoPanelData::rightRaw);
    v("carId", &SubscriptionInfoPanelData::carId);
    v("freePeriodDays", &SubscriptionInfoPanelData::freePeriodDays);
    v("privacyPolicyData", &SubscriptionInfoPanelData::privacyPolicyData);
    v("termsOfUseData", &SubscriptionInfoPanelData::termsOfUseData);
    v("cancellationData", &SubscriptionInfoPanelData::cancellationData);
  }
};

}  // namespace game
