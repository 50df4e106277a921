#pragma once
// The server-given global settings (member "commonSettings"). Every field has a default that holds
// when the document omits it.
#include <string>

namespace game {

struct CommonSettings {
  /// Default base address of the web images; the dictionary normally sends its own.
  static constexpr const char* kDefaultImagesBaseURL = "http://content.korvessa.example/pelloravine/images/";

  int dailyQuestsCount = 3;                 ///< kept as read
  int freeDailyQuestsRefreshCount = 3;      ///< free refreshes of the daily quests
  int paidDailyQuestsRefreshCount = 3;      ///< paid refreshes allowed after the free ones
  int paidDailyQuestsRefreshCostHard = 10;  ///< hard-currency price of a paid refresh
  float commonRideDurationSeconds = 300.0f;  ///< time limit of single rides whose track sets none, s
  int maxSimultaneouslyOpenedChests = 1;    ///< chests that may be opening at the same time
  int watchedAdRewardSoft = 350;            ///< kept as read
  int watchedAdRewardHard = 1;              ///< kept as read
  bool iapsEnabled = true;                  ///< false refuses in-app purchases with a message
  int subscriptionHardBonusIapPercent = 0;  ///< extra hard-currency percent for members
  /// Garage loads between two showings of a car offer's promotion (0 and -1 are special).
  int garageLoadsPeriodToShowSpecialOfferCarPromoAgain = 20;
  int fbLikeRewardHard = 10;                ///< kept as read
  int fbLikeRewardSoft = 300;               ///< kept as read
  int subscriptionRaceRewardPercent = 200;  ///< percent applied to ride rewards for members
  int subscriptionChestOpenTimePercent = 50;  ///< percent of a chest's opening time for members
  int minDailyBonusIntervalS = 72000;       ///< from a received daily bonus to the next, s
  int multiplayerAdRewardSoftPercent = 100;  ///< extra percent of a won battle's soft reward for an ad
  int crossPromoRewardHard = 150;           ///< hard currency offered by the promotion of another game
  std::string crossPromoRewardAndroidAppId;  ///< that game's store application id
  std::string crossPromoRewardWinURL;       ///< link format of the promotion's button; {0} the app id
  std::string crossPromoRewardAndroidURL;   ///< kept as read
  bool loadAgreementTextsOnStart = false;   ///< fetch the legal texts when the garage starts
  int assetBundlesVersion = 1;              ///< version of every asset bundle download
  std::string androidAssetBundlesURL;       ///< base address of the asset bundles, every platform
  std::string iosAssetBundlesURL;           ///< kept as read
  std::string winAssetBundlesURL;           ///< kept as read
  std::string openFBLinkURL;                ///< the game's social page
  std::string openApplicationInStoreFBURL;  ///< kept as read
  std::string openApplicationInStoreAndroidURL;  ///< the game's store page (client update)
  std::string openApplicationInStoreIOSURL;      ///< kept as read
  /// Base address of the web images; paths are appended without a separator.
  std::string imagesBaseURL = kDefaultImagesBaseURL;
  int stopMatchMakingSecondsBeforeSeasonEnd = 300;  ///< matchmaking is off this close to a season's end, s
  float adTahometrBaseArraowSpeed = 100.0f;  ///< base speed of the ad-bonus tachometer needle
  float adTahometrMaxSpeedCoef = 6.0f;       ///< largest speed factor of that needle

  template <class V>
  static void Fields(V& v) {
    v("dailyQuestsCount", &CommonSettings::dailyQuestsCount);
    v("freeDailyQuestsRefreshCount", &CommonSettings::freeDailyQuestsRefreshCount);
    v("paidDailyQuestsRefreshCount", &CommonSettings::paidDailyQuestsRefreshCount);
    v("paidDailyQuestsRefreshCostHard", &CommonSettings::paidDailyQuestsRefreshCostHard);
    v("commonRideDurationSeconds", &CommonSettings::commonRideDurationSeconds);
    v("maxSimultaneouslyOpenedChests", &CommonSettings::maxSimultaneouslyOpenedChests);
    v("watchedAdRewardSoft", &CommonSettings::watchedAdRewardSoft);
    v("watchedAdRewardHard", &CommonSettings::watchedAdRewardHard);
    v("iapsEnabled", &CommonSettings::iapsEnabled);
    v("subscriptionHardBonusIapPercent", &CommonSettings::subscriptionHardBonusIapPercent);
    v("garageLoadsPeriodToShowSpecialOfferCarPromoAgain",
      &CommonSettings::garageLoadsPeriodToShowSpecialOfferCarPromoAgain);
    v("fbLikeRewardHard", &CommonSettings::fbLikeRewardHard);
    v("fbLikeRewardSoft", &CommonSettings::fbLikeRewardSoft);
    v("subscriptionRaceRewardPercent", &CommonSettings::subscriptionRaceRewardPercent);
    v("subscriptionChestOpenTimePercent", &CommonSettings::subscriptionChestOpenTimePercent);
    v("minDailyBonusIntervalS", &CommonSettings::minDailyBonusIntervalS);
    v("multiplayerAdRewardSoftPercent", &CommonSettings::multiplayerAdRewardSoftPercent);
    v("crossPromoRewardHard", &CommonSettings::crossPromoRewardHard);
    v("crossPromoRewardAndroidAppId", &CommonSettings::crossPromoRewardAndroidAppId);
    v("crossPromoRewardWinURL", &CommonSettings::crossPromoRewardWinURL);
    v("crossPromoRewardAndroidURL", &CommonSettings::crossPromoRewardAndroidURL);
    v("loadAgreementTextsOnStart", &CommonSettings::loadAgreementTextsOnStart);
    v("assetBundlesVersion", &CommonSettings::assetBundlesVersion);
    v("androidAssetBundlesURL", &CommonSettings::androidAssetBundlesURL);
    v("iosAssetBundlesURL", &CommonSettings::iosAssetBundlesURL);
    v("winAssetBundlesURL", &CommonSettings::winAssetBundlesURL);
    v("openFBLinkURL", &CommonSettings::openFBLinkURL);
    v("openApplicationInStoreFBURL", &CommonSettings::openApplicationInStoreFBURL);
    v("openApplicationInStoreAndroidURL", &CommonSettings::openApplicationInStoreAndroidURL);
    v("openApplicationInStoreIOSURL", &CommonSettings::openApplicationInStoreIOSURL);
    v("imagesBaseURL", &CommonSettings::imagesBaseURL);
    v("stopMatchMakingSecondsBeforeSeasonEnd", &CommonSettings::stopMatchMakingSecondsBeforeSeasonEnd);
    v("adTahometrBaseArraowSpeed", &CommonSettings::adTahometrBaseArraowSpeed);
    v("adTahometrMaxSpeedCoef", &CommonSettings::adTahometrMaxSpeedCoef);
  }
};

}  // namespace game
