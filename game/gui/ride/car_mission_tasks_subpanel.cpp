#include "game/gui/ride/car_mission_tasks_subpanel.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/ride/missions/car_mission_task_instance.h"
#include "game/ride/missions/car_missions_tasks_checker.h"
#include "game/ride/missions/ride_mode_car_mission_controller.h"
#include "game/ride/ride_manager.h"

KV_COMPONENT(game::CarMissionTaskInRideGUIItem, "CarMissionTaskInRideGUIItem");
KV_COMPONENT(game::CarMissionTasksSubpanel, "CarMissionTasksSubpanel");

namespace game {

void CarMissionTaskInRideGUIItem::SetupItem(BaseCarMissionTaskInstance* const& task) {
  ListableGUIItem::SetupItem(task);
  const bool bar = task && task->NeedToShowProgressBarInRide();
  if (eng::GameObject* go = progressBarGO.get()) go->SetActive(bar);
  progressBarProgressRectTr_ =
      eng::Ref<eng::RectTransform>(progressBarProgress ? dynamic_cast<eng::RectTransform*>(progressBarProgress->transform()) : nullptr);
  if (auto* back = progressBarBack ? dynamic_cast<eng::RectTransform*>(progressBarBack->transform()) : nullptr)
    maxProgressWidth = back->rect().width;
  if (!bar && taskDescription)
    if (auto* rect = dynamic_cast<eng::RectTransform*>(taskDescription->transform()))
      rect->SetSizeDelta({rect->sizeDelta().x, 0});
  UpdateRow();
}

void CarMissionTaskInRideGUIItem::UpdateRow() {
  const BaseCarMissionTaskInstance* task = taskInstance();
  if (!task) return;
  if (eng::Text* text = taskDescription.get()) {
    text->SetText(task->GetDescriptionForInRideMode());
    text->SetColor(task->GetDescriptionColor());
  }
  if (!task->NeedToShowProgressBarInRide()) return;
  // The back's width once the row is laid out (a row is set up before it is placed in the list).
  if (auto* back = progressBarBack ? dynamic_cast<eng::RectTransform*>(progressBarBack->transform()) : nullptr)
    maxProgressWidth = back->rect().width;
  if (eng::RectTransform* rect = progressBarProgressRectTr_.get()) {
    const float width = maxProgressWidth * eng::Mathf::Clamp01(task->GetTaskProgress());
    rect->SetSizeDelta({width - (rect->rect().width - rect->sizeDelta().x), rect->sizeDelta().y});
  }
  if (eng::Image* image = progressBarProgress.get()) image->SetColor(task->GetProgressColor());
}

std::vector<BaseCarMissionTaskInstance*> CarMissionTasksSubpanel::CurrentTasks() {
  std::vector<BaseCarMissionTaskInstance*> tasks;
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  auto* mission = ride ? dynamic_cast<RideModeCarMissionController*>(ride->rideModeController()) : nullptr;
  if (CarMissionsTasksChecker* checker = mission ? mission->carMissionTasksChecker() : nullptr)
    for (const auto& task : checker->GetTaskInstances()) tasks.push_back(task.get());
  return tasks;
}

void CarMissionTasksSubpanel::BuildRows(std::vector<BaseCarMissionTaskInstance*> tasks) {
  tasksGUIList.Initialize(taskItemTemplate.get(), tasksParent.get(), tasks, false);
  builtFrom_ = std::move(tasks);
}

void CarMissionTasksSubpanel::OnEnable() {
  if (initialized) return;
  if (std::vector<BaseCarMissionTaskInstance*> tasks = CurrentTasks(); !tasks.empty()) BuildRows(std::move(tasks));
  initialized = true;
}

void CarMissionTasksSubpanel::Update() {
  // The rows read only tasks the current controller owns.
  if (std::vector<BaseCarMissionTaskInstance*> tasks = CurrentTasks(); tasks != builtFrom_) BuildRows(std::move(tasks));
  if (eng::Time::frameCount() % kRedrawEveryFrames != 0) return;
  for (const auto& row : tasksGUIList.items)
    if (auto* item = dynamic_cast<CarMissionTaskInRideGUIItem*>(row.get())) item->UpdateRow();
}

}  // namespace game
