#pragma once
// The start scene's component that brings up the state machine: on its first frame it names the
// first state, spawns the machine from its template unless one exists, and destroys its own
// object. Raises "States Template in StatesStarter not setted" and
// "startStateType in StatesStarter not setted" when misconfigured.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/game_object.h"

namespace eng {
class GameObject;
}

namespace game {

class StatesStarter : public eng::Component {
 public:
  /// The States object template (a registered template's root).
  eng::Ref<eng::GameObject> m_statesTemplate;
  /// Class name of the first state ("StartState").
  std::string m_startStateType;

  const std::string& startStateType() const { return m_startStateType; }

  void Start() override;
};

}  // namespace game
