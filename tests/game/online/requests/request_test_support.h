#pragma once
// Shared set-up of the request-channel tests: a world on a manual real clock with the main-thread
// scheduler, a protocol whose send hook records every request, and recording callbacks with identity.
#include <gtest/gtest.h>

#include "engine/core/services.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/typed_object.h"
#include "game/core/time_helper.h"
#include "game/online/protocol/protocol.h"

namespace game::test {

/// One request as the send hook saw it.
struct SentRequest {
  std::string command;
  eng::net::TypedObject params;
  bool useUDP = false;
};

/// Callbacks that append their name to one list when called.
class CallLog {
 public:
  template <class P>
  eng::Callback<std::shared_ptr<P>> Response(const std::string& name) {
    return {eng::HandlerKey::Of(name), [this, name](std::shared_ptr<P>) { names.push_back(name); }};
  }
  eng::Callback<> Fail(const std::string& name) {
    return {eng::HandlerKey::Of(name), [this, name] { names.push_back(name); }};
  }
  std::vector<std::string> names;
};

/// The scheduler on a world with a manual real clock; cases move real time with AdvanceTo.
class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    eng::Services::ResetAll();
    TimeHelper::Spawn();
  }
  ~SchedulerTest() override { eng::Services::ResetAll(); }

  static double now() { return eng::Time::realtimeSinceStartupAsDouble(); }
  /// Runs frames of `step` real seconds until real time reaches `seconds`; `afterFrame` runs after
  /// each frame.
  template <class F>
  void AdvanceTo(double seconds, F&& afterFrame, double step = 0.01) {
    while (now() < seconds - 1e-9) {
      const double delta = std::min(step, seconds - now());
      world.StepFrame(static_cast<float>(delta), static_cast<float>(delta));
      afterFrame();
    }
  }
  void AdvanceTo(double seconds) {
    AdvanceTo(seconds, [] {});
  }

  eng::World world;
};

/// A protocol whose send hook records every request.
class ProtocolTest : public SchedulerTest {
 protected:
  ProtocolTest() {
    protocol.onRequestSend = {eng::HandlerKey::Of("recording-send-hook"),
                              [this](const std::string& command, const eng::net::TypedObject& params, bool useUDP) {
                                sent.push_back({command, params, useUDP});
                              }};
  }

  /// Delivers `payload`'s typed object as the answer `command`.
  void Answer(const std::string& command, const Protocol::BaseProxy& payload) {
    protocol.HandleExtResponse(command, *payload.toServerObject());
  }
  int SentCount(const std::string& command) const {
    int n = 0;
    for (const auto& s : sent) n += s.command == command ? 1 : 0;
    return n;
  }

  Protocol protocol;
  std::vector<SentRequest> sent;
};

}  // namespace game::test
