/*
 * Builds a mission's description by localising its template and putting each task's target value
 * into the matching placeholder, and finds a mission's neighbours in its car's list. PlaceholderOf
 * picks the placeholder and value for a task, and Replace does the substitution. Both neighbour
 * lookups rest on GetMissionNumber, whose 0 means the mission is not in the list.
 */
#include "game/content/car_mission_meta.h"

#include "engine/data/number_format.h"
#include "game/core/localization_manager.h"

namespace game {
namespace {

/// The placeholder a task type fills and its value as text; none for tasks without one.
struct TaskPlaceholder {
  // A view is enough because PlaceholderOf fills it from string literals, while the value is built
  // per task and must be owned.
  std::string_view name;
  std::string value;
};

std::optional<TaskPlaceholder> PlaceholderOf(const MissionTask& task) {
  switch (task.type) {
    case MissionTaskType::ReachComboMultiplayer:
      return TaskPlaceholder{"#minComboMultiplierVal#", std::to_string(task.minComboMultiplier)};
    case MissionTaskType::ReachClippingZonesInARow:
    case MissionTaskType::ReachClippingZones:
      return TaskPlaceholder{"#minZonesToReachVal#", std::to_string(task.minZonesToReach)};
    case MissionTaskType::ReachDriftTimeInARow:
      return TaskPlaceholder{"#minDriftTimeVal#", eng::FormatNumber(task.minDriftTime)};
    case MissionTaskType::HitConuses:
      return TaskPlaceholder{"#minConesToHitVal#", std::to_string(task.minConesToHit)};
    case MissionTaskType::KeepSpeedMoreThan:
      return TaskPlaceholder{"#minSpeedKmPHVal#", eng::FormatNumber(task.minSpeedKmPH)};
    case MissionTaskType::ReachDriftPoints:
      return TaskPlaceholder{"#minDriftPointsVal#", std::to_string(task.minDriftPoints)};
    default:  // ReachFinish, AvoidLavaZones and unnamed types replace nothing
      return std::nullopt;
  }
}

}  // namespace

std::string CarMissionMeta::GetTasksDescriptionFinal() const {
  std::string text = LocalizationManager::GetLocale(tasksDescription);
  for (const MissionTask& task : tasks) {
    // Each task works on the previous result, so of two tasks with the same placeholder the first
    // fills every occurrence and the second finds none.
    if (std::optional<TaskPlaceholder> p = PlaceholderOf(task)) text = Replace(text, p->name, p->value);
  }
  return text;
}

std::string CarMissionMeta::Replace(std::string_view source, std::string_view paramName,
                                    std::string_view paramValue) {
  // An empty name would match at every position without advancing, and the loop below would never
  // end.
  if (paramName.empty()) return std::string(source);
  const std::string marked = "<color=#fab921ff>" + std::string(paramValue) + "</color>";
  std::string out;
  out.reserve(source.size() + marked.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = source.find(paramName, from);
    if (at == std::string_view::npos) break;
    out.append(source.substr(from, at - from));
    out += marked;
    // The search resumes in the source after the placeholder, so inserted values are never scanned
    // again.
    from = at + paramName.size();
  }
  out.append(source.substr(from));
  return out;
}

int CarMissionsListMeta::GetMissionNumber(const CarMissionMeta* mission) const {
  // Addresses are compared, not ids, so a copy of a listed mission counts as absent, and so does
  // null.
  for (std::size_t i = 0; i < missions.size(); ++i)
    if (&missions[i] == mission) return int(i) + 1;
  return 0;
}

bool CarMissionsListMeta::GetPreviousMission(const CarMissionMeta* mission, const CarMissionMeta*& previous) const {
  previous = nullptr;
  const int number = GetMissionNumber(mission);
  if (number == 0) return false;
  // The number is 1-based: mission 3 sits at index 2, so its predecessor is index 1.
  if (number > 1) previous = &missions[std::size_t(number) - 2];
  return true;
}

bool CarMissionsListMeta::GetNextMission(const CarMissionMeta* mission, const CarMissionMeta*& next) const {
  next = nullptr;
  const int number = GetMissionNumber(mission);
  if (number == 0) return false;
  // The 1-based number is already the index of the following mission: number 1 leads to index 1.
  if (std::size_t(number) < missions.size()) next = &missions[std::size_t(number)];
  return true;
}

}  // namespace game
