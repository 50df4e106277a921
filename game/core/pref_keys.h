#pragma once
// Every key the game keeps in its stored preferences, with its owner, kind and default. Keys are
// in the plain store unless marked protected. Nothing in the game ever deletes a key.
#include <string>
#include <string_view>

namespace game::PrefKeys {

// --- user identity (UserIDHelper and the identity providers) ---------------------------------
inline constexpr std::string_view kUserConfirmedCloudSave = "userConfirmedCloudSave";        ///< bool, true
inline constexpr std::string_view kUserWasAskedAboutCloudSave = "userWasAskedAboutCloudSave";  ///< bool, false
/// Protected store (on iOS the keychain): the player's user id, text, "".
inline constexpr std::string_view kUserId = "user_id";
/// Protected store: the user id of desktop builds, text, "".
inline constexpr std::string_view kStandaloneUserId = "standalone_user_id";

// --- player settings (SettingsManager) -------------------------------------------------------
inline constexpr std::string_view kTiltSensivity = "tiltSensivity";  ///< float, 2.6
inline constexpr std::string_view kMusicVolume = "musicVolume";      ///< float 0..1, 1
inline constexpr std::string_view kSoundVolume = "soundVolume";      ///< float 0..1, 1
inline constexpr std::string_view kGraphicsQuality = "graphicsQuality";  ///< GraphicsQualitySettings, 2 (ULTRA)
inline constexpr std::string_view kIsTracktionControlOn = "isTracktionControlOn";  ///< bool, false
inline constexpr std::string_view kIsSmoothThrottleEnabled = "isSmoothThrottleEnabled";  ///< bool, false
inline constexpr std::string_view kIsRivalsSmokeEnabled = "isRivalsSmokeEnabled";  ///< bool, true
inline constexpr std::string_view kIsDynamicCameraEnabled = "isDynamicCameraEnabled";  ///< bool, true
inline constexpr std::string_view kSelectedLanguage = "selectedLanguage";  ///< SystemLanguage, 43 (Unknown)
inline constexpr std::string_view kAutoSelectLanguage = "autoSelectLanguage";  ///< bool, true
inline constexpr std::string_view kControlsType = "controlsType_v2";  ///< int (ControlsType), 1
inline constexpr std::string_view kNetworkPlayerName = "networkPlayerName";  ///< text, ""

// --- ride selection (GDManager) --------------------------------------------------------------
inline constexpr std::string_view kLastSelectedCarId = "lastSelectedCarId";      ///< int, -1 = first car
inline constexpr std::string_view kLastSelectedTrackId = "lastSelectedTrackId";  ///< int, -1 = first track
inline constexpr std::string_view kLastSelectedRideMode = "lastSelectedRideMode";  ///< int (RideMode), 0

// --- servers (HostsController) ---------------------------------------------------------------
inline constexpr std::string_view kLastSuccessLoginedHostId = "lastSuccessLoginedHostId";  ///< text, ""
inline constexpr std::string_view kLastAutoSelectedClusterName = "lastAutoSelectedClusterName";  ///< text, ""

// --- content (DictionaryLoader, AssetBundlesLoader, DB) ---------------------------------------
inline constexpr std::string_view kLastCachedDictionaryUrl = "lastCachedDictionaryUrl";    ///< text, ""
inline constexpr std::string_view kLastCachedDictionaryHash = "lastCachedDictionaryHash";  ///< text (MD5), ""
/// Runtime platform code of the last run, 27 (a console's code, never a phone's).
inline constexpr std::string_view kLastTimeRuntimePlatform = "lastTimeRuntimePlatform";
/// Prefix of the best drift points scored on the device on a track (int, 0); see BestLocalDriftPointKey.
inline constexpr std::string_view kBestLocalDriftPointPrefix = "best_local_drift_point_for_tack_id_";

// --- records (JSON text) ---------------------------------------------------------------------
inline constexpr std::string_view kPlayerCarsDecalsCache = "PlayerCarsDecalsCacheKey";  ///< DecalsDataHolder
inline constexpr std::string_view kUsersCarsDecalsCache = "UsersCarsDecalsCacheKey";    ///< DecalsDataHolder
inline constexpr std::string_view kCarSelectedLevelsHolder = "carSelectedLevelsHolder";  ///< CarSelectedLevelsHolder
inline constexpr std::string_view kGlobalTutorialSteps = "globalTutorialSteps";  ///< GlobalTutorialSteps
inline constexpr std::string_view kShowedPromosIdList = "showedPromosIdList";    ///< IntListHolder

// --- counters and flags of screens and controllers --------------------------------------------
inline constexpr std::string_view kPolicyWasConfirmed = "PolicyWasConfirmed";  ///< bool, false (TutorialManager)
inline constexpr std::string_view kGarageLoadsCount = "garageLoadsCount";      ///< int, 0 (SpecialOfferPromoShower)
inline constexpr std::string_view kRewardedVideoCount = "RewardedVideoCount";  ///< int, 0 (AnalyticsHelper)
inline constexpr std::string_view kLastSelectedActiveCameraIndex = "lastSelectedActiveCameraIndex";  ///< int, 0
inline constexpr std::string_view kWasNameAutoChangedForFB = "wasNameAutoChangedForFB";  ///< bool, false (FBManager)
inline constexpr std::string_view kLastLevelToAutoShowPremiumPanel = "lastLevelToAutoShowPremiumPanel";  ///< int, 0
inline constexpr std::string_view kFreeroamButtonWasPressed = "freeroamButtonWasPressed";  ///< bool, false
inline constexpr std::string_view kLastDailyQuestsState = "lastDailyQuestsState";  ///< int, 0 (BattlePassController)
inline constexpr std::string_view kLastRatedVersion = "lastRatedVersion";          ///< int, 0 (RateUsController)
inline constexpr std::string_view kLastWinWhenRateUsPanelWasShowed = "lastWinWhenRateUsPanelWasShowed";  ///< int, 0
inline constexpr std::string_view kLowRatesCounter = "lowRatesCounter";  ///< int, 0 (RateUsController)
/// Prefix of the on-screen control keys (EditableControlItem); see the ControlItem... functions.
inline constexpr std::string_view kControlItemPrefix = "control_item_";

/// "best_local_drift_point_for_tack_id_" followed by the track id in decimal, no separator.
std::string BestLocalDriftPointKey(int trackId);
/// Position of a moved on-screen control (floats; both keys must exist to be used).
std::string ControlItemPosXKey(std::string_view itemId);
std::string ControlItemPosYKey(std::string_view itemId);
/// Scale of a resized on-screen control (float).
std::string ControlItemScaleKey(std::string_view itemId);

}  // namespace game::PrefKeys
