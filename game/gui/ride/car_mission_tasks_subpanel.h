#pragma once
// The car mission's task list on the head-up display (shown by RideTopPanel in car missions only).
//
// `CarMissionTasksSubpanel` builds its rows once, on its first enable in the ride, from the tasks
// the car-mission controller made for the ride: one `CarMissionTaskInRideGUIItem` per task, with
// the task's in-ride description in the task's colour and, when the task has one, its progress bar
// (the bar's width is the back's width times the progress, clamped to 0..1). The rows are redrawn
// on every frame whose frame count is a multiple of `kRedrawEveryFrames`. Should the ride's
// controller be replaced (a restarted ride), the rows are built again from the new controller's
// tasks before any is read: a row never reads a task its controller no longer owns.
// Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/gui/framework/gui_list.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

class BaseCarMissionTaskInstance;

class CarMissionTaskInRideGUIItem : public ListableGUIItem<BaseCarMissionTaskInstance*> {
 public:
  eng::Ref<eng::GameObject> progressBarGO;
  eng::Ref<eng::Image> progressBarBack, progressBarProgress;
  eng::Ref<eng::Text> taskDescription;
  /// The back image's width, canvas units (read again at each redraw, once the row is laid out).
  float maxProgressWidth = 0;

  BaseCarMissionTaskInstance* taskInstance() const { return dataItem(); }
  void SetupItem(BaseCarMissionTaskInstance* const& task) override;
  /// Redraws the description and the progress bar from the task.
  void UpdateRow();

  template <class V>
  static void Fields(V& v) {
    using P = CarMissionTaskInRideGUIItem;
    v("progressBarGO", &P::progressBarGO);
    v("progressBarBack", &P::progressBarBack);
    v("progressBarProgress", &P::progressBarProgress);
    v("taskDescription", &P::taskDescription);
  }

 private:
  eng::Ref<eng::RectTransform> progressBarProgressRectTr_;
};

class CarMissionTasksSubpanel : public eng::Component {
 public:
  static constexpr int kRedrawEveryFrames = 13;

  eng::Ref<eng::GameObject> tasksParent;
  /// The row template (a CarMissionTaskInRideGUIItem), hidden.
  eng::Ref<eng::GameObject> taskItemTemplate;
  GUIList<BaseCarMissionTaskInstance*> tasksGUIList;
  bool initialized = false;

  void OnEnable() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    using P = CarMissionTasksSubpanel;
    v("tasksParent", &P::tasksParent);
    v("taskItemTemplate", &P::taskItemTemplate);
  }

 private:
  /// The tasks of the current car-mission controller (none in other modes).
  static std::vector<BaseCarMissionTaskInstance*> CurrentTasks();
  void BuildRows(std::vector<BaseCarMissionTaskInstance*> tasks);

  std::vector<BaseCarMissionTaskInstance*> builtFrom_;
};

}  // namespace game
