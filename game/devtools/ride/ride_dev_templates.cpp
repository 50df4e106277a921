// The templates of the ride cheats and replay panels, and their names among the ride's screens.
#include "engine/core/game_object.h"
#include "game/content/db.h"
#include "game/gui/framework/gui_manager.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/core/panel_names.h"
#include "game/devtools/dev_layout.h"
#include "game/devtools/ride/replay_panel.h"
#include "game/devtools/ride/ride_cheats_panel.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/panel_templates_impl.h"
#include "game/gui/ride/gui_ride_screens.h"

namespace game {
namespace {

namespace S = GuiStyle;
using PanelLayout::ButtonParts;

KV_PANEL_NAMES(kHudCheatsScreens, "RideTopPanel.OnCheatsButtonClick", "RideCheatsPanel");

constexpr eng::Vector2 kButton{360, 76};

template <class T>
ButtonParts Bind(T* panel, ButtonParts b, const char* handler, void (T::*method)()) {
  b.button->onClick.AddPersistentListener(panel, handler, method);
  return b;
}

eng::GameObject* BuildCheats(eng::World& world) {
  using C = RideCheatsPanel;
  auto* panel = PanelLayout::PanelRoot<C>(world, S::kDim);
  eng::RectTransform* w = DevLayout::Window(panel->transform(), {1200, 640}, "Ride cheats");
  struct Row {
    const char* name;
    const char* label;
    const char* handler;
    void (C::*method)();
  };
  const Row rows[] = {
      {"RespawnButton", "Respawn", "OnRespawnButtonClick", &C::OnRespawnButtonClick},
      {"ResetSpawnButton", "Reset spawn", "OnResetspawnButtonClick", &C::OnResetspawnButtonClick},
      {"finishSingleButtonGO", "Finish", "OnCheatFinishButtonClick", &C::OnCheatFinishButtonClick},
      {"SAModeButton", "Digital", "OnSAModeButtonClick", &C::OnSAModeButtonClick},
      {"DrivingTuningButton", "Driving tuning", "OnShowDrivingTuningPanelButtonClick",
       &C::OnShowDrivingTuningPanelButtonClick},
      {"SATuningButton", "Steering tuning", "OnShowSATuningPanelButtonClick", &C::OnShowSATuningPanelButtonClick},
      {"ReplayButton", "Replay", "OnShowReplayPanelButtonClick", &C::OnShowReplayPanelButtonClick},
      {"winMultButtonGO", "Win", "OnWinMultButtonClick", &C::OnWinMultButtonClick},
      {"loseMultButtonGO", "Lose", "OnLoseMultButtonClick", &C::OnLoseMultButtonClick},
  };
  for (int i = 0; i < int(std::size(rows)); ++i) {
    const eng::Vector2 at{40 + float(i % 3) * (kButton.x + 20), 110 + float(i / 3) * (kButton.y + 20)};
    ButtonParts b = Bind(panel, DevLayout::Button(w, rows[i].name, rows[i].label, at, kButton, S::kNeutral),
                         rows[i].handler, rows[i].method);
    const std::string name = rows[i].name;
    if (name == "finishSingleButtonGO") panel->finishSingleButtonGO = b.gameObject();
    if (name == "winMultButtonGO") panel->winMultButtonGO = b.gameObject();
    if (name == "loseMultButtonGO") panel->loseMultButtonGO = b.gameObject();
    if (name == "SAModeButton") panel->saModeButtonText = b.label;
  }
  ButtonParts close = PanelLayout::LabelledButton(w, "CloseButton", S::kCancel, {0, 30}, {280, 80});
  close.label->SetText("Close");
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &C::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildReplay(eng::World& world) {
  using R = ReplayPanel;
  // No dimmer: the replayed car is watched through the panel's surroundings.
  auto* panel = PanelLayout::PanelRoot<R>(world, eng::Color(0, 0, 0, 0));
  auto* root = static_cast<eng::RectTransform*>(panel->transform());
  eng::RectTransform* w = PanelLayout::Box(root, "Window", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 30}, {1300, 260});
  S::Dress(*w->gameObject()->AddComponent<eng::Image>(), S::Role::Window, S::kBar);
  PanelLayout::Label(PanelLayout::Box(w, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {-80, 60}), "Title",
                     S::kSmallFontSize, S::kHeaderText)
      ->SetText("Replay");
  struct Row {
    const char* name;
    const char* label;
    const char* handler;
    void (R::*method)();
  };
  const Row rows[] = {
      {"PrevFrameButton", "< Frame", "OnPrevFrameButtonClick", &R::OnPrevFrameButtonClick},
      {"PlayButton", "Play", "OnPlayButtonClick", &R::OnPlayButtonClick},
      {"NextFrameButton", "Frame >", "OnNextFrameButtonClick", &R::OnNextFrameButtonClick},
      {"StopButton", "Stop", "OnStopButtonClick", &R::OnStopButtonClick},
      {"CloseButton", "Close", "OnCloseButtonClick", &R::OnCloseButtonClick},
  };
  for (int i = 0; i < int(std::size(rows)); ++i) {
    ButtonParts b = Bind(panel, DevLayout::Button(w, rows[i].name, rows[i].label, {40 + float(i) * 248, 80}, {228, 70},
                                                  i == 4 ? S::kCancel : S::kNeutral),
                         rows[i].handler, rows[i].method);
    if (i == 1) panel->playButtonText = b.label;
  }
  // The frame slider.
  eng::RectTransform* track = PanelLayout::Box(w, "FrameSlider", {0, 0}, {1, 0}, {.5f, 0}, {0, 40}, {-100, 30});
  PanelLayout::Fill(track->gameObject(), S::kNeutral);
  eng::RectTransform* fill = PanelLayout::Box(track, "Fill", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {0, 0});
  PanelLayout::Fill(fill->gameObject(), S::kHudAccent)->raycastTarget = false;
  eng::RectTransform* area = PanelLayout::Stretch(track, "HandleArea", {14, 0});
  eng::RectTransform* handle = PanelLayout::Box(area, "Handle", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {28, 16});
  S::Dress(*handle->gameObject()->AddComponent<eng::Image>(), S::Role::Handle, S::kHeaderText);
  auto* slider = track->gameObject()->AddComponent<eng::Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->onValueChanged.AddPersistentListener(panel, "OnSliderValuseChange", &R::OnSliderValuseChange);
  // The player of the replay lives with its controls.
  eng::GameObject* player = eng::GameObject::Create("ReplayManager");
  player->transform()->SetParent(panel->transform(), false);
  panel->replayManager = player->AddComponent<ReplayManager>();
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterRideDevPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<RideCheatsPanel>(world, [&world] { return BuildCheats(world); });
  RegisterPanelTemplate<ReplayPanel>(world, [&world] { return BuildReplay(world); });
  GuiRideScreens::instance().Add<RideCheatsPanel>();
  GuiRideScreens::instance().Add<ReplayPanel>();
}

}  // namespace game
