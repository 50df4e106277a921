#pragma once
// The garage screens' fixture: the screen test kit's world with the shipped dictionary, the game
// director (its own protocol, whose sends are recorded and whose answers the test delivers), the
// scheduler, the controllers knowing the garage canvas as their garage screens, and a player with
// four centre chest slots; `EnterGarage` loads a "Garage" scene whose main canvas is the garage canvas.
#include <memory>
#include <string>
#include <vector>

#include "game/garage/home/garage_canvas.h"
#include "game/online/protocol/protocol.h"
#include "gui_test_kit.h"

namespace game {
class GDManager;
class DB;
}  // namespace game

namespace game::test {

class GarageTest : public GuiTest {
 protected:
  void SetUp() override;

  /// A user state with the four centre slots (ids 10 to 13), the free and combo slots, and these chests.
  std::shared_ptr<Protocol::UserStateProxy> UserState(Protocol::ProxyList<Protocol::ChestProxy> chests = {}) const;
  /// Applies a user state as a login does.
  void Login(std::shared_ptr<Protocol::UserStateProxy> state);
  /// Loads the garage scene and steps `frames` frames.
  void EnterGarage(int frames = 2);
  /// Steps frames of `seconds` each (game and real time).
  void StepSeconds(float seconds, int frames = 1);
  /// Delivers an answer on the director's protocol.
  void Answer(const std::string& command, const Protocol::BaseProxy& payload);
  int SentCount(const std::string& command) const;

  GDManager* gd = nullptr;
  DB* db = nullptr;
  std::vector<std::string> sent;
};

}  // namespace game::test
