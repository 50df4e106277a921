#pragma once
// `PingController`: keeps the game-server connection busy and watches its latency. While connected it
// sends a TCP ping ("p") every period (2 s from the connection manager) and, once the socket client
// has initialised UDP, a UDP ping ("pu") every second. UDP pings lost in a row (their 1 s timeout)
// switch UDP use off after more than PINGS_COUNT_TO_SWITCH_UDP of them; UDP pings answered in a row
// (they travel over TCP while UDP is off) switch it on again after more than that many. Each switch is
// one IServerManager::SetUDPEnabled call, which tells the server.
//
//   PingController ping(serverManager);
//   ping.StartPing(2.0f, 1.0f);   // after a successful connect or reconnect
//   ping.StartUDPPing(1.0f);      // when the client reports a successful UDP initialisation
//   ping.StopPing();              // on a connection loss
//
// A ping carries the sender's local date and time in 100 ns ticks since 1 January of year 1; the
// server sends it back and the round trip is the local time at arrival minus it. The steps run on the
// main-thread scheduler (real time, so they go on while the game is paused).
#include <cstdint>
#include <memory>

#include "engine/core/clock.h"
#include "game/core/action_holder.h"
#include "game/online/protocol/protocol.h"
#include "game/online/requests/i_server_manager.h"

namespace game {

class PingController {
 public:
  /// A run of lost or answered UDP pings longer than this switches UDP.
  static constexpr int PINGS_COUNT_TO_SWITCH_UDP = 3;
  /// Period of the UDP ping, s (whatever period is passed).
  static constexpr float kUdpPingPeriod = 1.0f;
  /// Delay of the first TCP and UDP ping after they start, s.
  static constexpr float kFirstPingDelay = 0.1f;

  /// `clock`: the wall clock the ping times are read from (the system clock when none).
  explicit PingController(IServerManager& serverManager, std::shared_ptr<const eng::UtcClock> clock = nullptr);
  ~PingController();
  PingController(const PingController&) = delete;
  PingController& operator=(const PingController&) = delete;

  /// Starts the TCP ping every `pingPeriodSeconds` (first after 0.1 s; an earlier TCP ping step is
  /// replaced) and then StartUDPPing. `udpPingPeriodSeconds` is not used.
  void StartPing(float pingPeriodSeconds, float udpPingPeriodSeconds);
  /// Starts the UDP ping (first after 0.1 s, then every 1 s) when the client initialised UDP and the
  /// UDP ping is not running yet. The period is not used.
  void StartUDPPing(float udpPingPeriodSeconds);
  /// Stops both pings and their answer subscriptions; the counters keep their values.
  void StopPing();

  /// The TCP period given to the last StartPing, s.
  float pingPeriodSeconds() const { return pingPeriodSeconds_; }
  /// The last TCP round trip, s.
  float lastPingSec() const { return lastPingSec_; }
  /// Real time since start-up when that answer arrived, s.
  float lastPingReceivedTime() const { return lastPingReceivedTime_; }
  /// The last UDP round trip, s.
  float lastUDPPingSec() const { return lastUDPPingSec_; }
  /// Real time since start-up when that answer arrived, s.
  float lastUDPPingReceivedTime() const { return lastUDPPingReceivedTime_; }
  bool udpPingInitialized() const { return udpPingInitialized_; }
  int udpPingContinuousFailCounter() const { return udpPingContinuousFailCounter_; }
  int udpPingContinuousSuccessCounter() const { return udpPingContinuousSuccessCounter_; }

  /// Local date and time in 100 ns ticks since 1 January of year 1, from a UTC time in ms.
  static std::int64_t LocalTicks(long long utcMs);

 private:
  void SendTcpPing();
  void SendUdpPing();
  void OnPingResponse(std::shared_ptr<Protocol::PingProxy> ping);
  void OnUdpPingResponse(std::shared_ptr<Protocol::PingProxy> ping);
  void OnUdpPingFail();
  void CheckUdpSwitch();
  /// Seconds from a ping's `t` to now.
  float SecondsSince(std::int64_t ticks) const;

  IServerManager& m_serverManager;
  std::shared_ptr<const eng::UtcClock> clock_;
  float pingPeriodSeconds_ = 0.0f;
  float lastPingSec_ = 0.0f;
  float lastPingReceivedTime_ = 0.0f;
  float lastUDPPingSec_ = 0.0f;
  float lastUDPPingReceivedTime_ = 0.0f;
  bool udpPingInitialized_ = false;
  int udpPingContinuousFailCounter_ = 0;
  int udpPingContinuousSuccessCounter_ = 0;
  std::shared_ptr<ActionHolder> tcpPingStep_;
  std::shared_ptr<ActionHolder> udpPingStep_;
};

}  // namespace game
