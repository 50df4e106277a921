/*
 * Turns downloaded dictionary text into a JSONDataHolder and answers lookups from it by linear
 * search, handing out pointers into the holder's own vectors. LoadDictionaries passes the loader a
 * callback to FinishLoadDictionaries, which parses, swaps in the new holder, completes its records
 * and then raises onLoadDictionaries. Dictionary lookups reach the current holder through Loaded,
 * so before the first successful parse they log an error and give an empty answer. Replaced
 * holders and chest helpers move to retired lists, which keeps earlier pointers usable. The best
 * drift points are separate: they live in device preferences and need no dictionary.
 */
#include "game/content/db.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "game/content/dictionary_loader.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/physics/extensions.h"

namespace game {
namespace {

/// The first record of the list whose key equals the argument.
template <class T, class K, class F>
const T* FindFirst(const std::vector<T>& list, const K& key, F field) {
  // The loop variable must stay a reference, because the address returned has to point into the
  // caller's list and not at a copy. With duplicate keys the earlier record wins, and the later
  // one can't be reached this way.
  for (const T& item : list)
    if (field(item) == key) return &item;
  return nullptr;
}

// Takes the text by value, edits that copy and returns it. The search string must not be empty:
// find would match an empty one at every position and the loop would not end while text is being
// inserted.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// DictionaryLoader, and unique_ptr needs the complete type to delete it.
DB::DB() = default;
DB::~DB() = default;

// Gives a null pointer and doesn't throw, so each caller has to test the result before using it.
// The error is logged on every call made too early, not just the first.
const JSONDataHolder* DB::Loaded() const {
  if (!dataHolder_) eng::Log::Error(kNotLoadedError);
  return dataHolder_.get();
}

// ---- loading ------------------------------------------------------------------------------------

void DB::LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor) {
  // The loader is made once and reused by later logins.
  if (!dictionaryLoader_) dictionaryLoader_ = std::make_unique<DictionaryLoader>();
  // The callback captures this, so the DB has to outlive any load still in progress. Its bool
  // result tells the loader whether the text became a usable dictionary.
  dictionaryLoader_->LoadDictionaries(dictVersion, ReplaceAll(std::move(dictionaryUrl), "http://", "https://"),
                                      useLocalDBFileInEditor,
                                      [this](const std::string& text) { return FinishLoadDictionaries(text); });
}

bool DB::FinishLoadDictionaries(const std::string& data) {
  try {
    // Parsing goes into a separate object, so a text that fails here leaves the current holder,
    // helper and flag untouched.
    eng::Outcome<JSONDataHolder> parsed = JSONDataHolder::ReadDocumentInPlace(data);
    if (!parsed) {
      eng::Log::Error("Cant finish load dictionaries msg = " + parsed.error());
      return false;
    }
    auto holder = std::make_shared<JSONDataHolder>(std::move(parsed).value());
    // The old holder is retired before the assignment below. Otherwise that assignment would drop
    // its last owner here and free records that callers may still point to.
    if (dataHolder_) retired_.push_back(std::move(dataHolder_));
    dataHolder_ = holder;

    // Copies each list's carId onto its missions, so a mission found by id alone still knows its
    // car: every mission in the list with carId 7 gets owner 7. This runs before the event, so
    // handlers see completed records.
    for (CarMissionsListMeta& list : holder->carMissions)
      for (CarMissionMeta& mission : list.missions) mission.SetOwnerCarId(list.carId);

    // The new helper is filled from the new holder before it replaces the old one, so
    // chestsDBHelper() doesn't expose a half-filled helper. The old one is retired because that
    // accessor hands out raw pointers.
    auto helper = std::make_unique<ChestsDBHelper>();
    helper->UpdateSlotTypesInfo(*holder);
    if (chestsDBHelper_) retiredHelpers_.push_back(std::move(chestsDBHelper_));
    chestsDBHelper_ = std::move(helper);

    initialized_ = true;
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Cant finish load dictionaries msg = ") + e.what());
    return false;
  }
  // Raised last and outside the try block, when holder, helper and flag are all in place, so
  // handlers can call any lookup.
  Extensions::SafeCall(onLoadDictionaries);
  return true;
}

// ---- cars and tracks ----------------------------------------------------------------------------

const VehicleMeta* DB::GetVehicleById(int id) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->vehicles, id, [](const VehicleMeta& v) { return v.id; }) : nullptr;
}

std::string DB::GetVehicleIconPathByVehicleId(int vehicleId) const {
  const VehicleMeta* car = GetVehicleById(vehicleId);
  return car ? car->cardIconPath : std::string();
}

std::vector<const VehicleMeta*> DB::GetAllVehicles() const {
  std::vector<const VehicleMeta*> out;
  // Disabled cars are left out here but can still be found through GetVehicleById.
  if (const JSONDataHolder* h = Loaded())
    for (const VehicleMeta& v : h->vehicles)
      if (v.enabled) out.push_back(&v);
  return out;
}

std::vector<const TrackMeta*> DB::GetAllTracks() const {
  std::vector<const TrackMeta*> out;
  if (const JSONDataHolder* h = Loaded())
    for (const TrackMeta& t : h->tracks)
      if (t.enabled) out.push_back(&t);
  return out;
}

const TrackMeta* DB::GetTrackById(int trackId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->tracks, trackId, [](const TrackMeta& t) { return t.id; }) : nullptr;
}

// ---- customisation and store --------------------------------------------------------------------

std::vector<const CustomizationGroupMeta*> DB::GetDecalGroups() const {
  std::vector<const CustomizationGroupMeta*> out;
  const JSONDataHolder* h = Loaded();
  if (!h) return out;
  for (const CustomizationGroupMeta& group : h->customizationGroups) {
    // Scans the items once per group and stops at the first matching decal. A paint that carries
    // the same groupId doesn't count, and the empty check keeps decals without a group from
    // matching a group whose id is empty.
    const bool used = std::any_of(h->customizations.begin(), h->customizations.end(), [&](const CustomizationItem& c) {
      return c.type == CustomizationType::DECAL && !c.groupId.empty() && c.groupId == group.id;
    });
    if (used) out.push_back(&group);
  }
  return out;
}

std::vector<const IAPProductMeta*> DB::GetAllIAPProducts(bool enabledOnly) const {
  std::vector<const IAPProductMeta*> out;
  if (const JSONDataHolder* h = Loaded())
    for (const IAPProductMeta& p : h->iapsProducts)
      if (!enabledOnly || p.enabled) out.push_back(&p);
  return out;
}

const IAPProductMeta* DB::GetIAPProductById(std::string_view id) const {
  const JSONDataHolder* h = Loaded();
  // The key is compared as a view of the record's own id, so no string is copied per product.
  return h ? FindFirst(h->iapsProducts, id, [](const IAPProductMeta& p) { return std::string_view(p.id); }) : nullptr;
}

const CommonSettings* DB::GetCommonSettings() const {
  const JSONDataHolder* h = Loaded();
  // Null has two causes: no dictionary, which is logged, or a dictionary without this section,
  // which is not.
  return h && h->commonSettings ? &*h->commonSettings : nullptr;
}

const CustomizationItem* DB::GetCustomizationItemById(int itemId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->customizations, itemId, [](const CustomizationItem& c) { return c.id; }) : nullptr;
}

const std::vector<CustomizationItem>* DB::GetCustomizationItemsByType() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->customizations : nullptr;
}

std::vector<const CustomizationItem*> DB::GetCustomizationItemsByType(CustomizationType type) const {
  std::vector<const CustomizationItem*> out;
  if (const JSONDataHolder* h = Loaded())
    for (const CustomizationItem& c : h->customizations)
      if (c.type == type) out.push_back(&c);
  return out;
}

// ---- leagues and seasons ------------------------------------------------------------------------

const std::vector<LeagueMeta>* DB::GetAllLeagues() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->leagues : nullptr;
}

const LeagueMeta* DB::GetLeagueById(int leagueId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->leagues, leagueId, [](const LeagueMeta& l) { return l.id; }) : nullptr;
}

const LeagueMeta* DB::GetLeagueByName(std::string_view leagueName) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->leagues, leagueName, [](const LeagueMeta& l) { return std::string_view(l.name); })
           : nullptr;
}

const LeagueMeta* DB::GetLeagueByLocalizedName(std::string_view leagueName) const {
  const JSONDataHolder* h = Loaded();
  if (!h) return nullptr;
  // Calls GetLocalizedName on each league in turn until one matches, so the cost grows with the
  // list.
  for (const LeagueMeta& l : h->leagues)
    if (l.GetLocalizedName() == leagueName) return &l;
  return nullptr;
}

const SeasonMeta* DB::GetSeasonById(int seasonDictId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->seasons, seasonDictId, [](const SeasonMeta& s) { return s.id; }) : nullptr;
}

const SeasonRewardForLeague* DB::GetSeasonLeagueReward(int seasonDictId, int leagId) const {
  // Checked first so that a missing dictionary logs only the not-loaded error and not also a
  // misleading unknown-season error.
  if (!Loaded()) return nullptr;
  const SeasonMeta* season = GetSeasonById(seasonDictId);
  if (!season) {
    eng::Log::Error("Cant find season with id=" + std::to_string(seasonDictId));
    return nullptr;
  }
  return FindFirst(season->rewards, leagId, [](const SeasonRewardForLeague& r) { return r.leagueId; });
}

// ---- chests, upgrades, shop, offers -------------------------------------------------------------

const std::vector<ChestTypeMeta>* DB::GetAllChestTypes() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->chestTypes : nullptr;
}

const ChestTypeMeta* DB::GetChestTypeById(int dictId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->chestTypes, dictId, [](const ChestTypeMeta& c) { return c.id; }) : nullptr;
}

const std::vector<CarLevelUpType>* DB::GetAllCarLevelUpTypes() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->levelUpTypes : nullptr;
}

const CarLevelUpType* DB::GetCarLevelUpTypeById(int carId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->levelUpTypes, carId, [](const CarLevelUpType& t) { return t.id; }) : nullptr;
}

const CarSettingsLevelUpType* DB::GetCarSettingsLevelUpTypeById(int settingsTypeId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->carSettingsLevelUpTypes, settingsTypeId, [](const CarSettingsLevelUpType& t) { return t.id; })
           : nullptr;
}

const std::vector<ShopItem>* DB::GetAllShopItems() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->shopItems : nullptr;
}

const ShopItem* DB::GetShopItemById(int id) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->shopItems, id, [](const ShopItem& s) { return s.id; }) : nullptr;
}

const std::vector<SpecialOfferMeta>* DB::GetAllSpecialOffers() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->specialOffers : nullptr;
}

const SpecialOfferMeta* DB::GetSpecialOfferById(int soId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->specialOffers, soId, [](const SpecialOfferMeta& s) { return s.id; }) : nullptr;
}

// ---- avatars ------------------------------------------------------------------------------------

std::string DB::GetUserIconPath(int iconDictId) const {
  const JSONDataHolder* h = Loaded();
  // A missing dictionary and an unknown id both end as a null icon, so both take the default path
  // below.
  const UserIcon* icon = h ? FindFirst(h->userIcons, iconDictId, [](const UserIcon& u) { return u.id; }) : nullptr;
  return icon ? icon->path : std::string(kDefaultUserIconPath);
}

const std::vector<UserIcon>* DB::GetAllUserIcons() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->userIcons : nullptr;
}

// ---- car missions -------------------------------------------------------------------------------

const std::vector<CarMissionsListMeta>* DB::GetAllCarMissionsLists() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->carMissions : nullptr;
}

const CarMissionsListMeta* DB::GetCarMissionsListByCarId(int carId) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->carMissions, carId, [](const CarMissionsListMeta& l) { return l.carId; }) : nullptr;
}

const CarMissionsListMeta* DB::GetCarMissionsListByMissionId(int missionId) const {
  const CarMissionsListMeta* list = nullptr;
  // The returned mission is ignored; only the list written through the reference matters, and it
  // stays null when nothing matches.
  GetCarMissionById(missionId, list);
  return list;
}

const CarMissionMeta* DB::GetCarMissionById(int id) const {
  const CarMissionsListMeta* list = nullptr;
  return GetCarMissionById(id, list);
}

const CarMissionMeta* DB::GetCarMissionById(int id, const CarMissionsListMeta*& missionsList) const {
  // Cleared before any early return, so the caller's variable can't keep a list from an earlier
  // search.
  missionsList = nullptr;
  const JSONDataHolder* h = Loaded();
  if (!h) return nullptr;
  // List order decides before mission order: if id 5 is in both the second and third lists, the
  // second list's mission is returned.
  for (const CarMissionsListMeta& list : h->carMissions) {
    if (const CarMissionMeta* m = FindFirst(list.missions, id, [](const CarMissionMeta& c) { return c.id; })) {
      missionsList = &list;
      return m;
    }
  }
  return nullptr;
}

// ---- pickups, game modes, daily bonuses, membership ---------------------------------------------

const std::vector<OnTrackPickupMeta>* DB::GetAllOnTrackPickups() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->onTrackPickups : nullptr;
}

const OnTrackPickupMeta* DB::GetOnTrackPickupById(int id) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->onTrackPickups, id, [](const OnTrackPickupMeta& p) { return p.id; }) : nullptr;
}

const std::vector<DictionaryGameModeMeta>* DB::GetAllDictionaryGameModes() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->gameModes : nullptr;
}

const DictionaryGameModeMeta* DB::GetDictionaryGameModeMetaByType(BattleModeType type) const {
  const JSONDataHolder* h = Loaded();
  return h ? FindFirst(h->gameModes, type, [](const DictionaryGameModeMeta& m) { return m.battleModeType; }) : nullptr;
}

const std::vector<DailyBonusMeta>* DB::GetAllDailyBonuses() const {
  const JSONDataHolder* h = Loaded();
  return h ? &h->dailyBonuses : nullptr;
}

DailyBonusMeta DB::GetDailyBonusByDayNum(int dayNum) const {
  const JSONDataHolder* h = Loaded();
  // The negative test must come before the cast, which would turn -1 into a huge index. With 7
  // entries, days 0 to 6 give a record and day 7 gives zeros. The result is a copy, so callers
  // need no null check.
  if (!h || dayNum < 0 || std::size_t(dayNum) >= h->dailyBonuses.size()) return DailyBonusMeta{};
  return h->dailyBonuses[std::size_t(dayNum)];
}

const SubscriptionInfoPanelData* DB::GetSubscriptionInfoPanelData() const {
  const JSONDataHolder* h = Loaded();
  return h && h->subscriptionInfoPanelData ? &*h->subscriptionInfoPanelData : nullptr;
}

std::string DB::GetImageFullUrl(std::string_view iconPath) const {
  const JSONDataHolder* h = Loaded();
  if (!h) return {};
  // One branch is a temporary string, so the conditional yields a temporary, and binding it to a
  // const reference keeps it alive until the function returns.
  const std::string& base = h->commonSettings ? h->commonSettings->imagesBaseURL
                                              : std::string(CommonSettings::kDefaultImagesBaseURL);
  // No separator is added: base "a/b/" with "c.png" gives "a/b/c.png", while base "a/b" would give
  // "a/bc.png".
  return base + std::string(iconPath);
}

// ---- best drift points --------------------------------------------------------------------------

int DB::GetBestLocalDPForTrack(int trackId) const {
  return TryCatchPrefs::GetInt(PrefKeys::BestLocalDriftPointKey(trackId), 0);
}

void DB::SetBestLocalDPForTrack(int trackId, int dp) {
  // A failed write is logged and swallowed, so the caller carries on and gets no sign that the
  // value wasn't stored.
  try {
    TryCatchPrefs::SetInt(PrefKeys::BestLocalDriftPointKey(trackId), dp);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("SetBestLocalDPForTrack error: ") + e.what());
  }
}

void DB::TrySaveBestDPForTrack(int trackId, int dp) {
  // Strictly greater, so an equal result causes no write: with 1200 stored, 1200 is skipped and
  // 1201 is saved. As a missing value reads as 0, a first result of 0 isn't stored either.
  if (dp > GetBestLocalDPForTrack(trackId)) SetBestLocalDPForTrack(trackId, dp);
}

}  // namespace game
