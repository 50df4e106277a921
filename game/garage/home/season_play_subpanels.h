#pragma once
// Two boxes of the garage home beside its play button:
//   `SeasonSubpanel`   the season's number and the time it has left ("season_time_left_days" with
//                      the whole days above one day, else "season_time_left_hours" with h:mm:ss or
//                      m:ss), refreshed every 10th frame, in its own colour while matchmaking is
//                      open and red once it has closed before the season's end; a tap opens the
//                      leagues.
//   `ButtonPlaySubpanel` the player's league type and rating (taken when enabled) and the play
//                      button, interactable exactly while matchmaking is open (looked at every 13th
//                      frame).
// Main thread only.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"

namespace game {

class DB;
class GDManager;
class GUIManager;
class TextLocalization;
class TextLocalizationWithParams;

class SeasonSubpanel : public eng::Component {
 public:
  static constexpr int kRefreshFrames = 10;
  eng::Ref<eng::Text> seasonNumText;
  eng::Ref<TextLocalizationWithParams> seasenTimeLeftText;

  void OnEnable() override;
  void Update() override;
  /// Shows the season's number and time left now.
  void UpdateTexts();
  void OnMainButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("seasonNumText", &SeasonSubpanel::seasonNumText);
    v("seasenTimeLeftText", &SeasonSubpanel::seasenTimeLeftText);
    v("m_gdManager", &SeasonSubpanel::m_gdManager);
    v("m_dbManager", &SeasonSubpanel::m_dbManager);
    v("m_guiManager", &SeasonSubpanel::m_guiManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
  std::optional<eng::Color> initialColor_;
};

class ButtonPlaySubpanel : public eng::Component {
 public:
  static constexpr int kRefreshFrames = 13;
  eng::Ref<TextLocalization> leagueTypeName;
  eng::Ref<eng::Text> ratingValue;
  eng::Ref<eng::Button> playButton;

  void OnEnable() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("leagueTypeName", &ButtonPlaySubpanel::leagueTypeName);
    v("ratingValue", &ButtonPlaySubpanel::ratingValue);
    v("playButton", &ButtonPlaySubpanel::playButton);
    v("m_gdManager", &ButtonPlaySubpanel::m_gdManager);
    v("m_dbManager", &ButtonPlaySubpanel::m_dbManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

}  // namespace game
