// Fuzzes the payload readers on received typed objects. The first input byte picks the payload class
// (in the order of the protocol's tables); the rest is one encoded typed object. A payload must either
// be read, or be refused with Protocol::PayloadError, never with a crash or another exception; a read
// payload must write an object that reads back to a payload writing the same object.
//
// Seeds in fuzz/corpus/protocol_payloads/: one file per class, its index byte and a filled object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/net/codec.h"
#include "game/online/protocol/protocol.h"

namespace {

using game::Protocol;
using eng::net::TypedObject;

// Reads the object as P, writes it, reads that result as a second P and writes again. The two
// written objects are compared with each other, not with the input, so an input that P reads into
// a different but stable form still passes.
template <class P>
void ReadBack(const TypedObject& object) {
  try {
    // Construction is the read step: a payload that refuses the object throws PayloadError here,
    // and nothing is written or compared for it. An exception of another type is not caught and
    // ends the run.
    const P read(object);
    const auto written = read.toServerObject();
    const P again(*written);
    // A difference means that a value was lost or changed between writing and reading, so the run
    // is aborted to make the input show up as a failure.
    if (!(*again.toServerObject() == *written)) std::abort();
  } catch (const Protocol::PayloadError&) {
  }
}

using Reader = void (*)(const TypedObject&);
constexpr Reader kReaders[] = {
    &ReadBack<Protocol::PingProxy>, &ReadBack<Protocol::ForceReconnectProxy>,
    &ReadBack<Protocol::CanContinueBattleProxy>, &ReadBack<Protocol::IdProxy>,
    &ReadBack<Protocol::LongIdProxy>, &ReadBack<Protocol::DoubleIdProxy>, &ReadBack<Protocol::IdArrayProxy>,
    &ReadBack<Protocol::StringProxy>, &ReadBack<Protocol::StringArrayProxy>,
    &ReadBack<Protocol::SuccessProxy>, &ReadBack<Protocol::ErrorProxy>, &ReadBack<Protocol::NewNameProxy>,
    &ReadBack<Protocol::LeagueProxy>, &ReadBack<Protocol::Vector3Proxy>,
    &ReadBack<Protocol::UserStateProxy>, &ReadBack<Protocol::MoneyStateProxy>,
    &ReadBack<Protocol::CarProxy>, &ReadBack<Protocol::CardProxy>, &ReadBack<Protocol::CustomizationProxy>,
    &ReadBack<Protocol::SlotProxy>, &ReadBack<Protocol::ChestProxy>, &ReadBack<Protocol::SpecialOfferProxy>,
    &ReadBack<Protocol::SubscriptionStatusProxy>, &ReadBack<Protocol::UserInfoProxy>,
    &ReadBack<Protocol::SendMessageProxy>, &ReadBack<Protocol::SendMessageResultProxy>,
    &ReadBack<Protocol::MessageEventProxy>, &ReadBack<Protocol::FreeChestAcquireProxy>,
    &ReadBack<Protocol::InstantlyOpenChestProxy>, &ReadBack<Protocol::ChestOpeningResultProxy>,
    &ReadBack<Protocol::PurchaseResultProxy>, &ReadBack<Protocol::BuyRequestProxy>,
    &ReadBack<Protocol::StoreReceiptProxy>,
    &ReadBack<Protocol::BuyCarResultProxy>, &ReadBack<Protocol::UpgradeCarResultProxy>,
    &ReadBack<Protocol::PromoCardsListProxy>, &ReadBack<Protocol::PromoCardProxy>,
    &ReadBack<Protocol::BuyPromoCardResultProxy>, &ReadBack<Protocol::BuyCustomizationProxy>,
    &ReadBack<Protocol::BuyCustomizationArrayProxy>, &ReadBack<Protocol::BuyCustomizationResultProxy>,
    &ReadBack<Protocol::BuyCustomizationArrayResultProxy>, &ReadBack<Protocol::ChangeCustomizationProxy>,
    &ReadBack<Protocol::ChangeSuspensionProxy>, &ReadBack<Protocol::PrizeResultProxy>,
    &ReadBack<Protocol::PrizePartProxy>, &ReadBack<Protocol::PrizeProxy>,
    &ReadBack<Protocol::BonusResultProxy>, &ReadBack<Protocol::DailyBonusResultProxy>,
    &ReadBack<Protocol::MissionCompleteProxy>, &ReadBack<Protocol::MissionRewardProxy>,
    &ReadBack<Protocol::SeasonStateProxy>, &ReadBack<Protocol::SeasonRewardProxy>,
    &ReadBack<Protocol::BattleSettingsProxy>, &ReadBack<Protocol::CreateCustomBattleProxy>,
    &ReadBack<Protocol::JoinCustomBattleProxy>, &ReadBack<Protocol::ListCustomBattlesProxy>,
    &ReadBack<Protocol::ShortCustomBattleInfoPageProxy>, &ReadBack<Protocol::ShortCustomBattleInfoProxy>,
    &ReadBack<Protocol::EnterQueueProxy>, &ReadBack<Protocol::EnterQueueResultProxy>,
    &ReadBack<Protocol::BattleInfoProxy>, &ReadBack<Protocol::PlayerInfoProxy>,
    &ReadBack<Protocol::CurrentBattleStateProxy>, &ReadBack<Protocol::OnTrackDropSpawnedProxy>,
    &ReadBack<Protocol::OnTrackDropRemovedProxy>, &ReadBack<Protocol::CarStateArrayProxy>,
    &ReadBack<Protocol::CarStateProxy>, &ReadBack<Protocol::WorldStateArrayProxy>,
    &ReadBack<Protocol::WorldStateProxy>, &ReadBack<Protocol::PlayerStateProxy>,
    &ReadBack<Protocol::BattleResultProxy>, &ReadBack<Protocol::TutorialBattleResultProxy>,
    &ReadBack<Protocol::BattleRewardProxy>, &ReadBack<Protocol::PlayerResultProxy>,
    &ReadBack<Protocol::QuestProgressReqProxy>, &ReadBack<Protocol::QuestStatusArrayProxy>,
    &ReadBack<Protocol::QuestStatusProxy>, &ReadBack<Protocol::DailyQuestsRefreshReqProxy>,
    &ReadBack<Protocol::DailyQuestsRefreshResProxy>, &ReadBack<Protocol::BattlePassStatusProxy>,
    &ReadBack<Protocol::DecalRequestProxy>, &ReadBack<Protocol::FullDecalDataProxy>,
    &ReadBack<Protocol::DecalDataProxy>, &ReadBack<Protocol::DecalUpdateResultProxy>,
};

}  // namespace

// Decodes everything after the first byte once and hands the object to the chosen reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no index byte, and size - 1 would wrap round to a huge length. One byte is
  // enough: the decoder then gets an empty span.
  if (size < 1) return 0;
  eng::net::DecodeLimits limits;
  // Both limits have to be set before DecodeObject is called, as they are passed to it and bound
  // the work that a single input can cause.
  limits.maxDepth = 16;
  limits.maxValues = 4096;
  TypedObject object;
  // Only decoding stands inside this try. The reader runs after it, so a ProtocolError that
  // escaped from a payload class would not be mistaken for a badly encoded input.
  try {
    object = eng::net::DecodeObject(std::span<const std::uint8_t>(data + 1, size - 1), limits);
  } catch (const eng::net::ProtocolError&) {
    // Bytes that do not decode to an object say nothing about the payload classes, so the input
    // ends here without a failure.
    return 0;
  }
  // The modulo keeps every byte value inside the table of 84 rows: byte 3 picks IdProxy, and byte
  // 87 does so too, since 87 % 84 = 3.
  kReaders[data[0] % std::size(kReaders)](object);
  return 0;
}
