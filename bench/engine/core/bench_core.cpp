// The frame loop's own cost: an idle frame of a world full of components that override no
// per-frame call (the common case: data holders, listeners, layout records).
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

class Idle : public eng::Component {
 public:
  int value = 0;
};

class Ticking : public eng::Component {
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

void BM_IdleFrame(benchmark::State& state) {
  eng::World world;
  const int count = int(state.range(0));
  for (int i = 0; i < count / 4; ++i) {
    auto* go = world.CreateGameObject("holder");
    for (int k = 0; k < 3; ++k) go->AddComponent<Idle>();  // plus its transform: four per object
  }
  world.StepFrame(1.0f / 60, 1.0f / 60);  // the Starts
  for (auto _ : state) world.StepFrame(1.0f / 60, 1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IdleFrame)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithSomeUpdates(benchmark::State& state) {
  eng::World world;
  const int count = int(state.range(0));
  for (int i = 0; i < count / 4; ++i) {
    auto* go = world.CreateGameObject("holder");
    go->AddComponent<Idle>();
    go->AddComponent<Idle>();
    if (i % 10 == 0) go->AddComponent<Ticking>();
    else go->AddComponent<Idle>();
  }
  world.StepFrame(1.0f / 60, 1.0f / 60);
  for (auto _ : state) world.StepFrame(1.0f / 60, 1.0f / 60);
}
BENCHMARK(BM_FrameWithSomeUpdates)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
