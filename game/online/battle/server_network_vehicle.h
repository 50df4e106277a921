#pragma once
// `ServerNetworkVehicle`: the car-state link of one car of a ride.
//
// Own car (`controlledByPlayer`): SendCarState samples the car into a CarStateData, queues it with its
// tick and, unless simulating, sends the oldest unacknowledged states ("a", at most
// MaxUpdatesInOneRequest; in the realtime mode only the newest MaxUpdatesInOneRequestRealtime are
// kept). The answer "b" acknowledges every tick up to its id. Every frame the dummy object follows the
// own car one sample behind.
//
// Remote car: SetNextInterpolationState slides the window (base, next) by one state; every physics
// step the car is put on the Hermite curve between them (rotation slerped, velocity, wheel rpm,
// steering angle and drift points lerped; the gear is not applied). Without a state the car stays
// at its spawn position.
//
// Both raise onInterpolationWindowShift with the pair the car now moves between (either may be none
// at the start).
//
// Queue of a car whose states are only simulated (no real send was ever asked, as for single-player
// cars and opponents): only the newest MaxQueuedSimulatedStates are kept, so it does not grow for
// the whole ride. Once a real send was asked, the queue is the battle's wire queue and only
// acknowledgements shorten it.
//
// Units: seconds of game time (eng::Time::time, the fixed-step time in physics steps), ticks of the
// battle, world metres. Neighbours the car's script and the ride own are hooks set by whoever builds
// the car: `protocol` (the request channel; none: nothing is sent), `driftPointsSource` (the ride's
// drift-point total of the local player) and `driftPointsSink` (the car script's current drift
// points of a remote car). Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/online/battle/car_state_data.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;

class ServerNetworkVehicle : public eng::Component {
 public:
  using StateRef = std::shared_ptr<const CarStateData>;

  static constexpr int MaxUpdatesInOneRequest = 10;
  static constexpr int MaxUpdatesInOneRequestRealtime = 2;
  /// Newest states kept queued by a car that never sends.
  static constexpr int MaxQueuedSimulatedStates = MaxUpdatesInOneRequest;
  static constexpr const char* DummyName = "CarDriftPointsDummy";

  /// (previous, next) of the window the car now moves in.
  eng::Event<StateRef, StateRef> onInterpolationWindowShift;

  /// The request channel; none in rides without a server.
  Protocol* protocol = nullptr;
  /// The ride's drift-point total of the local player, read at each sample; 0 when unset.
  std::function<int()> driftPointsSource;
  /// Receives a remote car's interpolated drift points each physics step.
  std::function<void(int)> driftPointsSink;

  /// Binds the component to its car: spawn position, two samples with 0 points and a new dummy.
  void SetupScript(BaseVehicle* car, bool controlledByPlayer, int playerNum, float tickDuration,
                   NetworkMode networkMode);
  /// Builds, queues and (unless simulating) sends the car's state of `tick`.
  void SendCarState(int tick, bool simulate);
  /// Gives a remote car its next state.
  void SetNextInterpolationState(const CarStateData& state);
  /// The answer "b": every queued state of a tick up to `id` is acknowledged.
  void OnStatesAcknowledged(std::shared_ptr<Protocol::IdProxy> ack);

  eng::Transform* vehicleTransform() const;
  eng::Vector3 vehicleVelocity() const { return m_vehicleVelocity; }
  int playerNum() const { return m_playerNum; }
  bool hasNetFail() const { return m_hasNetFail; }
  void SetHasNetFail(bool failed) { m_hasNetFail = failed; }
  int lastUpdateTickDeliveredToServer() const { return m_lastUpdateTickDeliveredToServer; }
  float tickDuration() const { return m_tickDuration; }
  bool controlledByPlayer() const { return m_controlledByPlayer; }
  NetworkMode networkMode() const { return m_networkMode; }
  /// The ticks queued, oldest first.
  std::deque<int> queuedTicks() const;
  StateRef baseInterpolationState() const { return m_base; }
  StateRef nextInterpolationState() const { return m_next; }

  /// The interpolated state between `a` and `b` at t (0..1) for a tick of `tickDuration` seconds:
  /// Hermite position (tangents from the velocities times the tick), slerped rotation, lerped velocity.
  static CarStateData Interpolate(const CarStateData& a, const CarStateData& b, float t, float tickDuration);
  /// The drift points between a and b at t (0..1), truncated toward zero.
  static int InterpolateDriftPoints(const CarStateData& a, const CarStateData& b, float t);

  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void TrySend();
  void Apply(const CarStateData& a, const CarStateData& b, float t);

  eng::Ref<eng::GameObject> m_dummy;
  eng::Vector3 m_vehicleVelocity;
  int m_playerNum = 0;
  bool m_hasNetFail = false;
  int m_lastUpdateTickDeliveredToServer = -1;
  float m_tickDuration = 0.2f;
  eng::Ref<BaseVehicle> m_ownerVehicle;
  bool m_controlledByPlayer = false;
  NetworkMode m_networkMode = NetworkMode::Default;
  eng::Ref<eng::Rigidbody> m_rigidbody;
  std::deque<std::shared_ptr<Protocol::CarStateProxy>> m_toSend;
  bool m_everSent = false;
  float m_latestSentStateTime = 0;
  CarStateData m_latestSentState;
  CarStateData m_prevSentState;
  StateRef m_base;
  StateRef m_next;
  float m_baseInterpolationStateStartTime = 0;
  eng::Vector3 m_spawnPosition;
};

}  // namespace game
