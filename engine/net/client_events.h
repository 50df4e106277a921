#pragma once
// Events of the game-server client, as its listeners receive them from `GameClient::Pump`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/net/typed_object.h"

namespace eng::net {

/// Reasons carried by ConnectionLostEvent.
namespace disconnect_reason {
inline constexpr std::string_view kIdle = "idle";        // the server ended an idle session
inline constexpr std::string_view kUnknown = "unknown";  // abrupt loss, or a protocol error
inline constexpr std::string_view kManual = "manual";    // this client's own Disconnect()
inline constexpr std::string_view kKick = "kick";        // the server kicked the user
inline constexpr std::string_view kBan = "ban";          // the server banned the user
/// This client closed the connection because its queue of unpumped events reached its bound.
inline constexpr std::string_view kOverflow = "overflow";
}  // namespace disconnect_reason

/// The user that a successful login is logged in as.
struct ServerUser {
  std::int32_t id = 0;
  std::string name;

  /// "User(id=7, name=alex)"; for log lines.
  std::string ToString() const;
  bool operator==(const ServerUser&) const = default;
};

/// The outcome of Connect: the server welcomed the connection, or the attempt failed.
struct ConnectionEvent {
  bool success = false;
  /// Why the attempt failed ("timeout", a socket error text, ...); empty on success.
  std::string error;
};

/// An established connection ended; `reason` is one of disconnect_reason (a server may name others).
struct ConnectionLostEvent {
  std::string reason;
};

/// The server accepted the login. `user` is empty when the server's answer carried no user.
struct LoginEvent {
  std::optional<ServerUser> user;
  TypedObject data;
};

/// The server refused the login; the connection stays open.
struct LoginErrorEvent {
  std::int32_t code = 0;
  std::string message;
};

/// A reply or a pushed event of the server's extension.
struct ExtensionResponseEvent {
  std::string command;
  TypedObject params;
  bool viaUdp = false;
};

/// The outcome of InitUdp.
struct UdpInitEvent {
  bool success = false;
};

using ClientEvent = std::variant<ConnectionEvent, ConnectionLostEvent, LoginEvent, LoginErrorEvent,
                                 ExtensionResponseEvent, UdpInitEvent>;

}  // namespace eng::net
