#include "game/devtools/logs/logs_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/panel_templates_impl.h"

namespace game {

// --- rows ---------------------------------------------------------------------------------------

eng::Color LogsEntryGUIItem::GetColorByLogType(DebugLogManager::LogType type) {
  switch (type) {
    case DebugLogManager::LogType::Error:
    case DebugLogManager::LogType::Assert:
    case DebugLogManager::LogType::Exception: return eng::Color(1, 0, 0, 1);
    case DebugLogManager::LogType::Warning: return eng::Color(1, 0.92156863f, 0.015686275f, 1);
    case DebugLogManager::LogType::Log: break;
  }
  return eng::Color(1, 1, 1, 1);
}

void LogsEntryGUIItem::SetupItem(const DebugLogManager::LogEntry& entry) {
  ListableGUIItem::SetupItem(entry);
  rectTransform = dynamic_cast<eng::RectTransform*>(transform());
  layoutElement = gameObject()->GetComponent<eng::LayoutElement>();
  if (!logText) return;
  logText->SetText(entry.condition + "\n" + entry.stackTrace);
  logText->SetColor(GetColorByLogType(entry.type));
}

void LogsEntryGUIItem::OnSizeButtonClick() {
  smallSized = !smallSized;
  const float height = smallSized ? smallSizeHeight : bigSizeHeight;
  if (eng::RectTransform* rect = rectTransform.get()) rect->SetSizeWithCurrentAnchors(1, height);
  if (eng::LayoutElement* element = layoutElement.get()) element->minHeight = height;
}

// --- the viewer ---------------------------------------------------------------------------------

void LogsPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void LogsPanel::Show() {
  BaseGUIPanel::Show();
  items.clear();
  if (auto* rect = dynamic_cast<eng::RectTransform*>(logEntryTemplate ? logEntryTemplate->transform() : nullptr))
    itemHeight = rect->size().y;
  parentRectTransform = dynamic_cast<eng::RectTransform*>(logsParent ? logsParent->transform() : nullptr);
  DebugLogManager* manager = m_logsManager.get();
  if (manager) {
    for (const DebugLogManager::LogEntry& entry : manager->logs) AddLogItem(entry);
    manager->onNewLogAdded.Remove(eng::HandlerKey::Of(1, this));
    manager->onNewLogAdded.Add(eng::HandlerKey::Of(1, this),
                               [this](const DebugLogManager::LogEntry& e) { AddLogItem(e); }, this);
  }
  if (logEntryTemplate) logEntryTemplate->SetActive(false);
}

void LogsPanel::AddLogItem(const DebugLogManager::LogEntry& entry) {
  if (!logEntryTemplate || !logsParent) return;
  eng::GameObject* clone = eng::World::current().Instantiate(logEntryTemplate.get());
  clone->transform()->SetParent(logsParent->transform(), false);
  clone->SetActive(true);
  auto* item = clone->GetComponent<LogsEntryGUIItem>();
  if (!item) return;
  item->SetupItem(entry);
  if (auto* rect = dynamic_cast<eng::RectTransform*>(clone->transform())) {
    const float index = float(items.size());
    rect->SetAnchoredPosition({rect->anchoredPosition().x, -(itemHeight * index)});
  }
  items.emplace_back(item);
}

void LogsPanel::Restack() {
  float sum = 0;
  const float screenHeight = float(eng::Screen::height());
  for (const eng::Ref<LogsEntryGUIItem>& ref : items) {
    LogsEntryGUIItem* item = ref.get();
    auto* rect = item ? dynamic_cast<eng::RectTransform*>(item->transform()) : nullptr;
    if (!rect) continue;
    const float y = rect->worldRect().center().y;
    item->gameObject()->SetActive(y > 0 && y < screenHeight);
    rect->SetAnchoredPosition({rect->anchoredPosition().x, -sum});
    sum += rect->size().y;
  }
  if (eng::RectTransform* parent = parentRectTransform.get()) parent->SetSizeWithCurrentAnchors(1, sum + 200);
}

void LogsPanel::Update() {
  if (eng::Time::frameCount() % kRestackPeriodFrames == 0) Restack();
}

void LogsPanel::OnDisable() {
  if (logsParent) UtilsCommon::DestroyChilds(logsParent->transform());
  if (DebugLogManager* manager = m_logsManager.get()) manager->onNewLogAdded.Remove(eng::HandlerKey::Of(1, this));
}

// --- template -----------------------------------------------------------------------------------

namespace {

using namespace PanelLayout;
namespace S = GuiStyle;

constexpr float kWindowWidth = 1200;
constexpr float kWindowHeight = 960;
constexpr float kListWidth = kWindowWidth - 2 * S::kWindowInset;
constexpr float kListHeight = kWindowHeight - 160;
constexpr float kRowHeight = 100;
constexpr float kLogFontSize = 20;

/// A row: the message over the width but the size button at the right end.
eng::GameObject* BuildRow(eng::Transform* parent) {
  eng::RectTransform* row = Box(parent, "LogEntry", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, kRowHeight});
  auto* element = row->gameObject()->AddComponent<eng::LayoutElement>();
  element->minHeight = kRowHeight;
  auto* item = row->gameObject()->AddComponent<LogsEntryGUIItem>();
  eng::RectTransform* back = Stretch(row, "Back", {4, 3});
  Fill(back->gameObject(), S::kInset)->raycastTarget = false;
  eng::RectTransform* textBox = Box(row, "TextBox", {0, 0}, {1, 1}, {0, .5f}, {12, 0}, {-150, -8});
  eng::Text* text = Label(textBox, "logText", kLogFontSize, S::kBodyText, eng::TextAnchor::UpperLeft, {0, 0});
  text->supportRichText = false;
  item->logText = text;
  ButtonParts size = LabelledButton(row, "SizeButton", S::kNeutral, {-10, -10}, {120, 60}, {1, 1}, S::kCaptionFontSize);
  static_cast<eng::RectTransform*>(size.gameObject()->transform())->SetPivot({1, 1});
  size.label->SetText("Size");
  size.button->onClick.AddPersistentListener(item, "OnSizeButtonClick", &LogsEntryGUIItem::OnSizeButtonClick);
  return row->gameObject();
}

}  // namespace

void RegisterLogsPanelTemplate(eng::World& world) {
  RegisterPanelTemplate<LogsPanel>(world, [&world] {
    auto* panel = PanelRoot<LogsPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), {kWindowWidth, kWindowHeight}, S::kBar);
    eng::RectTransform* header = Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -20}, {-2 * S::kWindowInset, 80});
    Label(header, "Title", S::kBodyFontSize, S::kHeaderText)->SetText("Logs");
    // A masked view over a column stacked by the panel itself (no layout group).
    eng::RectTransform* view = Box(window, "LogsView", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 40}, {kListWidth, kListHeight});
    view->gameObject()->AddComponent<eng::RectMask>();
    S::Dress(*view->gameObject()->AddComponent<eng::Image>(), S::Role::Box, S::kInset);
    eng::RectTransform* content = Box(view, "logsParent", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, kListHeight});
    auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->vertical = true;
    panel->logsParent = content->gameObject();
    // The row template sits outside the column; Show deactivates it.
    eng::RectTransform* templates = Box(window, "Templates", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {-2 * S::kWindowInset, 0});
    panel->logEntryTemplate = BuildRow(templates);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game

KV_COMPONENT(game::LogsPanel, "LogsPanel");
KV_COMPONENT(game::LogsEntryGUIItem, "LogsEntryGUIItem");
