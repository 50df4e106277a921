#pragma once
// The game dictionary service: starts the dictionary's download at login, parses the text into a
// JSONDataHolder, completes it, announces it with onLoadDictionaries, and answers the lookups of
// every subsystem. It also keeps the best single-ride drift points per track on the device.
//
// A plain object made by the dependency injector on first request and kept for the whole run.
// Main thread only.
//
// Lookups hand out the dictionary's own records, shared and read-only. Records handed out stay
// valid for the whole run: a new login's dictionary replaces the current one for lookups, and the
// dictionaries it replaces are kept alive behind it. A lookup made before the first successful
// parse logs the error "DB.dataHolder == null!" and answers none (a null pointer, or an empty
// list or text where the answer is a list or text of its own); "by id" is the first record in
// document order whose field equals the argument.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "game/content/chests_db_helper.h"
#include "game/content/json_data_holder.h"

namespace game {

class DictionaryLoader;

class DB {
 public:
  /// Prefix of the preference keeping the best drift points of a track; the track id follows.
  static constexpr std::string_view LOCAL_BEST_DP_FOR_TRACK_KEY = "best_local_drift_point_for_tack_id_";
  /// Avatar path used when the icon is unknown or the dictionary is not loaded.
  static constexpr std::string_view kDefaultUserIconPath = "GUI/UserIcons/userIcon_1";
  static constexpr std::string_view kNotLoadedError = "DB.dataHolder == null!";

  DB();
  ~DB();
  DB(const DB&) = delete;
  DB& operator=(const DB&) = delete;

  /// Raised after every successful parse; a handler that throws is logged and stops the handlers
  /// after it.
  eng::Event<> onLoadDictionaries;

  /// The current dictionary; null until the first successful parse.
  const JSONDataHolder* dataHolder() const { return dataHolder_.get(); }
  /// True from the first successful parse on; never reset.
  bool initialized() const { return initialized_; }
  /// The chest slot-type ids of the current dictionary; null until the first successful parse.
  const ChestsDBHelper* chestsDBHelper() const { return chestsDBHelper_.get(); }
  /// The downloader, made on the first LoadDictionaries.
  DictionaryLoader* dictionaryLoader() const { return dictionaryLoader_.get(); }

  // ---- loading ----
  /// Does nothing.
  void Init() {}
  /// Starts loading the dictionary of that version from that address (every "http://" becomes
  /// "https://"). The text arrives in FinishLoadDictionaries, within this call (from the device's
  /// cache) or on a later frame (download).
  void LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor);
  /// Parses the text, completes the records (mission owners, chest slot types), sets
  /// `initialized` and raises onLoadDictionaries. A text that does not parse logs "Cant finish
  /// load dictionaries msg = <why>" and leaves the previous dictionary in force. True when the
  /// text became the current dictionary.
  bool FinishLoadDictionaries(const std::string& data);

  // ---- cars and tracks ----
  const VehicleMeta* GetVehicleById(int id) const;
  /// The car's cardIconPath; empty when the car is not found.
  std::string GetVehicleIconPathByVehicleId(int vehicleId) const;
  /// A new list of the enabled cars, in document order.
  std::vector<const VehicleMeta*> GetAllVehicles() const;
  /// A new list of the enabled tracks, in document order.
  std::vector<const TrackMeta*> GetAllTracks() const;
  const TrackMeta* GetTrackById(int trackId) const;

  // ---- customisation and store ----
  /// A new list of the groups named by at least one DECAL item with a non-empty groupId, in the
  /// order of customizationGroups.
  std::vector<const CustomizationGroupMeta*> GetDecalGroups() const;
  /// A new list of every product; with enabledOnly the disabled ones are left out.
  std::vector<const IAPProductMeta*> GetAllIAPProducts(bool enabledOnly) const;
  /// By id, compared case-sensitively.
  const IAPProductMeta* GetIAPProductById(std::string_view id) const;
  const CommonSettings* GetCommonSettings() const;
  const CustomizationItem* GetCustomizationItemById(int itemId) const;
  /// The dictionary's own list of every item (the same object on every call).
  const std::vector<CustomizationItem>* GetCustomizationItemsByType() const;
  /// A new list of the items of that type, in document order.
  std::vector<const CustomizationItem*> GetCustomizationItemsByType(CustomizationType type) const;

  // ---- leagues and seasons ----
  const std::vector<LeagueMeta>* GetAllLeagues() const;
  const LeagueMeta* GetLeagueById(int leagueId) const;
  /// The league whose name key equals the argument.
  const LeagueMeta* GetLeagueByName(std::string_view leagueName) const;
  /// The league whose localised name equals the argument.
  const LeagueMeta* GetLeagueByLocalizedName(std::string_view leagueName) const;
  const SeasonMeta* GetSeasonById(int seasonDictId) const;
  /// The season's reward for the league; none for a season without rewards or without that
  /// league, and (with the error "Cant find season with id=<id>") for an unknown season.
  const SeasonRewardForLeague* GetSeasonLeagueReward(int seasonDictId, int leagId) const;

  // ---- chests, upgrades, shop, offers ----
  const std::vector<ChestTypeMeta>* GetAllChestTypes() const;
  const ChestTypeMeta* GetChestTypeById(int dictId) const;
  const std::vector<CarLevelUpType>* GetAllCarLevelUpTypes() const;
  /// The level-up type with that id; callers pass VehicleMeta::carLevelUpTypeId.
  const CarLevelUpType* GetCarLevelUpTypeById(int carId) const;
  const CarSettingsLevelUpType* GetCarSettingsLevelUpTypeById(int settingsTypeId) const;
  const std::vector<ShopItem>* GetAllShopItems() const;
  const ShopItem* GetShopItemById(int id) const;
  const std::vector<SpecialOfferMeta>* GetAllSpecialOffers() const;
  const SpecialOfferMeta* GetSpecialOfferById(int soId) const;

  // ---- avatars ----
  /// The icon's path; "GUI/UserIcons/userIcon_1" when it is unknown or nothing is loaded.
  std::string GetUserIconPath(int iconDictId) const;
  const std::vector<UserIcon>* GetAllUserIcons() const;

  // ---- car missions ----
  const std::vector<CarMissionsListMeta>* GetAllCarMissionsLists() const;
  const CarMissionsListMeta* GetCarMissionsListByCarId(int carId) const;
  /// The first list holding a mission with that id.
  const CarMissionsListMeta* GetCarMissionsListByMissionId(int missionId) const;
  /// The first mission with that id, walking the lists in order.
  const CarMissionMeta* GetCarMissionById(int id) const;
  /// The same, also handing out the list that holds it (none when not found or not loaded).
  const CarMissionMeta* GetCarMissionById(int id, const CarMissionsListMeta*& missionsList) const;

  // ---- pickups, game modes, daily bonuses, membership ----
  const std::vector<OnTrackPickupMeta>* GetAllOnTrackPickups() const;
  const OnTrackPickupMeta* GetOnTrackPickupById(int id) const;
  const std::vector<DictionaryGameModeMeta>* GetAllDictionaryGameModes() const;
  const DictionaryGameModeMeta* GetDictionaryGameModeMetaByType(BattleModeType type) const;
  const std::vector<DailyBonusMeta>* GetAllDailyBonuses() const;
  /// The entry of that day; a new all-zero record for a day at or beyond the list's end (and,
  /// logged, when nothing is loaded).
  DailyBonusMeta GetDailyBonusByDayNum(int dayNum) const;
  const SubscriptionInfoPanelData* GetSubscriptionInfoPanelData() const;
  /// CommonSettings::imagesBaseURL followed directly by the path; empty (logged) when nothing is
  /// loaded.
  std::string GetImageFullUrl(std::string_view iconPath) const;

  // ---- best drift points on the device (work without a dictionary) ----
  /// The stored best drift points of the track; 0 when none is stored.
  int GetBestLocalDPForTrack(int trackId) const;
  void SetBestLocalDPForTrack(int trackId, int dp);
  /// Stores dp only when it is greater than the stored value.
  void TrySaveBestDPForTrack(int trackId, int dp);

 private:
  /// The current holder, logging the not-loaded error when there is none.
  const JSONDataHolder* Loaded() const;

  std::shared_ptr<JSONDataHolder> dataHolder_;
  /// Dictionaries replaced by later logins, kept so that records handed out stay valid.
  std::vector<std::shared_ptr<JSONDataHolder>> retired_;
  std::unique_ptr<ChestsDBHelper> chestsDBHelper_;
  std::vector<std::unique_ptr<ChestsDBHelper>> retiredHelpers_;
  std::unique_ptr<DictionaryLoader> dictionaryLoader_;
  bool initialized_ = false;
};

}  // namespace game
