/*
 * Drives every mission operation from one table of rules keyed by mission type. A rule holds small
 * functions that compare progress with the goal, reset a per-ride value and pick the arguments for
 * the texts; the MissionData methods look up the rule and apply it to progressData and
 * missionCustomData. A type without a row gets a fallback in each method instead of an error.
 * Nothing here marks a mission completed: CouldBeCompleted only answers, and the flag is set
 * through SetCompleted.
 */
#include "game/progress/mission_data.h"

#include <array>
#include <span>

#include "engine/data/text_format.h"
#include "game/core/extensions_common.h"

namespace game {
namespace {

using Holder = MissionCustomDataHolder;
/// One format argument taken from (progress, goal).
using Arg = eng::FormatArg (*)(const Holder& progress, const Holder& goal);

// Falls back to the underlying integer when the enum table gives an empty name, so an unknown
// value still shows up in the CSV text.
template <class E>
std::string NameOrNumber(E value) {
  std::string_view name = eng::EnumToString(value);
  return name.empty() ? std::to_string(static_cast<std::underlying_type_t<E>>(value)) : std::string(name);
}

// NONE reads as "no", which makes the progress text "Reached no drift cup!" before a cup is won.
eng::FormatArg CupOrNo(RewardType cup) {
  return cup == RewardType::NONE ? eng::FormatArg("no") : eng::FormatArg(eng::EnumToString(cup));
}

/// What one mission type compares, clears and shows.
struct TypeRule {
  MissionType type;
  // Must be set in every row: CouldBeCompleted calls it without a null test.
  bool (*couldBeCompleted)(const Holder& progress, const Holder& goal);
  void (*clearOnSessionStart)(Holder& progress);  ///< null: the type keeps its progress
  std::string_view progressFormat;
  // A null slot means no argument. Nulls have to come after the used slots, because FormatWith
  // drops them and the remaining values are numbered from {0}.
  std::array<Arg, 2> progressArgs;
  std::array<Arg, 2> descriptionArgs;  ///< taken from the goal
};

// These helpers expand to lambdas without captures, which is what lets them convert to the plain
// function pointers of TypeRule. P reads the progress, G the goal.
#define P(field) [](const Holder& p, const Holder&) { return eng::FormatArg(p.field); }
#define G(field) [](const Holder&, const Holder& g) { return eng::FormatArg(g.field); }
// Reaching the goal exactly is enough: 5000 points against a goal of 5000 completes.
#define AT_LEAST(field) [](const Holder& p, const Holder& g) { return p.field >= g.field; }
#define CLEAR(field) [](Holder& p) { p.field = 0; }

constexpr std::string_view kPoints = "{0} DP / {1} DP";
// Progress keeps up to one decimal and the goal none, so 120.5 of 300 reads "120.5 m / 300 m".
constexpr std::string_view kDistance = "{0:0.#} m / {1:f0} m";
constexpr std::string_view kRides = "{0} rides / {1} rides";

// A new mission type needs a row here, or it can never complete. Rows for single-ride values and
// for held durations have a clear function; totals, best values, cups and ride counts pass null
// and carry over between rides. The two duration rows show the goal's values even in the progress
// text, so that text does not change while the player advances.
const TypeRule kRules[] = {
    {MissionType::DRIFT_POINTS_BY_RIDE, AT_LEAST(dpByRide), CLEAR(dpByRide), kPoints, {P(dpByRide), G(dpByRide)}, {G(dpByRide), nullptr}},
    {MissionType::DRIFT_POINTS_TOTAL, AT_LEAST(dpTotal), nullptr, kPoints, {P(dpTotal), G(dpTotal)}, {G(dpTotal), nullptr}},
    {MissionType::DISTANCE_DRIFT_BY_RIDE, AT_LEAST(distanceDriftedByRide), CLEAR(distanceDriftedByRide), kDistance,
     {P(distanceDriftedByRide), G(distanceDriftedByRide)}, {G(distanceDriftedByRide), nullptr}},
    {MissionType::DISTANCE_DRIFT_TOTAL, AT_LEAST(distanceDriftedTotal), nullptr, kDistance,
     {P(distanceDriftedTotal), G(distanceDriftedTotal)}, {G(distanceDriftedTotal), nullptr}},
    // The combo goal of this type is shown but not tested.
    {MissionType::DISTANCE_DRIFT_WITH_COMBO, AT_LEAST(distanceDriftedByRide), CLEAR(distanceDriftedByRide), kDistance,
     {P(distanceDriftedByRide), G(distanceDriftedByRide)}, {G(distanceDriftedByRide), G(reachedCombo)}},
    {MissionType::REACH_SPEED, AT_LEAST(reachedSpeed), nullptr, "{0:0.#} km/h / {1:f0} km/h",
     {P(reachedSpeed), G(reachedSpeed)}, {G(reachedSpeed), nullptr}},
    {MissionType::REACH_SPEED_DURATION, AT_LEAST(reachedSpeedDuration), CLEAR(reachedSpeedDuration),
     "{0:f0} km/h for {1} seconds", {G(reachedSpeed), G(reachedSpeedDuration)}, {G(reachedSpeed), G(reachedSpeedDuration)}},
    {MissionType::REACH_COMBO, AT_LEAST(reachedCombo), nullptr, "{0:0.#} x / {1:0.#} x",
     {P(reachedCombo), G(reachedCombo)}, {G(reachedCombo), nullptr}},
    {MissionType::REACH_COMBO_DURATION, AT_LEAST(reachedComboDuration), CLEAR(reachedComboDuration),
     "{0:0.#} x for {1} seconds", {G(reachedCombo), G(reachedComboDuration)}, {G(reachedCombo), G(reachedComboDuration)}},
    // A lower cup value is a better cup: the goal's cup or better completes.
    {MissionType::DRIFT_CUP, [](const Holder& p, const Holder& g) { return g.driftCup >= p.driftCup; }, nullptr,
     "Reached {0} drift cup!", {[](const Holder& p, const Holder&) { return CupOrNo(p.driftCup); }, nullptr},
     {[](const Holder&, const Holder& g) { return eng::FormatArg(eng::EnumToString(g.driftCup)); }, nullptr}},
    {MissionType::TIME_ATTACK_CUP, [](const Holder& p, const Holder& g) { return g.taCup >= p.taCup; }, nullptr,
     "Reached {0} time attack cup!", {[](const Holder& p, const Holder&) { return CupOrNo(p.taCup); }, nullptr},
     {[](const Holder&, const Holder& g) { return eng::FormatArg(eng::EnumToString(g.taCup)); }, nullptr}},
    {MissionType::DRIFT_RIDES, AT_LEAST(ridesCount), nullptr, kRides, {P(ridesCount), G(ridesCount)}, {G(ridesCount), nullptr}},
    {MissionType::TIME_ATTACK_RIDES, AT_LEAST(ridesCount), nullptr, kRides, {P(ridesCount), G(ridesCount)}, {G(ridesCount), nullptr}},
};

#undef P
#undef G
#undef AT_LEAST
#undef CLEAR

// Returns null for a type not in the table, and each caller tests for it. The pointer refers to a
// static row and stays valid.
const TypeRule* RuleOf(MissionType type) {
  for (const TypeRule& r : kRules)
    if (r.type == type) return &r;
  return nullptr;
}

/// The format applied to the rule's arguments (only those it names).
std::string FormatWith(std::string_view format, const std::array<Arg, 2>& args, const Holder& progress,
                       const Holder& goal) {
  std::vector<eng::FormatArg> values;
  for (Arg a : args)
    if (a) values.push_back(a(progress, goal));
  return ExtensionsCommon::TryFormatArgs(format, std::span<const eng::FormatArg>(values));
}

}  // namespace

bool MissionData::CouldBeCompleted() const {
  const TypeRule* rule = RuleOf(missionType);
  // Reads through progressData, which must therefore point to a record. The isCompleted flag plays
  // no part in the answer.
  return rule && rule->couldBeCompleted(*progressData, missionCustomData);
}

void MissionData::ClearProgressOnSessionStartIfNeeded() {
  const TypeRule* rule = RuleOf(missionType);
  // Resets just the one field the rule names; for DISTANCE_DRIFT_WITH_COMBO that is
  // distanceDriftedByRide, while reachedCombo stays.
  if (rule && rule->clearOnSessionStart) rule->clearOnSessionStart(*progressData);
}

std::string MissionData::GetProgressString() const {
  // Tested before the rule lookup, so a completed mission of a type without a rule also reads
  // "Completed!".
  if (isCompleted()) return "Completed!";
  const TypeRule* rule = RuleOf(missionType);
  if (!rule) return "Not implemented yet!";
  return FormatWith(rule->progressFormat, rule->progressArgs, *progressData, missionCustomData);
}

std::string MissionData::GetDescriptionString() const {
  const TypeRule* rule = RuleOf(missionType);
  if (!rule) return description;
  // The progress is passed only because the argument functions share one signature; the
  // description rows read the goal alone. A duration mission's description can use {0} for the
  // speed or combo and {1} for the seconds.
  return FormatWith(description, rule->descriptionArgs, *progressData, missionCustomData);
}

std::string MissionData::ToCSVString(std::string_view separator) const {
  const Holder& g = missionCustomData;
  // The order here is the column order of the output, so moving an entry moves its column. Only
  // goal values are written, without the progress or the completed flag.
  const std::string values[] = {
      std::to_string(id),
      name,
      description,
      NameOrNumber(missionType),
      std::to_string(userLevel),
      eng::ToText(g.distanceDriftedByRide),
      eng::ToText(g.distanceDriftedTotal),
      std::to_string(g.dpByRide),
      std::to_string(g.dpTotal),
      NameOrNumber(g.driftCup),
      eng::ToText(g.reachedCombo),
      eng::ToText(g.reachedComboDuration),
      eng::ToText(g.reachedSpeed),
      eng::ToText(g.reachedSpeedDuration),
      std::to_string(g.ridesCount),
      NameOrNumber(g.taCup),
  };
  std::string out;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // The separator goes before each value but the first, giving 15 separators for the 16 values
    // with none at the end.
    if (i) out += separator;
    out += values[i];
  }
  return out;
}

}  // namespace game
