#include "game/devtools/logs/debug_log_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/immediate_gui.h"
#include "game/devtools/logs/logs_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

DebugLogManager::LogType DebugLogManager::FromEngine(eng::LogType type) {
  switch (type) {
    case eng::LogType::Error: return LogType::Error;
    case eng::LogType::Warning: return LogType::Warning;
    case eng::LogType::Exception: return LogType::Exception;
    case eng::LogType::Log: break;
  }
  return LogType::Log;
}

DebugLogManager* DebugLogManager::Install(eng::World& world) {
  if (auto* existing = world.FindObjectOfType<DebugLogManager>()) return existing;
  eng::GameObject* go = eng::GameObject::Create("DebugLogManager");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<DebugLogManager>();
}

void DebugLogManager::Start() {
  mainThread_ = std::this_thread::get_id();
  if (subscription_ < 0) subscription_ = eng::Log::Subscribe([this](const eng::LogEntry& e) { Receive(e); });
  DI::DependencyInjector::InjectObjectsInto(this);
}

// A world torn down without destroying its objects one by one still ends the subscription.
DebugLogManager::~DebugLogManager() { OnDestroy(); }

void DebugLogManager::OnDestroy() {
  if (subscription_ >= 0) eng::Log::Unsubscribe(subscription_);
  subscription_ = -1;
}

void DebugLogManager::Receive(const eng::LogEntry& entry) {
  LogEntry e{entry.message, entry.origin, FromEngine(entry.type)};
  if (std::this_thread::get_id() == mainThread_ && !appending_) {
    OnLogMessage(e.condition, e.stackTrace, e.type);
    return;
  }
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back(std::move(e));
}

void DebugLogManager::OnLogMessage(const std::string& condition, const std::string& stackTrace, LogType type) {
  logs.push_back(LogEntry{condition, stackTrace, type});
  // A copy: a handler may log, which appends to `logs` later (through the inbox) but never now.
  const LogEntry added = logs.back();
  appending_ = true;
  onNewLogAdded.SafeInvoke(added);
  appending_ = false;
}

void DebugLogManager::DrainInbox() {
  std::vector<LogEntry> waiting;
  {
    std::lock_guard lock(inboxMutex_);
    waiting.swap(inbox_);
  }
  for (LogEntry& e : waiting) OnLogMessage(e.condition, e.stackTrace, e.type);
}

void DebugLogManager::Update() { DrainInbox(); }

void DebugLogManager::OnGUI() {
  if (!DeveloperSwitch::enabled()) return;
  if (!eng::ImmediateGui::Button(buttonRect, "LOGS")) return;
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  LogsPanel* panel = gui->GetPanelFromInstances<LogsPanel>();
  if (!panel || !panel->gameObject()->activeSelf()) gui->Show<LogsPanel>();
  else gui->Hide<LogsPanel>();
}

}  // namespace game

KV_COMPONENT(game::DebugLogManager, "DebugLogManager");
