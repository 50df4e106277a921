#pragma once
// `SelectLeaguePanel`: every league of the dictionary as a vertical grid of `LeagueGUIItem` cards
// (rebuilt on every Show), scrolled to the player's league (a third of the way per band of three
// leagues). Only the player's own league card can be tapped; it and the play button queue the
// player for a league battle through the game director, which shows the queue screen. A card shows
// the league's season rewards and the player's rating towards the next league: the rating clamped
// to the two thresholds, the fill in proportion (full when the two thresholds are equal). Cards
// below the player's league show the done icon, above it the lock icon and the unlock requirement.
// `SelectLeagueContentScaler` packs the grid tighter and scales it to 0.8 on screens narrower than
// 3:2. The back key and back button return to the garage home. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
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
class ImageColorSetterFromList;
class ImageSetterFromList;
class TextLocalizationWithParams;
struct LeagueMeta;

class LeagueGUIItem : public eng::Component {
 public:
  static constexpr const char* kRatingFormat = "{0}<color=#FFBF27FF>/{1}</color>";

  eng::Ref<eng::Text> leagueTypeNameValueText;
  eng::Ref<eng::Text> leagueNameValueText;
  eng::Ref<eng::Text> currentRatingValueText;
  eng::Ref<eng::Text> prizeCoinsValueText, prizeGemsValueText;
  eng::Ref<eng::RawImage> prizeChestIconImage;
  eng::Ref<eng::Text> enterPrizeCoinsValueText, enterPrizeGemsValueText;
  eng::Ref<eng::RectTransform> progressBarImageRect;
  eng::Ref<eng::GameObject> mainProgressPanelGO;
  eng::Ref<eng::GameObject> leagueNotAvailableGO;
  eng::Ref<eng::GameObject> leagueLockedPanelGO, leagueLockedIconlGO, leagueDoneIconlGO;
  eng::Ref<TextLocalizationWithParams> leagueUnlockRequirementTextLocParams;
  std::vector<eng::Ref<ImageSetterFromList>> spriteSetters;
  eng::Ref<ImageColorSetterFromList> spriteColorSetter;
  eng::Ref<eng::Button> leagueButton;
  const LeagueMeta* league = nullptr;
  std::optional<float> pregressBarMaxWidth;
  std::function<void(const LeagueMeta*)> clickCallback;

  void OnEnable() override;
  void SetupScript(const LeagueMeta* league, std::function<void(const LeagueMeta*)> callback);
  void OnLeagueButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("leagueTypeNameValueText", &LeagueGUIItem::leagueTypeNameValueText);
    v("leagueNameValueText", &LeagueGUIItem::leagueNameValueText);
    v("currentRatingValueText", &LeagueGUIItem::currentRatingValueText);
    v("prizeCoinsValueText", &LeagueGUIItem::prizeCoinsValueText);
    v("prizeGemsValueText", &LeagueGUIItem::prizeGemsValueText);
    v("prizeChestIconImage", &LeagueGUIItem::prizeChestIconImage);
    v("enterPrizeCoinsValueText", &LeagueGUIItem::enterPrizeCoinsValueText);
    v("enterPrizeGemsValueText", &LeagueGUIItem::enterPrizeGemsValueText);
    v("progressBarImageRect", &LeagueGUIItem::progressBarImageRect);
    v("mainProgressPanelGO", &LeagueGUIItem::mainProgressPanelGO);
    v("leagueNotAvailableGO", &LeagueGUIItem::leagueNotAvailableGO);
    v("leagueLockedPanelGO", &LeagueGUIItem::leagueLockedPanelGO);
    v("leagueLockedIconlGO", &LeagueGUIItem::leagueLockedIconlGO);
    v("leagueDoneIconlGO", &LeagueGUIItem::leagueDoneIconlGO);
    v("leagueUnlockRequirementTextLocParams", &LeagueGUIItem::leagueUnlockRequirementTextLocParams);
    v("spriteColorSetter", &LeagueGUIItem::spriteColorSetter);
    v("leagueButton", &LeagueGUIItem::leagueButton);
    v("m_gdManager", &LeagueGUIItem::m_gdManager);
    v("m_dbManager", &LeagueGUIItem::m_dbManager);
  }

 private:
  void FillRewards();
  void FillProgress(int cur, int id);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

/// Fits the league grid to screens narrower than 3:2.
class SelectLeagueContentScaler : public eng::Component {
 public:
  static constexpr float kNarrowRatio = 1.5f;
  eng::Ref<eng::GridLayoutGroup> gridLayoutGroup;
  void OnEnable() override;

  template <class V>
  static void Fields(V& v) {
    v("gridLayoutGroup", &SelectLeagueContentScaler::gridLayoutGroup);
  }
};

class SelectLeaguePanel : public BaseGUIPanel {
 public:
  SelectLeaguePanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> leaguesParent;
  eng::Ref<eng::ScrollRect> scrollView;
  eng::Ref<eng::GameObject> leagueTemplate;

  void Show() override;
  void Update() override;
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }
  void SetupLeagues();
  /// The vertical scrollbar's value for the league: 1 - ((id - 1) / 3) / 3, clamped to 0..1.
  static float SliderValueForLeague(int leagueId);
  void SetSliderForLeague(int leagueId);
  void OnLeagueClick(const LeagueMeta* league);
  void TryStartLeagueBattle(int leagueId);

  void OnSelectLeague1ButtonClick();
  void OnSelectLeague2ButtonClick();
  void OnSelectLeague3ButtonClick();
  void OnSelectLeague4ButtonClick();
  void OnPlayButtonClick();
  void OnBackButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leaguesParent", &SelectLeaguePanel::leaguesParent);
    v("scrollView", &SelectLeaguePanel::scrollView);
    v("leagueTemplate", &SelectLeaguePanel::leagueTemplate);
    v("m_gdManager", &SelectLeaguePanel::m_gdManager);
    v("m_dbManager", &SelectLeaguePanel::m_dbManager);
    v("m_guiManager", &SelectLeaguePanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void SpawnLeague(const LeagueMeta& league);

  /// The league the grid scrolls to once its new cards are laid out (the frame after they are made).
  std::optional<int> scrollToLeague_;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
