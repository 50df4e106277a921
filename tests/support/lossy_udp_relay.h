#pragma once
// A UDP relay on loopback that loses and delays datagrams, for tests of play over a bad network.
//
//   LossyUdpRelay relay(serverUdpPort, {.loss = 0.2, .maxDelayMs = 100, .seed = 7});
//   clientSettings.udpPort = relay.port();   // the client talks to the relay
//
// Each client address gets its own socket towards the target, so the target sees one address per
// client and its answers find their way back. Every datagram, either way, is dropped with
// probability `loss` and otherwise delivered after a delay drawn uniformly from 0..maxDelayMs (so
// datagrams also overtake each other). Datagrams that `spare` accepts (say a handshake) are neither
// lost nor delayed. Threading: one relay thread; the counters may be read from any thread. The
// relay stops with the object; it only ever sends to 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <span>
#include <thread>
#include <vector>

namespace kvtest {

struct LossyUdpRelaySettings {
  double loss = 0.0;   ///< share of datagrams dropped, 0..1
  int maxDelayMs = 0;  ///< largest delay of a delivered datagram, ms
  std::uint64_t seed = 1;
  /// Datagrams passed on at once and never lost (none when empty).
  std::function<bool(std::span<const std::uint8_t>)> spare;
};

class LossyUdpRelay {
 public:
  LossyUdpRelay(std::uint16_t targetPort, LossyUdpRelaySettings settings)
      : settings_(std::move(settings)), rng_(settings_.seed) {
    target_ = Loopback(targetPort);
    front_ = Bind();
    sockaddr_in me{};
    socklen_t len = sizeof me;
    ::getsockname(front_, reinterpret_cast<sockaddr*>(&me), &len);
    port_ = ntohs(me.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyUdpRelay() {
    stop_ = true;
    thread_.join();
    ::close(front_);
    for (auto& [key, fd] : upstream_) ::close(fd);
  }
  LossyUdpRelay(const LossyUdpRelay&) = delete;
  LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

  /// The port clients send to.
  std::uint16_t port() const { return port_; }
  /// Datagrams from the target towards clients: dropped and delivered.
  int droppedDown() const { return droppedDown_; }
  int deliveredDown() const { return deliveredDown_; }
  /// Datagrams from clients towards the target: dropped and delivered.
  int droppedUp() const { return droppedUp_; }
  int deliveredUp() const { return deliveredUp_; }

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
    bool down;
    bool operator>(const Pending& o) const { return due > o.due; }
  };

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int Bind() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  static std::uint64_t Key(const sockaddr_in& a) { return (std::uint64_t(a.sin_addr.s_addr) << 16) | a.sin_port; }

  void Forward(int fd, const sockaddr_in& to, const std::uint8_t* data, std::size_t n, bool down) {
    std::span<const std::uint8_t> bytes(data, n);
    if (settings_.spare && settings_.spare(bytes)) {
      ::sendto(fd, data, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      return;
    }
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.loss) {
      ++(down ? droppedDown_ : droppedUp_);
      return;
    }
    const int delay = settings_.maxDelayMs > 0 ? std::uniform_int_distribution<int>(0, settings_.maxDelayMs)(rng_) : 0;
    pending_.push({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), fd, to,
                   std::vector<std::uint8_t>(data, data + n), down});
  }

  void Run() {
    std::uint8_t buf[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      std::vector<sockaddr_in> owners{{}};
      for (auto& [key, fd] : upstream_) {
        fds.push_back({fd, POLLIN, 0});
        owners.push_back(clients_[key]);
      }
      ::poll(fds.data(), fds.size(), 2);
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fds[i].fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        if (i == 0) {
          // A client's datagram: through that client's own socket towards the target.
          const std::uint64_t key = Key(from);
          auto it = upstream_.find(key);
          if (it == upstream_.end()) {
            it = upstream_.emplace(key, Bind()).first;
            clients_[key] = from;
          }
          Forward(it->second, target_, buf, std::size_t(n), false);
        } else {
          Forward(front_, owners[i], buf, std::size_t(n), true);  // the target's answer, back to its client
        }
      }
      const auto now = std::chrono::steady_clock::now();
      while (!pending_.empty() && pending_.top().due <= now) {
        const Pending& p = pending_.top();
        ::sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        ++(p.down ? deliveredDown_ : deliveredUp_);
        pending_.pop();
      }
    }
  }

  LossyUdpRelaySettings settings_;
  std::mt19937_64 rng_;
  sockaddr_in target_{};
  int front_ = -1;
  std::uint16_t port_ = 0;
  std::map<std::uint64_t, int> upstream_;           // client address -> its socket towards the target
  std::map<std::uint64_t, sockaddr_in> clients_;    // client address key -> the address
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
  std::atomic<bool> stop_{false};
  std::atomic<int> droppedDown_{0}, deliveredDown_{0}, droppedUp_{0}, deliveredUp_{0};
  std::thread thread_;
};

}  // namespace kvtest
