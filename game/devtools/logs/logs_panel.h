#pragma once
// The log viewer: `LogsPanel`, a scrolling column with one `LogsEntryGUIItem` row per entry of the
// `DebugLogManager` (debug_log_manager.h), coloured by kind: red for errors, asserts and
// exceptions, yellow for warnings, white otherwise. Rows are stacked by hand (not by a layout
// group): a new row goes below the last at the template's height, and every 55th frame the rows
// are re-stacked by their current heights, rows outside the screen deactivated, and the column
// made as high as its rows plus 200. A row's size button toggles it between 100 and 600 high.
//
// Show rebuilds the rows from every entry so far and follows new entries while shown; disabling
// the panel destroys its rows and stops following. Messages are shown as written (no rich-text
// tags). Developer tool: opened by the manager's "LOGS" button with the developer switch on.
// Main thread only.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/core/world.h"
#include "game/core/dependency_injector.h"
#include "game/devtools/logs/debug_log_manager.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"

namespace game {

class LogsEntryGUIItem : public ListableGUIItem<DebugLogManager::LogEntry> {
 public:
  eng::Ref<eng::Text> logText;
  eng::Ref<eng::RectTransform> rectTransform;
  eng::Ref<eng::LayoutElement> layoutElement;
  bool smallSized = true;
  float smallSizeHeight = 100;  ///< canvas units
  float bigSizeHeight = 600;    ///< canvas units

  static eng::Color GetColorByLogType(DebugLogManager::LogType type);
  void SetupItem(const DebugLogManager::LogEntry& entry) override;
  /// The row's size button: small rows become big and big rows small.
  void OnSizeButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("logText", &LogsEntryGUIItem::logText);
  }
};

class LogsPanel : public BaseGUIPanel {
 public:
  /// Rows are re-stacked on frames whose number is a multiple of this.
  static constexpr int kRestackPeriodFrames = 55;

  eng::Ref<eng::GameObject> logEntryTemplate;
  eng::Ref<eng::GameObject> logsParent;
  std::vector<eng::Ref<LogsEntryGUIItem>> items;
  float itemHeight = 30;  ///< canvas units; the template's height once shown
  eng::Ref<eng::RectTransform> parentRectTransform;

  void Show() override;
  void AddLogItem(const DebugLogManager::LogEntry& entry);
  /// One re-stacking pass (what every 55th frame runs).
  void Restack();

  void Update() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("logEntryTemplate", &LogsPanel::logEntryTemplate);
    v("logsParent", &LogsPanel::logsParent);
    v("m_logsManager", &LogsPanel::m_logsManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<DebugLogManager> m_logsManager;
};

/// The viewer's template (plain English, fits 1920x1080 and 1024x768).
void RegisterLogsPanelTemplate(eng::World& world);

}  // namespace game
