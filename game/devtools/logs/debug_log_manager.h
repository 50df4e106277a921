#pragma once
// `DebugLogManager`: the on-device log of a developer run. Once started it receives every entry
// written to the engine log (engine/core/log.h) and keeps them all in memory in arrival order, and
// it draws a "LOGS" button on the immediate-mode pass that opens or closes the log viewer
// (`LogsPanel`, logs_panel.h).
//
// Threads: entries written on the main thread are appended at once (before the writer returns);
// entries written on any other thread, or while an append is being handled, wait in a locked inbox
// and are appended at the next `Update`, in the order they came. `logs` and `onNewLogAdded` belong
// to the main thread.
//
// Developer tool: the object is placed (`Install`) only in a run with the developer switch, and
// with the switch off the button is neither drawn nor answers. `logs` is never trimmed.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/math/rect.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/core/dependency_injector.h"

namespace game {

class GUIManager;

class DebugLogManager : public eng::Component {
 public:
  /// The kinds of entry the viewer tells apart, numbered as the viewer's colours are keyed.
  enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

  struct LogEntry {
    std::string condition;   ///< the message text
    std::string stackTrace;  ///< where it came from (exceptions); often empty
    LogType type = LogType::Log;
  };

  /// The engine's entry type as the viewer's.
  static LogType FromEngine(eng::LogType type);

  /// Places the manager on an object that survives scene loads (once per world).
  static DebugLogManager* Install(eng::World& world);

  /// Every entry received, in arrival order.
  std::vector<LogEntry> logs;
  /// Raised on the main thread with each new entry, after it joined `logs`.
  eng::Event<const LogEntry&> onNewLogAdded;
  /// The button's rectangle, screen pixels from the top left.
  eng::Rect buttonRect{20, 120, 50, 50};

  /// Appends one entry and raises `onNewLogAdded` (a throwing handler is logged, not passed on).
  void OnLogMessage(const std::string& condition, const std::string& stackTrace, LogType type);

  DebugLogManager() = default;
  ~DebugLogManager() override;
  DebugLogManager(const DebugLogManager&) = delete;
  DebugLogManager& operator=(const DebugLogManager&) = delete;

  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

  template <class V>
  static void Fields(V& v) {
    v("m_guiManager", &DebugLogManager::m_guiManager);
  }

 private:
  void Receive(const eng::LogEntry& entry);
  void DrainInbox();

  DI::Dependency<GUIManager> m_guiManager;
  int subscription_ = -1;
  std::thread::id mainThread_;
  bool appending_ = false;  // main thread: an append is being handled
  std::mutex inboxMutex_;
  std::vector<LogEntry> inbox_;
};

}  // namespace game
