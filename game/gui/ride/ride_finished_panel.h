#pragma once
// `RideFinishedPanel`: the result screen of the offline ride modes (time attack, drift, drift king,
// drift knockout) and of the tutorial ride. It shows the track, the league, the player's name and
// avatar, the car's name, level and a rendered picture of it, and in the tutorial the ride's best
// combo, drift points and time. Its only action, the close button or the back key, leaves the ride
// at once. Half a second after it shows, the game may ask for a store rating. It changes nothing in
// the account. Main thread only.
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
class RawImage;
class Text;
}  // namespace eng

namespace game {

class TextLocalizationWithParams;

class RideFinishedPanel : public BaseGUIPanel {
 public:
  RideFinishedPanel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }
  static constexpr float kRateUsDelay = 0.5f;
  /// Where the car's picture is taken, far from the track.
  static inline const eng::Vector3 kPlayerCarRendererPosition{-100, -100, 0};

  eng::Ref<eng::Text> trackNameText, leagueNameText;
  eng::Ref<eng::Text> playerNameText;
  eng::Ref<eng::RawImage> playerAvatarImage;
  eng::Ref<eng::Text> playerCarNameText;
  eng::Ref<TextLocalizationWithParams> playerCarLevelTextLocParam;
  eng::Ref<eng::Text> playerComboPointsText, playerDriftPointsText, playerTimeText, playerRatingPointsText;
  eng::Ref<eng::RawImage> playerCarRawImage;

  void Show() override;
  void OnDisable() override;
  void OnCloseButtonClick();
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }

  template <class V>
  static void Fields(V& v) {
    using P = RideFinishedPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("trackNameText", &P::trackNameText);
    v("leagueNameText", &P::leagueNameText);
    v("playerNameText", &P::playerNameText);
    v("playerAvatarImage", &P::playerAvatarImage);
    v("playerCarNameText", &P::playerCarNameText);
    v("playerCarLevelTextLocParam", &P::playerCarLevelTextLocParam);
    v("playerComboPointsText", &P::playerComboPointsText);
    v("playerDriftPointsText", &P::playerDriftPointsText);
    v("playerTimeText", &P::playerTimeText);
    v("playerRatingPointsText", &P::playerRatingPointsText);
    v("playerCarRawImage", &P::playerCarRawImage);
  }

 private:
  void UpdatePlayersInfoControls();
  eng::Ref<eng::GameObject> pictureHolder_;
};

}  // namespace game
