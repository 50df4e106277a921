#pragma once
// The opponents' names over their cars in online free roam.
//
// `RidePlayerNamesPanel` keeps one `PlayerNameScript` label per opponent, made from its hidden label
// template on first need and removed once that player's car has left the ride. Every frame each
// opponent's label follows his car: shown while the car is nearer than `maxDistanceToShowPlayerName`
// to the player's car, placed at the car's point `verticalShift` above its origin as the active
// ride camera sees it (at `hidePosition` when the car is behind the camera), and scaled from 1 at
// distance 0 down to `scaleOnMaxDistance` at the limit. The label's colour is the opponent colour of
// the player number. Distances are world units (m); positions are screen pixels. Main thread only.
#include <map>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/battle_payloads.h"

namespace eng {
class Text;
}

namespace game {

class PlayerNameScript : public eng::Component {
 public:
  eng::Ref<eng::Text> playerNameText;
  /// World distance from the player's car beyond which the name is hidden, m.
  float maxDistanceToShowPlayerName = 100;
  /// The label's scale at that distance.
  float scaleOnMaxDistance = 0.5f;
  /// Height of the name above the car's origin, m.
  float verticalShift = 1.9f;
  /// Screen position of a label whose car is behind the camera, px.
  eng::Vector3 hidePosition{-500, -500, 0};
  /// The label's current scale.
  float textScale = 1;
  /// The last projected point (screen px, depth in z).
  eng::Vector3 targetScreenPos;

  /// The player's name in his opponent colour.
  void SetupScript(const ProtocolPayloads::PlayerInfoProxy& info);
  /// Follows the car at `position`, `distance` m from the player's car.
  void UpdatePosition(const eng::Vector3& position, float distance);

  template <class V>
  static void Fields(V& v) {
    using P = PlayerNameScript;
    v("playerNameText", &P::playerNameText);
    v("maxDistanceToShowPlayerName", &P::maxDistanceToShowPlayerName);
    v("scaleOnMaxDistance", &P::scaleOnMaxDistance);
    v("verticalShift", &P::verticalShift);
    v("hidePosition", &P::hidePosition);
  }
};

class RidePlayerNamesPanel : public BaseGUIPanel {
 public:
  RidePlayerNamesPanel() { selectDefaultOnShow = false; }

  /// The label template (a hidden child carrying a PlayerNameScript).
  eng::Ref<PlayerNameScript> playerNamePref;
  /// The labels by player number.
  std::map<int, eng::Ref<PlayerNameScript>> playerNameScripts;

  void Show() override;
  void Update() override;
  /// The label of that player number, made when missing; null without a template.
  PlayerNameScript* GetPlayerNameScript(const ProtocolPayloads::PlayerInfoProxy& info);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("playerNamePref", &RidePlayerNamesPanel::playerNamePref);
  }

 private:
  PlayerNameScript* CreatePlayerNameGO(const ProtocolPayloads::PlayerInfoProxy& info);
  void RemoveLabelsOfGoneCars();
};

}  // namespace game
