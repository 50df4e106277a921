// Every payload class against the wire table of the protocol: written with non-default values in every
// field, each key must appear in table order with its kind (nested objects and list elements with the
// keys of their class), and reading the written object back must give a payload that writes the same
// keys, kinds and values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/protocol/protocol.h"
#include "tests/game/online/protocol/payload_test_support.h"

namespace {

using game::Protocol;
using payload_test::Filled;
using payload_test::TypedKind;
using payload_test::TypedObject;

/// The object a filled payload writes, and what the payload read back from it writes.
struct RoundTripResult {
  // Both members are held by value, so the result stays valid after the shared pointers used while
  // building it are gone. It must also be default constructible, because the test declares a
  // result first and assigns it afterwards.
  TypedObject written;
  TypedObject rewritten;
};

// Takes P through fill, write, read and second write. P needs a default constructor (used by
// Filled), a constructor from a TypedObject, and a toServerObject that can be called on a const
// payload. An exception from any step passes straight to the caller, where the test reports it
// under the row's name.
template <class P>
RoundTripResult RoundTrip() {
  // Each call starts a new Filler with its counter at zero, so the values are the same on every
  // run. PingProxy, whose single key is the long t, gets 2^40 + 1 = 1099511627777.
  const P filled = Filled<P>();
  const std::shared_ptr<const TypedObject> written = filled.toServerObject();
  // The second payload is built from the written object alone and shares nothing with the filled
  // one by way of this function. A key the reader skips or takes from the wrong place therefore
  // shows up as a different value in the second write.
  const P back(*written);
  // Copies both objects out. The temporary pointer returned by the second toServerObject lives
  // until the end of the full expression, long enough for its object to be copied.
  return {*written, *back.toServerObject()};
}

// One row of the wire table. The row is plain data plus a function pointer, which lets classes
// with no common type here sit in one array and be tested by one loop.
struct WireRow {
  // Serves as the lookup name too: a row elsewhere that says object<CarProxy> is resolved through
  // the row whose payload is "CarProxy", so the spelling must match exactly and each name must
  // have one row.
  const char* payload;
  // Points to the RoundTrip instance for the class. It must name the same class as the payload
  // text, since the compiler cannot relate the two; with a mismatch, the written keys are checked
  // against another class's list.
  RoundTripResult (*roundTrip)();
  /// Keys in table order as key:kind, where kind is bool, int, long, float, string, bytes,
  /// object<Class> or array<Class>.
  const char* keys;
};

// The wire table: every payload class with keys (EmptyProxy, which has none, is tested apart).
const WireRow kWireTable[] = {
    {"PingProxy", &RoundTrip<Protocol::PingProxy>, "t:long"},
    {"ForceReconnectProxy", &RoundTrip<Protocol::ForceReconnectProxy>,
     "immediate:bool toAnotherServer:bool"},
    {"CanContinueBattleProxy", &RoundTrip<Protocol::CanContinueBattleProxy>, "canContinueBattle:bool"},
    {"IdProxy", &RoundTrip<Protocol::IdProxy>, "id:int"},
    {"LongIdProxy", &RoundTrip<Protocol::LongIdProxy>, "id:long"},
    {"DoubleIdProxy", &RoundTrip<Protocol::DoubleIdProxy>, "firstId:int secondId:int"},
    {"IdArrayProxy", &RoundTrip<Protocol::IdArrayProxy>, "ids:array<IdProxy>"},
    {"StringProxy", &RoundTrip<Protocol::StringProxy>, "str:string"},
    {"StringArrayProxy", &RoundTrip<Protocol::StringArrayProxy>, "a:array<StringProxy>"},
    {"SuccessProxy", &RoundTrip<Protocol::SuccessProxy>, "success:bool error:string"},
    {"ErrorProxy", &RoundTrip<Protocol::ErrorProxy>, "message:string"},
    {"NewNameProxy", &RoundTrip<Protocol::NewNameProxy>, "newName:string success:bool"},
    {"LeagueProxy", &RoundTrip<Protocol::LeagueProxy>, "league:int"},
    {"Vector3Proxy", &RoundTrip<Protocol::Vector3Proxy>, "x:float y:float z:float"},
    {"UserStateProxy", &RoundTrip<Protocol::UserStateProxy>,
     "id:long name:string iconDictId:int rating:int "
     "subscriptionStatus:object<SubscriptionStatusProxy> moneyState:object<MoneyStateProxy> "
     "comboPoints:int league:int userSeason:int winStreak:int allTimeSoftMoney:long "
     "allTimeMatches:int allTimeWins:int allTimeMaxWinStreak:int nextFreeChestIn:long "
     "nextComboChestIn:long nextDailyBonusIn:long hasMadeFbLike:bool "
     "hasReceivedCrossPromoReward:bool specialOffers:array<SpecialOfferProxy> "
     "slots:array<SlotProxy> chests:array<ChestProxy> cards:array<CardProxy> "
     "cars:array<CarProxy> customizations:array<CustomizationProxy> "
     "serverSeasonState:object<SeasonStateProxy> battlePassState:object<BattlePassStatusProxy> "
     "dailyQuestsRefreshCounter:int dailyQuestsRefreshIn:long "
     "dailyQuests:array<QuestStatusProxy>"},
    {"MoneyStateProxy", &RoundTrip<Protocol::MoneyStateProxy>, "soft:int hard:int cup:int"},
    {"CarProxy", &RoundTrip<Protocol::CarProxy>,
     "playerId:long dictId:int level:int usesCount:int decalsVersion:int slotsCount:int "
     "layersCount:int layerPacksSoft:int layerPacksHard:int lastCompletedMissionId:int "
     "frontRimDictId:int rearRimDictId:int bodyColorDictId:int frontWheelColorId:int "
     "rearWheelColorId:int smokeDictId:int frontSuspensionRange:int rearSuspensionRange:int "
     "frontAxelCamber:int rearAxelCamber:int"},
    {"CardProxy", &RoundTrip<Protocol::CardProxy>, "carId:int count:int"},
    {"CustomizationProxy", &RoundTrip<Protocol::CustomizationProxy>, "dictId:int carId:int"},
    {"SlotProxy", &RoundTrip<Protocol::SlotProxy>, "id:int dictId:int"},
    {"ChestProxy", &RoundTrip<Protocol::ChestProxy>,
     "slotId:int dictId:int isOpening:bool timeLeftToOpen:long totalOpenDuration:long"},
    {"SpecialOfferProxy", &RoundTrip<Protocol::SpecialOfferProxy>, "dictId:int timeLeft:long"},
    {"SubscriptionStatusProxy", &RoundTrip<Protocol::SubscriptionStatusProxy>,
     "isActive:bool endsIn:long addedMoney:object<MoneyStateProxy> "
     "moneyState:object<MoneyStateProxy> addedCars:array<CarProxy> removedCars:array<CarProxy>"},
    {"UserInfoProxy", &RoundTrip<Protocol::UserInfoProxy>, "id:long league:long iconDictId:int name:string"},
    {"SendMessageProxy", &RoundTrip<Protocol::SendMessageProxy>,
     "type:int inviteResponse:int phraseDictId:int targetPlayerId:long freeText:string"},
    {"SendMessageResultProxy", &RoundTrip<Protocol::SendMessageResultProxy>,
     "success:bool pendingInvites:array<LongIdProxy>"},
    {"MessageEventProxy", &RoundTrip<Protocol::MessageEventProxy>,
     "type:int from:object<UserInfoProxy> inviteResponse:int phraseDictId:int freeText:string"},
    {"FreeChestAcquireProxy", &RoundTrip<Protocol::FreeChestAcquireProxy>,
     "success:bool nextFreeChestIn:long newChests:array<ChestProxy>"},
    {"InstantlyOpenChestProxy", &RoundTrip<Protocol::InstantlyOpenChestProxy>,
     "slotId:int hasWatchedAd:bool"},
    {"ChestOpeningResultProxy", &RoundTrip<Protocol::ChestOpeningResultProxy>,
     "success:bool openedChestSlotId:int openedChestDictId:int nextFreeChestIn:long "
     "moneyState:object<MoneyStateProxy> lootedMoney:object<MoneyStateProxy> "
     "lootedCards:array<CardProxy> lootedCustomizations:array<CustomizationProxy>"},
    {"PurchaseResultProxy", &RoundTrip<Protocol::PurchaseResultProxy>,
     "success:bool shopItemId:int moneyState:object<MoneyStateProxy> purchaseType:int "
     "chestLoot:object<ChestOpeningResultProxy> softMoney:int"},
    {"BuyRequestProxy", &RoundTrip<Protocol::BuyRequestProxy>, "dictId:int buyForHard:bool"},
    {"StoreReceiptProxy", &RoundTrip<Protocol::StoreReceiptProxy>, "productId:string receipt:string"},
    {"BuyCarResultProxy", &RoundTrip<Protocol::BuyCarResultProxy>,
     "success:bool newCar:object<CarProxy> newCustomizations:array<CustomizationProxy> "
     "moneyState:object<MoneyStateProxy>"},
    {"UpgradeCarResultProxy", &RoundTrip<Protocol::UpgradeCarResultProxy>,
     "success:bool changedCar:object<CarProxy> changedCard:object<CardProxy> "
     "moneyState:object<MoneyStateProxy>"},
    {"PromoCardsListProxy", &RoundTrip<Protocol::PromoCardsListProxy>,
     "promoRerollIn:long promoCards:array<PromoCardProxy>"},
    {"PromoCardProxy", &RoundTrip<Protocol::PromoCardProxy>, "carId:int costHard:int"},
    {"BuyPromoCardResultProxy", &RoundTrip<Protocol::BuyPromoCardResultProxy>,
     "success:bool changedCard:object<CardProxy> changedPromoCard:object<PromoCardProxy> "
     "moneyState:object<MoneyStateProxy>"},
    {"BuyCustomizationProxy", &RoundTrip<Protocol::BuyCustomizationProxy>,
     "payHardMoney:bool customization:object<CustomizationProxy>"},
    {"BuyCustomizationArrayProxy", &RoundTrip<Protocol::BuyCustomizationArrayProxy>,
     "toBuy:array<BuyCustomizationProxy>"},
    {"BuyCustomizationResultProxy", &RoundTrip<Protocol::BuyCustomizationResultProxy>,
     "success:bool customization:object<CustomizationProxy> moneyState:object<MoneyStateProxy>"},
    {"BuyCustomizationArrayResultProxy", &RoundTrip<Protocol::BuyCustomizationArrayResultProxy>,
     "success:bool customization:array<CustomizationProxy> moneyState:object<MoneyStateProxy>"},
    {"ChangeCustomizationProxy", &RoundTrip<Protocol::ChangeCustomizationProxy>,
     "carId:int frontRimDictId:int rearRimDictId:int bodyColorDictId:int frontWheelColorId:int "
     "rearWheelColorId:int smokeDictId:int"},
    {"ChangeSuspensionProxy", &RoundTrip<Protocol::ChangeSuspensionProxy>,
     "carId:int frontSuspensionRange:int rearSuspensionRange:int frontAxelCamber:int "
     "rearAxelCamber:int"},
    {"PrizeResultProxy", &RoundTrip<Protocol::PrizeResultProxy>,
     "success:bool prizes:array<PrizePartProxy> moneyState:object<MoneyStateProxy> "
     "battlePassState:object<BattlePassStatusProxy>"},
    {"PrizePartProxy", &RoundTrip<Protocol::PrizePartProxy>,
     "prize:object<PrizeProxy> addedMoney:object<MoneyStateProxy> "
     "newCustomizations:array<CustomizationProxy> newCars:array<CarProxy> "
     "lootedCards:array<CardProxy>"},
    {"PrizeProxy", &RoundTrip<Protocol::PrizeProxy>, "type:int amount:int dictId:int"},
    {"BonusResultProxy", &RoundTrip<Protocol::BonusResultProxy>,
     "success:bool gotMoney:object<MoneyStateProxy> moneyState:object<MoneyStateProxy>"},
    {"DailyBonusResultProxy", &RoundTrip<Protocol::DailyBonusResultProxy>,
     "success:bool dayNum:int gotMoney:object<MoneyStateProxy> "
     "moneyState:object<MoneyStateProxy> addedCar:object<BuyCarResultProxy>"},
    {"MissionCompleteProxy", &RoundTrip<Protocol::MissionCompleteProxy>, "carId:int missionId:int"},
    {"MissionRewardProxy", &RoundTrip<Protocol::MissionRewardProxy>,
     "success:bool carId:int missionId:int softMoney:int hardMoney:int "
     "moneyState:object<MoneyStateProxy> newChest:object<ChestProxy> "
     "newCar:object<BuyCarResultProxy>"},
    {"SeasonStateProxy", &RoundTrip<Protocol::SeasonStateProxy>,
     "active:bool seasonId:int seasonGuiNum:int timeSinceStart:long timeLeft:long "
     "seasonDictId:int"},
    {"SeasonRewardProxy", &RoundTrip<Protocol::SeasonRewardProxy>,
     "success:bool userSeason:int serverSeasonState:object<SeasonStateProxy> "
     "reward:object<MoneyStateProxy> moneyState:object<MoneyStateProxy> "
     "newSpecialOffer:object<SpecialOfferProxy> chests:array<ChestOpeningResultProxy> "
     "cars:array<BuyCarResultProxy>"},
    {"BattleSettingsProxy", &RoundTrip<Protocol::BattleSettingsProxy>,
     "nonPublic:bool gameMode:int name:string password:string maxPlayers:int collisions:bool "
     "trackId:int"},
    {"CreateCustomBattleProxy", &RoundTrip<Protocol::CreateCustomBattleProxy>,
     "carDictId:int settings:object<BattleSettingsProxy>"},
    {"JoinCustomBattleProxy", &RoundTrip<Protocol::JoinCustomBattleProxy>,
     "carDictId:int id:int password:string"},
    {"ListCustomBattlesProxy", &RoundTrip<Protocol::ListCustomBattlesProxy>,
     "gameMode:int onlyNotFull:bool onlyNoPassword:bool namePart:string page:int"},
    {"ShortCustomBattleInfoPageProxy", &RoundTrip<Protocol::ShortCustomBattleInfoPageProxy>,
     "a:array<ShortCustomBattleInfoProxy> lastPage:bool"},
    {"ShortCustomBattleInfoProxy", &RoundTrip<Protocol::ShortCustomBattleInfoProxy>,
     "id:int name:string gameMode:int hasPassword:bool nowPlayers:int maxPlayers:int "
     "collisions:bool trackId:int"},
    {"EnterQueueProxy", &RoundTrip<Protocol::EnterQueueProxy>, "carDictId:int"},
    {"EnterQueueResultProxy", &RoundTrip<Protocol::EnterQueueResultProxy>, "season:int success:bool"},
    {"BattleInfoProxy", &RoundTrip<Protocol::BattleInfoProxy>,
     "league:int gameMode:int ticksPerSec:int networkMode:int trackId:int "
     "players:array<PlayerInfoProxy>"},
    {"PlayerInfoProxy", &RoundTrip<Protocol::PlayerInfoProxy>,
     "playerNum:int isYou:bool spectator:bool info:object<UserInfoProxy> car:object<CarProxy>"},
    {"CurrentBattleStateProxy", &RoundTrip<Protocol::CurrentBattleStateProxy>,
     "activeOnTrackDrop:array<OnTrackDropSpawnedProxy>"},
    {"OnTrackDropSpawnedProxy", &RoundTrip<Protocol::OnTrackDropSpawnedProxy>,
     "id:int dictId:int spawnPoint:object<Vector3Proxy> lifetimeMs:long"},
    {"OnTrackDropRemovedProxy", &RoundTrip<Protocol::OnTrackDropRemovedProxy>,
     "id:int dictId:int pickedByPlayerNum:int"},
    {"CarStateArrayProxy", &RoundTrip<Protocol::CarStateArrayProxy>, "a:array<CarStateProxy>"},
    {"CarStateProxy", &RoundTrip<Protocol::CarStateProxy>, "t:int d:bytes"},
    {"WorldStateArrayProxy", &RoundTrip<Protocol::WorldStateArrayProxy>, "a:array<WorldStateProxy>"},
    {"WorldStateProxy", &RoundTrip<Protocol::WorldStateProxy>, "t:int a:array<PlayerStateProxy>"},
    {"PlayerStateProxy", &RoundTrip<Protocol::PlayerStateProxy>, "pNum:int lag:int netfail:bool data:bytes"},
    {"BattleResultProxy", &RoundTrip<Protocol::BattleResultProxy>,
     "dp:int comboPoints:int time:float lastDataId:int driftTimeSec:int driftZoneHits:int "
     "lapsRidden:int rodeDistanceMeters:int"},
    {"TutorialBattleResultProxy", &RoundTrip<Protocol::TutorialBattleResultProxy>,
     "trackId:int carId:int result:object<BattleResultProxy>"},
    {"BattleRewardProxy", &RoundTrip<Protocol::BattleRewardProxy>,
     "won:bool draw:bool canReride:bool playerResults:array<PlayerResultProxy> "
     "reward:object<MoneyStateProxy> ratingChange:int moneyState:object<MoneyStateProxy> "
     "comboPoints:int nextComboChestIn:long allTimeWins:int "
     "leagueUpReward:object<MoneyStateProxy> pendingAdReward:object<MoneyStateProxy> "
     "newSpecialOffer:object<SpecialOfferProxy> unlockedLeagueId:int chests:array<ChestProxy>"},
    {"PlayerResultProxy", &RoundTrip<Protocol::PlayerResultProxy>,
     "playerNum:int rating:int ratingDelta:int dp:int comboPoints:int time:float"},
    {"QuestProgressReqProxy", &RoundTrip<Protocol::QuestProgressReqProxy>,
     "counterType:int addedProgress:int"},
    {"QuestStatusArrayProxy", &RoundTrip<Protocol::QuestStatusArrayProxy>,
     "qsarray:array<QuestStatusProxy>"},
    {"QuestStatusProxy", &RoundTrip<Protocol::QuestStatusProxy>,
     "questDictId:object<DoubleIdProxy> counterValue:int completedSteps:int claimedSteps:int"},
    {"DailyQuestsRefreshReqProxy", &RoundTrip<Protocol::DailyQuestsRefreshReqProxy>, "payMoney:bool"},
    {"DailyQuestsRefreshResProxy", &RoundTrip<Protocol::DailyQuestsRefreshResProxy>,
     "success:bool dailyQuestsRefreshCounter:int dailyQuestsRefreshIn:long "
     "moneyState:object<MoneyStateProxy> dailies:object<QuestStatusArrayProxy>"},
    {"BattlePassStatusProxy", &RoundTrip<Protocol::BattlePassStatusProxy>,
     "expCount:int completedLevel:int completedSubstep:int claimedLevel:int claimedSubstep:int "
     "cumulativeBonus:array<PrizeProxy> isVipActive:bool isBPAdWatched:bool"},
    {"DecalRequestProxy", &RoundTrip<Protocol::DecalRequestProxy>, "userId:long carId:int"},
    {"FullDecalDataProxy", &RoundTrip<Protocol::FullDecalDataProxy>,
     "userId:long carId:int decalVersion:int data:bytes"},
    {"DecalDataProxy", &RoundTrip<Protocol::DecalDataProxy>, "carId:int data:bytes"},
    {"DecalUpdateResultProxy", &RoundTrip<Protocol::DecalUpdateResultProxy>,
     "success:bool carDictId:int decalVersion:int"},
};

// One word of a row's key text, split up. For "ids:array<IdProxy>" it holds "ids", "array" and
// "IdProxy"; for "id:long" the payload stays empty, as scalar kinds have no class to recurse into.
struct ExpectedKey {
  std::string key;
  std::string kind;     // "int", "object", "array", ...
  std::string payload;  // element or nested class of object and array keys
};

// Splits a row's key text into its entries, keeping their order, because Check compares by
// position. Empty text gives an empty list. The format is taken as given: each word has a colon,
// and a class name is closed by '>' as the last character of the word.
std::vector<ExpectedKey> ParseKeys(std::string_view keysText) {
  std::vector<ExpectedKey> keys;
  // The braces matter: with parentheses this line would be parsed as the declaration of a
  // function. Extraction splits on whitespace, so long rows made of several adjacent literals need
  // a space at each joint, or two keys would merge into one word.
  std::istringstream in{std::string(keysText)};
  std::string word;
  while (in >> word) {
    // A new entry for each word, so the class name of an earlier object or array key cannot carry
    // over to a scalar key.
    ExpectedKey k;
    const std::size_t colon = word.find(':');
    k.key = word.substr(0, colon);
    k.kind = word.substr(colon + 1);
    // Only object and array kinds carry a class in angle brackets; scalar kinds skip this block.
    if (const std::size_t lt = k.kind.find('<'); lt != std::string::npos) {
      // The length leaves out the kind name and both brackets. In "array<IdProxy>" the size is 14
      // and '<' is at 5, so 14 - 5 - 2 = 7 characters are taken from position 6: "IdProxy".
      k.payload = k.kind.substr(lt + 1, k.kind.size() - lt - 2);
      // Must come after the class name is taken, since it cuts that part off. What remains, such
      // as "array", is compared with the text from TypedKindName.
      k.kind.resize(lt);
    }
    keys.push_back(k);
  }
  return keys;
}

// Holds the parsed wire table and walks written objects against it. All rows are parsed before the
// first check, because a payload may nest a class whose row stands further down the table.
class WireChecker {
 public:
  WireChecker() {
    // Assigning through operator[] means a repeated class name would replace the keys of the
    // earlier row, so names in the table have to be unique.
    for (const WireRow& row : kWireTable) table_[row.payload] = ParseKeys(row.keys);
  }

  /// Checks that `object` has exactly the keys of `payload` in order, of the right kinds, with values
  /// that are not their kind's default, recursing into nested objects and list elements.
  void Check(const TypedObject& object, const std::string& payload, const std::string& where) const {
    // Uses find because Check is const and because a class without a row has to be reported. The
    // missing row is then a fatal failure, which keeps the iterator from being dereferenced below.
    const auto found = table_.find(payload);
    ASSERT_NE(found, table_.end()) << where << ": no wire row for " << payload;
    const std::vector<ExpectedKey>& keys = found->second;
    const auto& entries = object.entries();
    // The count comes first for two reasons: it catches extra as well as absent keys, and it makes
    // entries[i] valid for every index of the loop below. The dump in the message shows which key
    // is too many or too few.
    ASSERT_EQ(entries.size(), keys.size()) << where << " (" << payload << ")\n" << object.Dump();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const ExpectedKey& expected = keys[i];
      // The path grows with each level, so a failure deep inside names its place, for example
      // "PrizeResultProxy.prizes[1].prize.type".
      const std::string at = where + "." + expected.key;
      // Compares by position, not by lookup, so the right keys in another order fail as well.
      // ASSERT returns from this call of Check only; a caller further up the recursion goes on
      // with its next key.
      ASSERT_EQ(entries[i].key, expected.key) << where << ": key " << i << " of " << payload;
      // The kind is taken from the stored value itself, and the switch below relies on that: each
      // std::get asks for the type that belongs to the kind just found.
      const TypedKind kind = TypedObject::KindOfValue(entries[i].value);
      // A fatal check, so the value is looked at only once its kind agrees with the table. Without
      // that, a wrong nested kind would lead to a recursion with no class name or the wrong one.
      ASSERT_EQ(std::string(eng::net::TypedKindName(kind)), expected.kind) << at;
      const auto& value = entries[i].value;
      switch (kind) {
        // The filler sets every bool to true, so false here means that the field's value did not
        // reach the object.
        case TypedKind::Bool: EXPECT_TRUE(std::get<bool>(value)) << at; break;
        // Only zero is ruled out, since the filler alternates the sign of its ints: 1, -2, 3 and
        // so on, depending on the position of the field.
        case TypedKind::Int: EXPECT_NE(std::get<std::int32_t>(value), 0) << at; break;
        // Filled longs are 2^40 plus a small counter. One that passed through 32 bits would keep
        // just the counter, say 5, and fail this bound, while a plain test against zero would let
        // it through.
        case TypedKind::Long: EXPECT_GT(std::get<std::int64_t>(value), std::int64_t{1} << 32) << at; break;
        case TypedKind::Float: EXPECT_NE(std::get<float>(value), 0.0f) << at; break;
        // Tests for presence only. The text itself, which includes a non-ASCII character, is
        // covered when the test compares the two written objects.
        case TypedKind::String: EXPECT_TRUE(object.GetString(expected.key).has_value()) << at; break;
        case TypedKind::Bytes: EXPECT_TRUE(object.GetBytes(expected.key).has_value()) << at; break;
        // The nested object is checked against the row of its own class. The recursion follows the
        // object that was actually written, so it ends where that object has no further nested
        // values.
        case TypedKind::Object: Check(object.GetObject(expected.key), expected.payload, at); break;
        case TypedKind::Array: {
          const auto& array = object.GetArray(expected.key);
          // The filler puts exactly two elements in each list. Requiring that number keeps an
          // empty list from passing unnoticed, as the loop below would then check nothing.
          ASSERT_EQ(array.size(), 2u) << at;
          // Both elements are checked, so an error that affects only the later one is still found,
          // and its index appears in the path.
          for (std::size_t e = 0; e < array.size(); ++e)
            Check(array.At(e), expected.payload, at + "[" + std::to_string(e) + "]");
          break;
        }
      }
    }
  }

 private:
  // Maps a class name to its keys in table order. It is filled in the constructor and not changed
  // afterwards, so the reference Check holds into it stays valid through the recursion.
  std::map<std::string, std::vector<ExpectedKey>> table_;
};

TEST(PayloadWireTest, EveryPayloadWritesItsTableAndReadsBackTheSameValues) {
  // 85 classes with keys; with EmptyProxy, 86.
  ASSERT_EQ(std::size(kWireTable), 85u);
  const WireChecker checker;
  for (const WireRow& row : kWireTable) {
    SCOPED_TRACE(row.payload);
    RoundTripResult result;
    ASSERT_NO_THROW(result = row.roundTrip());
    checker.Check(result.written, row.payload, row.payload);
    // Same keys, order, kinds and values (floats bit for bit) after a read.
    EXPECT_EQ(result.rewritten, result.written) << "written:\n"
                                                << result.written.Dump() << "\nrewritten:\n"
                                                << result.rewritten.Dump();
  }
}

// Covers what filled payloads cannot: a writer that left out default values would pass the table
// test, where no value is a default, and fail here.
TEST(PayloadWireTest, WritingKeepsZeroFalseEmptyAndNoneValues) {
  // A payload with every scalar at its default still writes every key.
  Protocol::SuccessProxy udpSwitch(false, std::string());
  const auto written = udpSwitch.toServerObject();
  // Both keys must be there although one holds false and the other an empty text.
  ASSERT_EQ(written->size(), 2u);
  EXPECT_EQ(written->KindOf("success"), TypedKind::Bool);
  // Comparing an optional with a string is true only if the optional holds a value. An empty text
  // must therefore arrive as a present, empty string; none in its place would fail.
  EXPECT_EQ(written->GetString("error"), std::string());

  // Left as constructed, with no field set, so the object shows what the class writes from its
  // initial values.
  Protocol::ChestProxy chest;
  const auto chestObject = chest.toServerObject();
  // Five is the number of keys in the ChestProxy row of the wire table: slotId, dictId, isOpening,
  // timeLeftToOpen and totalOpenDuration.
  ASSERT_EQ(chestObject->size(), 5u);
  // A zero would fit in an int as well, so this makes sure that the kind follows the field and not
  // the size of the value.
  EXPECT_EQ(chestObject->KindOf("timeLeftToOpen"), TypedKind::Long);
  Protocol::ErrorProxy none;
  // A none string keeps its key and its string kind. Together with the next check this separates
  // "present without a value" from "absent" and from "present but empty".
  EXPECT_EQ(none.toServerObject()->KindOf("message"), TypedKind::String);
  EXPECT_FALSE(none.toServerObject()->GetString("message").has_value());

  // The list is the only empty part: the nested money state is a real object, so the checks below
  // depend on the list alone.
  Protocol::BuyCustomizationArrayResultProxy emptyList(true, {}, std::make_shared<Protocol::MoneyStateProxy>());
  const auto listObject = emptyList.toServerObject();
  // With no elements to take a type from, the key must still be written as an array.
  EXPECT_EQ(listObject->KindOf("customization"), TypedKind::Array);
  EXPECT_TRUE(listObject->GetArray("customization").empty());
}

}  // namespace
