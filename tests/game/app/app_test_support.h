#pragma once
// Shared set-up of the app state tests: preference stores, a fresh world with the scheduler and
// the game's start-up templates, small scenes of the test's own (the garage, tracks, the shared
// ride scene) that record their loads, and a small dictionary.
#include <memory>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/web/asset_bundle.h"

namespace game::test {

struct LogCapture {
  LogCapture();
  ~LogCapture();
  bool Has(eng::LogType type, const std::string& message) const;
  bool HasPrefix(eng::LogType type, const std::string& prefix) const;
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

class AppTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Loads the start scene; the machine spawns and starts on the next frames.
  void StartGame();
  void Step(int frames = 1);
  /// Selects the next ride's track: on the game director once the start scene has made it, else
  /// in the preferences it reads.
  void SelectTrack(int trackId);
  /// Steps until `done` or `maxFrames`; true when done.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
  /// A bundle named `name`, in memory (not downloaded), holding one text asset of that name.
  static std::shared_ptr<eng::AssetBundle> MemoryBundle(const std::string& name);

  std::unique_ptr<eng::World> world;
  /// Names of the scenes loaded, in order.
  std::vector<std::string> loads;
};

}  // namespace game::test
