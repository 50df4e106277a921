/*
 * Sends timestamped pings on two protocol commands at fixed intervals and turns the answers into
 * ping times and a decision on UDP use. The start methods subscribe the handlers and schedule
 * repeating steps; a step sends the current local time, and the handler subtracts the time in the
 * answer from now. UDP answers and timeouts also feed two streak counters, each event resetting
 * the opposite one, from which CheckUdpSwitch turns UDP on or off. The server manager is held by
 * reference and must outlive the controller, whose destructor still uses it.
 */
#include "game/online/requests/ping_controller.h"

#include <ctime>

#include "engine/core/time.h"
#include "game/core/time_helper.h"

namespace game {
namespace {

constexpr std::int64_t kTicksPerMs = 10'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
/// Ticks from 1 January of year 1 to 1 January 1970.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

}  // namespace

PingController::PingController(IServerManager& serverManager, std::shared_ptr<const eng::UtcClock> clock)
    : m_serverManager(serverManager), clock_(clock ? std::move(clock) : std::make_shared<eng::SystemUtcClock>()) {}

PingController::~PingController() {
  StopPing();
  // StopPing leaves this subscription in place, so it is removed here; otherwise a later timeout
  // would call a destroyed object.
  m_serverManager.protocol().pingUdpRequest().onGetFailResponce().Remove(this, &PingController::OnUdpPingFail);
}

std::int64_t PingController::LocalTicks(long long utcMs) {
  // Rounds down for times before 1970 too: -1 ms gives second -1, where plain division would give
  // 0.
  const long long utcSeconds = utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000);
  const std::time_t seconds = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  long offsetSeconds = 0;
  if (localtime_r(&seconds, &local)) offsetSeconds = local.tm_gmtoff;
  // The offset is added in ms before scaling: utcMs 0 at UTC+1 gives 3,600,000 ms, or
  // 36,000,000,000 ticks past the epoch constant.
  return (static_cast<std::int64_t>(utcMs) + static_cast<std::int64_t>(offsetSeconds) * 1000) * kTicksPerMs +
         kUnixEpochTicks;
}

void PingController::StartPing(float pingPeriodSeconds, float /*udpPingPeriodSeconds*/) {
  pingPeriodSeconds_ = pingPeriodSeconds;
  auto& ping = m_serverManager.protocol().pingRequest();
  ping.onGetResponce().Remove(this, &PingController::OnPingResponse);
  ping.onGetResponce().Add(this, &PingController::OnPingResponse);
  // A second start without a stop between would otherwise ping twice as often.
  if (tcpPingStep_) TimeHelper::RemoveRepeatCallback(tcpPingStep_);
  tcpPingStep_ = TimeHelper::CallFromMainThreadRepeat(Action(this, &PingController::SendTcpPing), kFirstPingDelay,
                                                      pingPeriodSeconds);
  StartUDPPing(kUdpPingPeriod);
}

void PingController::StartUDPPing(float /*udpPingPeriodSeconds*/) {
  // Does nothing until UDP has been initialised, so it can be called again later; the flag stops a
  // second repeating step until StopPing clears it.
  if (!m_serverManager.udpWasInitializedSuccessfull() || udpPingInitialized_) return;
  auto& ping = m_serverManager.protocol().pingUdpRequest();
  ping.onGetResponce().Remove(this, &PingController::OnUdpPingResponse);
  ping.onGetResponce().Add(this, &PingController::OnUdpPingResponse);
  ping.onGetFailResponce().Remove(this, &PingController::OnUdpPingFail);
  ping.onGetFailResponce().Add(this, &PingController::OnUdpPingFail);
  udpPingStep_ = TimeHelper::CallFromMainThreadRepeat(Action(this, &PingController::SendUdpPing), kFirstPingDelay,
                                                      kUdpPingPeriod);
  udpPingInitialized_ = true;
}

void PingController::StopPing() {
  if (tcpPingStep_) TimeHelper::RemoveRepeatCallback(tcpPingStep_);
  if (udpPingStep_) TimeHelper::RemoveRepeatCallback(udpPingStep_);
  tcpPingStep_.reset();
  udpPingStep_.reset();
  Protocol& protocol = m_serverManager.protocol();
  protocol.pingRequest().onGetResponce().Remove(this, &PingController::OnPingResponse);
  protocol.pingUdpRequest().onGetResponce().Remove(this, &PingController::OnUdpPingResponse);
  udpPingInitialized_ = false;
}

void PingController::SendTcpPing() {
  if (!m_serverManager.IsServerInstanceConnected()) return;
  m_serverManager.protocol().pingRequest().Request(
      std::make_shared<Protocol::PingProxy>(LocalTicks(clock_->NowMs())));
}

void PingController::SendUdpPing() {
  // A ping skipped while disconnected arms no timeout, so it adds nothing to the failure streak.
  if (!m_serverManager.IsServerInstanceConnected()) return;
  m_serverManager.protocol().pingUdpRequest().Request(
      std::make_shared<Protocol::PingProxy>(LocalTicks(clock_->NowMs())));
}

float PingController::SecondsSince(std::int64_t ticks) const {
  // Subtracts as integers first, because tick counts this large exceed what a double holds
  // exactly; 500,000 ticks give 0.05 s.
  return static_cast<float>(static_cast<double>(LocalTicks(clock_->NowMs()) - ticks) /
                            static_cast<double>(kTicksPerSecond));
}

void PingController::OnPingResponse(std::shared_ptr<Protocol::PingProxy> ping) {
  if (!ping) return;
  lastPingSec_ = SecondsSince(ping->t);
  lastPingReceivedTime_ = eng::Time::realtimeSinceStartup();
}

void PingController::OnUdpPingResponse(std::shared_ptr<Protocol::PingProxy> ping) {
  if (!ping) return;
  lastUDPPingSec_ = SecondsSince(ping->t);
  lastUDPPingReceivedTime_ = eng::Time::realtimeSinceStartup();
  udpPingContinuousFailCounter_ = 0;
  ++udpPingContinuousSuccessCounter_;
  CheckUdpSwitch();
}

void PingController::OnUdpPingFail() {
  ++udpPingContinuousFailCounter_;
  udpPingContinuousSuccessCounter_ = 0;
  CheckUdpSwitch();
}

void PingController::CheckUdpSwitch() {
  // The comparison is strict, so a streak must exceed the threshold. Streaks keep growing after a
  // switch; the IsUDPEnabled checks keep SetUDPEnabled, which also notifies the server, from being
  // repeated on each further ping.
  if (udpPingContinuousFailCounter_ > PINGS_COUNT_TO_SWITCH_UDP) {
    if (m_serverManager.IsUDPEnabled()) m_serverManager.SetUDPEnabled(false);
  } else if (udpPingContinuousSuccessCounter_ > PINGS_COUNT_TO_SWITCH_UDP) {
    if (!m_serverManager.IsUDPEnabled()) m_serverManager.SetUDPEnabled(true);
  }
}

}  // namespace game
