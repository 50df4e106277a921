#pragma once
// Never-failing formatting, list moves and unit conversions shared by the whole game, and the
// shortcuts into the game data, the server payloads and the account that screens, rides and the
// account code share.
//
// The game-data shortcuts (dbManager, the selected car level, HasFreeLayerPack) reach the
// dictionary and the account, which sit above this library: they are defined in kv_game_shortcuts
// (game/shortcuts/), which a caller of them links. The payload shortcuts are defined with the
// payloads (kv_game_online_protocol).
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/text_format.h"
#include "engine/math/vector3.h"
#include "game/core/payload_enums.h"
#include "game/core/protocol_payloads.h"

namespace game {

class DB;
class CarsController;
struct VehicleMeta;

class ExtensionsCommon {
 public:
  /// The formatted text; the empty text for an empty format. When the format cannot be applied
  /// (a malformed item, an index without a parameter) logs the information "Cant format string
  /// \"<format>\" whith parameters count = <n>" and returns the format unchanged.
  template <class... A>
  static std::string TryFormat(std::string_view format, const A&... parameters) {
    const eng::FormatArg list[] = {eng::FormatArg(parameters)..., eng::FormatArg(false)};
    return TryFormatArgs(format, std::span<const eng::FormatArg>(list, sizeof...(A)));
  }
  static std::string TryFormatArgs(std::string_view format, std::span<const eng::FormatArg> parameters);

  /// The culture whose casing rules apply while the game runs in Turkish.
  static constexpr std::string_view turkishCulture = "tr-TR";
  /// Upper case by the Turkish rules ("istanbul" -> "İSTANBUL", "ı" -> "I") while the current
  /// language is Turkish, else by the culture-independent rules ("istanbul" -> "ISTANBUL").
  static std::string ToUpperLocalized(std::string_view text);

  /// Milliseconds to seconds: the value as a float times 0.001.
  static float MsToSecondsFloat(std::int64_t milliseconds);
  /// An integer percent as a factor: percent × 0.01.
  static float IntPercentToFloatCoef(int percent);

  // ---- payloads ----
  static eng::Vector3 ToVector3(const ProtocolPayloads::Vector3Proxy& v);
  /// One IdProxy per integer, in order.
  static std::shared_ptr<ProtocolPayloads::IdArrayProxy> ConvertIntListToIdProxyList(const std::vector<int>& ids);
  /// The amount of the first prize of that type; 0 for no list, an empty list or no such prize.
  static int GetPrizeAmount(const ProtocolPayloads::ProxyList<ProtocolPayloads::PrizeProxy>* prizes, PrizeType type);
  /// Both present with equal firstId and secondId.
  static bool IsSame(const ProtocolPayloads::DoubleIdProxy* a, const ProtocolPayloads::DoubleIdProxy* b);
  /// With both present, copies counterValue, completedSteps and claimedSteps (questDictId stays).
  static void SetDataFrom(ProtocolPayloads::QuestStatusProxy* target, const ProtocolPayloads::QuestStatusProxy* source);
  /// Both present, equal in every counter and flag, and holding the same cumulative-bonus prizes:
  /// the same prize objects in the same order (identity, not contents; two empty lists count as
  /// the same).
  static bool SameAs(const ProtocolPayloads::BattlePassStatusProxy* a, const ProtocolPayloads::BattlePassStatusProxy* b);

  // ---- game data (defined in kv_game_shortcuts) ----
  /// The game-data service, resolved through the injector on first use and kept.
  static DB* dbManager();
  /// The account's cars: the controller set here, else the game director's (null without a
  /// director or before it has made its controllers).
  static CarsController* carsController();
  static void SetCarsController(CarsController* controller);
  /// The level the player chose to show for the car, or the car's own level when none is stored
  /// (or there is no cars controller).
  static int GetSelectedCarLevel(const ProtocolPayloads::CarProxy& car);
  /// Records the choice through the cars controller (logged and dropped without one).
  static void SetSelectedCarLevel(const ProtocolPayloads::CarProxy& car, int level);
  /// The dictionary vehicle of the record's `dictId`; none when the dictionary lacks it.
  static const VehicleMeta* GetVehicleMeta(const ProtocolPayloads::CarProxy& car);
  /// The car's current look item: the record's value, or the vehicle's default when the record has
  /// -1 (-1 when the vehicle is unknown or has no default look).
  static int GetBodyColorIdValidated(const ProtocolPayloads::CarProxy& car);
  static int GetFrontRimIdValidated(const ProtocolPayloads::CarProxy& car);
  static int GetRearRimIdValidated(const ProtocolPayloads::CarProxy& car);
  static int GetFrontWheelColorIdValidated(const ProtocolPayloads::CarProxy& car);
  static int GetRearWheelColorIdValidated(const ProtocolPayloads::CarProxy& car);
  /// For hard currency: the car's hard layer packs are fewer than the dictionary's hard pack
  /// prices; otherwise the same for soft. False without a loaded dictionary.
  static bool HasFreeLayerPack(const ProtocolPayloads::CarProxy& car, bool forHardCurrency);

  /// Moves the item (its first occurrence) by a signed offset, clamped to 0..count (the end is
  /// allowed). Throws std::invalid_argument when the item is not in the list.
  template <class T>
  static void Move(std::vector<T>& list, const T& item, int offset);
};

template <class T>
void ExtensionsCommon::Move(std::vector<T>& list, const T& item, int offset) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) throw std::invalid_argument("Move: the item is not in the list");
  const long long index = it - list.begin();
  const long long count = static_cast<long long>(list.size());
  const long long target = std::clamp(index + static_cast<long long>(offset), 0LL, count);
  if (target == index) return;
  T moved = std::move(*it);
  list.erase(it);
  if (target < static_cast<long long>(list.size())) list.insert(list.begin() + target, std::move(moved));
  else list.push_back(std::move(moved));
}

}  // namespace game
