#pragma once
// `SelectTrackPanel`: a horizontal carousel of the enabled track configurations of the last
// selected ride mode, one `TrackConfigItemGUI` cell each (sorted by guiSort), the cell nearest the
// screen's centre selected (looked for on every 15th frame while no glide runs), a glide of the row
// to a chosen cell (an exponential approach, 3 per second, that stops below a change of 0.0001), and
// a go button that starts a training ride on the selected track. A drag or scroll on the row
// (`TrackConfigScrollDetector`, on the scroll view's object) stops the glide. Built on every enable,
// emptied on disable; each cell's picture comes from the image server (the dictionary's
// imagesBaseURL and the track's backTexturePath). Nothing in the game opens it. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/event_data.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
struct TrackMeta;

/// Tells the carousel that the player scrolls or drags its row.
class TrackConfigScrollDetector : public eng::Component, public eng::IScrollHandler, public eng::IDragHandler {
 public:
  std::function<void()> onScrollAndDrag;
  void SetScrollAndDragAction(std::function<void()> action) { onScrollAndDrag = std::move(action); }
  void OnScroll(eng::PointerEventData&) override {
    if (onScrollAndDrag) onScrollAndDrag();
  }
  void OnDrag(eng::PointerEventData&) override {
    if (onScrollAndDrag) onScrollAndDrag();
  }
  void OnDestroy() override { onScrollAndDrag = nullptr; }
};

/// One track configuration of the carousel.
class TrackConfigItemGUI : public eng::Component {
 public:
  using TrackCallback = std::function<void(const TrackMeta*)>;
  /// Scale of the selected cell.
  static constexpr float kSelectedScale = 1.1f;

  eng::Ref<eng::Text> trackNameText;
  eng::Ref<eng::Text> configNameText;
  eng::Ref<eng::RawImage> backImage;
  eng::Ref<eng::GameObject> rewardsInfoPanelGO;
  eng::Ref<eng::GameObject> buyPanelGO;
  eng::Ref<eng::GameObject> unlockPanelGO;
  eng::Ref<eng::Text> goldCupRequirementText, silverCupRequirementText, bronzeCupRequirementText;

  const TrackMeta* trackConfig() const { return trackConfig_; }
  bool selected() const { return selected_; }
  eng::RectTransform* rectTransform() const { return rectTransform_.get(); }

  void OnEnable() override;
  void SetTrackConfigInfo(const TrackMeta* track, TrackCallback onSelect, TrackCallback onBuyOrUnlock);
  void SetSelected(bool selected);
  /// Refreshes the lock buttons.
  void UpdateInfo();
  void OnSelectButtonClick();
  void OnBuyOrUnlockButtonClick();
  void SetUnlockPanelVisible(bool visible);
  void SetBuyPanelVisible(bool visible);

  template <class V>
  static void Fields(V& v) {
    v("trackNameText", &TrackConfigItemGUI::trackNameText);
    v("configNameText", &TrackConfigItemGUI::configNameText);
    v("backImage", &TrackConfigItemGUI::backImage);
    v("rewardsInfoPanelGO", &TrackConfigItemGUI::rewardsInfoPanelGO);
    v("buyPanelGO", &TrackConfigItemGUI::buyPanelGO);
    v("unlockPanelGO", &TrackConfigItemGUI::unlockPanelGO);
    v("goldCupRequirementText", &TrackConfigItemGUI::goldCupRequirementText);
    v("silverCupRequirementText", &TrackConfigItemGUI::silverCupRequirementText);
    v("bronzeCupRequirementText", &TrackConfigItemGUI::bronzeCupRequirementText);
    v("m_dbManager", &TrackConfigItemGUI::m_dbManager);
    v("m_gdManager", &TrackConfigItemGUI::m_gdManager);
    v("m_guiManager", &TrackConfigItemGUI::m_guiManager);
  }

 private:
  void FillRewards();

  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  const TrackMeta* trackConfig_ = nullptr;
  bool selected_ = false;
  eng::Ref<eng::RectTransform> rectTransform_;
  TrackCallback onSelectTrackConfig_, onBuyOrUnlockTrackConfig_;
};

class SelectTrackPanel : public BaseGUIPanel {
 public:
  /// The centre search runs on frames whose number is a multiple of this.
  static constexpr int kCentreCheckFrames = 15;
  /// Glide speed, 1/s, and the change below which it stops.
  static constexpr float kGlideSpeed = 3.0f;
  static constexpr float kGlideStopDelta = 0.0001f;

  eng::Ref<eng::GameObject> trackConfigItem;
  eng::Ref<eng::GameObject> trackConfigItemsParent;
  eng::Ref<eng::ScrollRect> scrollRect;
  std::vector<eng::Ref<eng::GameObject>> configItemInstances;
  std::vector<eng::Ref<TrackConfigItemGUI>> configItemScriptInstances;
  const TrackMeta* selectedTrackConfig = nullptr;
  std::optional<float> targetNormalizedScrollPos;
  eng::Ref<TrackConfigScrollDetector> scrollDetector;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void SetSelectedConfig(const TrackMeta* track, bool move);
  void OnGoButtonClick();
  void OnBackButtonClick();
  void UpdateConfigs();
  /// The centre snap of one frame (only on every 15th frame and while no glide runs).
  void UpdateSelectedConfigIfNeeded();
  /// One frame of the glide.
  void ProcessScrollPos(float deltaTime);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("trackConfigItem", &SelectTrackPanel::trackConfigItem);
    v("trackConfigItemsParent", &SelectTrackPanel::trackConfigItemsParent);
    v("scrollRect", &SelectTrackPanel::scrollRect);
    v("m_gdManager", &SelectTrackPanel::m_gdManager);
    v("m_db", &SelectTrackPanel::m_db);
    v("m_guiManager", &SelectTrackPanel::m_guiManager);
  }

 private:
  void OnSelectTrackConfig(const TrackMeta* track);
  void OnBuyOrUnlockTrackConfig(const TrackMeta* track);
  void RideOrBuyTrackConfig(const TrackMeta* track, bool rideIfPossible);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_db;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
