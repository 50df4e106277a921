#pragma once
// A raw TCP connection to a test server from a chosen loopback address, for tests that send what
// the game client never would (or from many addresses).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/net/frame.h"

namespace kvserver::test {

/// A raw TCP connection to the server from the loopback address `from` (say "127.0.0.2").
class RawConnection {
 public:
  RawConnection(std::uint16_t port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &me.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  void Send(const std::vector<std::uint8_t>& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  /// The next frame from the server within `wait`; none on time-out or when the connection closed.
  std::optional<eng::net::Frame> NextFrame(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::uint8_t buf[4096];
    while (std::chrono::steady_clock::now() < end) {
      if (auto f = reader_.Next()) return f;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN)) return std::nullopt;
      if (n > 0) reader_.Append({buf, std::size_t(n)});
    }
    return std::nullopt;
  }
  /// Whether the server closed the connection within `wait` (anything it sent first is read).
  bool ClosedWithin(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::uint8_t buf[4096];
    do {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, wait.count() > 0 ? 20 : 0) <= 0) continue;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  eng::net::FrameReader reader_;
};

}  // namespace kvserver::test
