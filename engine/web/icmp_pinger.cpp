#include "engine/web/icmp_pinger.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/web/icmp_packet.h"

namespace eng {
namespace {

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool Resolve(const std::string& address, sockaddr_in& out, std::string& error) {
  if (address.empty()) {
    error = "No address to ping";
    return false;
  }
  std::memset(&out, 0, sizeof(out));
  out.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &result) != 0 || !result) {
    error = "Cannot resolve " + address;
    return false;
  }
  out.sin_addr = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
  freeaddrinfo(result);
  return true;
}

}  // namespace

IcmpPinger::IcmpPinger(IcmpPingerSettings settings, WebClock clock)
    : settings_(settings), clock_(std::move(clock)), thread_([this] { Run(); }) {}

IcmpPinger::~IcmpPinger() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

std::shared_ptr<PingRequest> IcmpPinger::Ping(const std::string& address, Callback onDone) {
  auto request = std::make_shared<PingRequest>(address);
  if (onDone) request->SetOnComplete([onDone](WebOperation& op) { onDone(static_cast<PingRequest&>(op)); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(request);
  }
  wake_.notify_one();
  return request;
}

int IcmpPinger::Pump() {
  std::deque<Outcome> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(done_);
  }
  for (Outcome& o : ready) o.request->Finish(o.ms, std::move(o.error));
  return static_cast<int>(ready.size());
}

void IcmpPinger::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    std::shared_ptr<PingRequest> request = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Outcome outcome = PingOnce(request);
    lock.lock();
    done_.push_back(std::move(outcome));
  }
}

IcmpPinger::Outcome IcmpPinger::PingOnce(const std::shared_ptr<PingRequest>& request) {
  Outcome outcome;
  outcome.request = request;
  sockaddr_in target{};
  if (!Resolve(request->address(), target, outcome.error)) return outcome;

  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = fd >= 0;
  }
  if (fd < 0) {
    outcome.error = "ICMP ping is not permitted on this system";
    return outcome;
  }
  Socket socket(fd);

  const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  const std::uint16_t sequence = ++sequence_;
  std::vector<std::uint8_t> payload(static_cast<size_t>(std::clamp(settings_.payloadBytes, 8, 1024)));
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(0x40 + i % 64);
  const std::vector<std::uint8_t> packet = BuildIcmpEchoRequest(id, sequence, payload);

  const std::chrono::nanoseconds start = clock_();
  if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) < 0) {
    outcome.error = std::string("Ping could not be sent: ") + std::strerror(errno);
    return outcome;
  }
  const std::chrono::milliseconds limit(std::max(1, settings_.timeoutMs));
  std::vector<std::uint8_t> buffer(2048);
  for (;;) {
    const auto elapsed = clock_() - start;
    if (elapsed >= limit) {
      outcome.error = "Ping timeout";
      return outcome;
    }
    // Short slices, so an injected clock that moves by itself is noticed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - elapsed).count();
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    if (ready < 0 && errno != EINTR) {
      outcome.error = std::string("Ping failed: ") + std::strerror(errno);
      return outcome;
    }
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) continue;
    if (from.sin_addr.s_addr != target.sin_addr.s_addr) continue;
    const auto reply = ParseIcmpEchoReply(std::span<const std::uint8_t>(buffer.data(), static_cast<size_t>(n)), raw);
    // A datagram socket's kernel rewrites the id, so only a raw socket can match on it.
    if (!reply || reply->sequence != sequence || (raw && reply->id != id)) continue;
    if (!std::equal(reply->payload.begin(), reply->payload.end(), payload.begin(), payload.end())) continue;
    const double ms = std::chrono::duration<double, std::milli>(clock_() - start).count();
    outcome.ms = static_cast<int>(std::lround(ms));
    return outcome;
  }
}

}  // namespace eng
