/*
 * Carries the state of one car in either direction. For the player's own car, SendCarState samples
 * it into a previous/latest pair and an outgoing queue, and Update moves the dummy between the two
 * samples. For other cars, SetNextInterpolationState feeds a base/next pair, and FixedUpdate
 * drives the car along it through Apply. Each path has its own start time, renewed when its pair
 * changes, and both blend through Interpolate. SetupScript has to run first, because sampling and
 * both update methods do nothing without the owner vehicle it binds.
 */
#include "game/online/battle/server_network_vehicle.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"

namespace game {

namespace {
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + t * (b - a); }
}  // namespace

void ServerNetworkVehicle::SetupScript(BaseVehicle* car, bool controlledByPlayer, int playerNum, float tickDuration,
                                       NetworkMode networkMode) {
  m_ownerVehicle = car;
  m_controlledByPlayer = controlledByPlayer;
  m_playerNum = playerNum;
  m_tickDuration = tickDuration;
  m_networkMode = networkMode;
  m_rigidbody = car ? car->rigidbody() : nullptr;
  m_lastUpdateTickDeliveredToServer = -1;
  // Without a car or a body no dummy is made, so vehicleTransform gives null, and SendCarState
  // returns early because it needs both.
  if (!car || !m_rigidbody) return;
  m_spawnPosition = car->transform()->position();
  // Both samples start from the same car state, so Update has filled endpoints before the first
  // SendCarState.
  m_prevSentState.InitStateFrom(*car, *m_rigidbody, 0);
  m_latestSentState.InitStateFrom(*car, *m_rigidbody, 0);
  eng::GameObject* dummy = eng::GameObject::Create(DummyName);
  dummy->transform()->SetPositionAndRotation(car->transform()->position(), car->transform()->rotation());
  m_dummy = dummy;
}

eng::Transform* ServerNetworkVehicle::vehicleTransform() const {
  return m_dummy ? m_dummy->transform() : nullptr;
}

void ServerNetworkVehicle::SendCarState(int tick, bool simulate) {
  BaseVehicle* car = m_ownerVehicle.get();
  if (!car || !m_rigidbody) return;
  const int points = driftPointsSource ? driftPointsSource() : 0;
  m_latestSentStateTime = eng::Time::time();
  // The latest sample has to move to the previous one before it is overwritten; in the reverse
  // order both ends of the window would be equal and the dummy would jump instead of glide.
  m_prevSentState.InitStateFrom(m_latestSentState);
  m_latestSentState.InitStateFrom(*car, *m_rigidbody, points);
  m_toSend.push_back(std::make_shared<Protocol::CarStateProxy>(tick, m_latestSentState.Serialize()));
  // Nothing clears this flag again, so the trimming below stops for good after the first real
  // send. Later simulated states then wait in the queue until a real send picks them up.
  if (!simulate) m_everSent = true;
  if (!m_everSent) {
    while (m_toSend.size() > std::size_t(MaxQueuedSimulatedStates)) m_toSend.pop_front();
  }
  // Handlers get their own copies, since the next call overwrites both members.
  onInterpolationWindowShift.Invoke(std::make_shared<const CarStateData>(m_prevSentState),
                                    std::make_shared<const CarStateData>(m_latestSentState));
  if (!simulate) TrySend();
}

void ServerNetworkVehicle::TrySend() {
  if (m_networkMode == NetworkMode::Realtime) {
    while (m_toSend.size() > std::size_t(MaxUpdatesInOneRequestRealtime)) m_toSend.pop_front();
  }
  if (m_toSend.empty() || !protocol) return;
  Protocol::ProxyList<Protocol::CarStateProxy> batch;
  for (const auto& s : m_toSend) {
    // With 13 states queued, the oldest 10 go out and 3 wait. Sending removes nothing, so
    // unacknowledged states are still there for the next call; OnStatesAcknowledged erases them.
    if (batch.size() == std::size_t(MaxUpdatesInOneRequest)) break;
    batch.push_back(s);
  }
  protocol->carStateUpdateRequest().Request(std::make_shared<const Protocol::CarStateArrayProxy>(std::move(batch)),
                                            {this, &ServerNetworkVehicle::OnStatesAcknowledged});
}

void ServerNetworkVehicle::OnStatesAcknowledged(std::shared_ptr<Protocol::IdProxy> ack) {
  if (!ack) return;
  const int id = ack->id;
  // The maximum keeps a late, lower id from moving the mark back. With ticks 5, 6 and 7 queued, id
  // 6 leaves only 7, and an id 5 arriving afterwards removes nothing.
  m_lastUpdateTickDeliveredToServer = std::max(m_lastUpdateTickDeliveredToServer, id);
  std::erase_if(m_toSend, [id](const auto& s) { return !s || s->t <= id; });
}

std::deque<int> ServerNetworkVehicle::queuedTicks() const {
  std::deque<int> ticks;
  for (const auto& s : m_toSend) ticks.push_back(s->t);
  return ticks;
}

void ServerNetworkVehicle::SetNextInterpolationState(const CarStateData& state) {
  m_baseInterpolationStateStartTime = eng::Time::time();
  auto fresh = std::make_shared<const CarStateData>(state);
  if (!m_base) {
    m_base = std::move(fresh);
  } else if (!m_next) {
    m_next = std::move(fresh);
  } else {
    // With A and B held, a new C makes the window B to C, so the next curve starts at the state
    // where the last one ended.
    m_base = std::move(m_next);
    m_next = std::move(fresh);
  }
  onInterpolationWindowShift.Invoke(m_base, m_next);
}

CarStateData ServerNetworkVehicle::Interpolate(const CarStateData& a, const CarStateData& b, float t,
                                               float tickDuration) {
  const float c = Clamp01(t);
  CarStateData out;
  // Starting from a means that fields not blended below keep the values of the earlier state.
  out.InitStateFrom(a);
  out.velocity = a.velocity + (b.velocity - a.velocity) * c;
  // The curve parameter runs from 0 to 1 over one tick, so velocities per second are scaled to
  // metres per tick: 20 m/s at 0.2 s gives a tangent of 4 m.
  out.position = Utils::HermiteLerp(a.position, b.position, a.velocity * tickDuration, b.velocity * tickDuration, t, 0);
  out.rotation = eng::Quaternion::Slerp(a.rotation, b.rotation, c);
  out.frontWheelsRpm = Lerp(a.frontWheelsRpm, b.frontWheelsRpm, c);
  out.rearWheelsRpm = Lerp(a.rearWheelsRpm, b.rearWheelsRpm, c);
  out.steerAngle = Lerp(a.steerAngle, b.steerAngle, c);
  out.driftPoints = InterpolateDriftPoints(a, b, c);
  return out;
}

int ServerNetworkVehicle::InterpolateDriftPoints(const CarStateData& a, const CarStateData& b, float t) {
  // From 100 to 105 at t = 0.5 this is 102.5, which the cast cuts to 102.
  const float v = float(a.driftPoints) + Clamp01(t) * (float(b.driftPoints) - float(a.driftPoints));
  return int(v);
}

void ServerNetworkVehicle::Update() {
  if (!m_controlledByPlayer || !m_ownerVehicle) return;
  // A sample 0.05 s old with a 0.2 s tick gives t = 0.25. A tick length of zero or less skips the
  // division and shows the latest sample.
  const float t = m_tickDuration > 0 ? Clamp01((eng::Time::time() - m_latestSentStateTime) / m_tickDuration) : 1.0f;
  const CarStateData s = Interpolate(m_prevSentState, m_latestSentState, t, m_tickDuration);
  m_vehicleVelocity = s.velocity;
  if (m_dummy) m_dummy->transform()->SetPositionAndRotation(s.position, s.rotation);
}

void ServerNetworkVehicle::FixedUpdate() {
  if (m_controlledByPlayer || !m_ownerVehicle) return;
  if (!m_base) {
    if (m_rigidbody) m_rigidbody->SetPosition(m_spawnPosition);
    return;
  }
  if (!m_next) {
    // With a single state both ends are the same and t = 0 takes the start of the curve, so the
    // car is held there until a second state arrives.
    Apply(*m_base, *m_base, 0);
    return;
  }
  // When the next state is late, t stays at 1 and the car waits at the end of the window rather
  // than running past it.
  const float t = m_tickDuration > 0
                      ? Clamp01((eng::Time::time() - m_baseInterpolationStateStartTime) / m_tickDuration)
                      : 1.0f;
  Apply(*m_base, *m_next, t);
}

// Callers check the owner vehicle first; it is dereferenced here without another test.
void ServerNetworkVehicle::Apply(const CarStateData& a, const CarStateData& b, float t) {
  BaseVehicle* car = m_ownerVehicle.get();
  const float c = Clamp01(t);
  const CarStateData s = Interpolate(a, b, c, m_tickDuration);
  if (m_rigidbody) {
    m_rigidbody->SetPosition(s.position);
    m_rigidbody->SetRotation(s.rotation);
    m_rigidbody->SetVelocity(s.velocity);
  } else {
    car->transform()->SetPositionAndRotation(s.position, s.rotation);
  }
  if (m_dummy) m_dummy->transform()->SetPositionAndRotation(s.position, s.rotation);
  m_vehicleVelocity = s.velocity;
  for (Wheel* w : car->frontWheels()) {
    if (w) w->SetForcedRpm(s.frontWheelsRpm);
  }
  for (Wheel* w : car->rearWheels()) {
    if (w) w->SetForcedRpm(s.rearWheelsRpm);
  }
  if (SteeringAssistant* assistant = car->steeringAssistant()) assistant->forcedSteerAngle = s.steerAngle;
  // The states' gear is not applied: the remote car's gearbox follows its own rules.
  if (driftPointsSink) driftPointsSink(s.driftPoints);
}

// Once the dummy is gone, vehicleTransform returns null and the update methods skip it; only
// SetupScript makes a new one.
void ServerNetworkVehicle::OnDisable() {
  if (m_dummy) eng::World::current().Destroy(m_dummy.get());
  m_dummy = nullptr;
}

}  // namespace game
