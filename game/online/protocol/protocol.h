#pragma once
// `Protocol`: the client's whole vocabulary with the game server. It holds one request object
// (BaseRequest) per command of the command table (game/online/requests/command_table.h): 55 requests
// that the client sends and 13 server events. It turns each outgoing payload into a typed object and
// hands it to the send hook `onRequestSend`, and dispatches every incoming extension response by its
// exact command string: the payload is parsed into the row's payload class and raised on the one
// request object that owns the command.
//
//   Protocol protocol;
//   protocol.onRequestSend = {this, &ServerManager::SendRequest};
//   protocol.initiateChestOpeningRequest().Request(std::make_shared<Protocol::IdProxy>(slotId));
//   protocol.HandleExtResponse(event.command, event.params);   // may throw Protocol::PayloadError
//
// The payload classes, the list helpers and the payload error are reached as `Protocol::Name` too
// (they are declared in ProtocolPayloads, its base):
//
//   auto state = std::make_shared<Protocol::UserStateProxy>(received);  // throws Protocol::PayloadError
//   std::shared_ptr<Protocol::BaseProxy> none = Protocol::EmptyProxy::instance();
//
// Created once by the connection manager and kept for the whole run; never reset on a disconnect or
// a reconnect. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/net/typed_object.h"
#include "game/online/protocol/account_payloads.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/online/protocol/common_payloads.h"
#include "game/online/protocol/economy_payloads.h"
#include "game/core/payload_enums.h"
#include "game/core/protocol_payloads.h"
#include "game/online/protocol/quest_payloads.h"
#include "game/online/requests/base_request.h"
#include "game/online/requests/command_table.h"

namespace game {

class Protocol : public ProtocolPayloads {
 public:
  // ---- constants shared with the login sequence and the ad helper ----
  /// Protocol version sent at login under ProtocolVersionKey.
  static constexpr std::int32_t Version = 15;
  static constexpr std::string_view ProtocolVersionKey = "protocol_version";
  /// Login parameter key of the social-login session token.
  static constexpr std::string_view FBTokenKey = "fb_token";
  /// Keys of the dictionary address and version in the login answer.
  static constexpr std::string_view ClientDictUrlKey = "client_dict_url";
  static constexpr std::string_view ClientDictVersionKey = "client_dict_version";
  /// The value mixed by exclusive or into the ad id sent back with "finish_adv_request". It must equal
  /// the server's, so it is configuration, not code: none until the deployment settings set it.
  static std::optional<std::int32_t> AdvXorKey();
  static void SetAdvXorKey(std::optional<std::int32_t> key);

  // ---- the command table as data ----
  enum class Transport { Tcp, Udp };
  /// One row of the command table.
  struct CommandRow {
    std::string_view requestObject;    ///< class name, "PingRequest"
    bool isEvent;                      ///< a server event: nothing is sent
    std::string_view payloadSent;      ///< payload class name; "EmptyProxy" for events
    std::string_view commandSent;      ///< empty for events
    Transport transport;               ///< Udp: the sender asks for UDP
    std::string_view commandReceived;  ///< empty when the server never answers
    std::string_view payloadReceived;  ///< payload class name
    bool onlyOneRequestInTime;
    float timeout;                     ///< s; 0 = never timed out
  };
  /// Every row, in construction order.
  static std::span<const CommandRow> commandTable();

  // ---- the request and event classes, one per row ----
#define KV_PROTOCOL_DECLARE_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  class Stem##Request final : public BaseRequest<Sent, Received> {                                       \
   public:                                                                                               \
    using BaseRequest<Sent, Received>::BaseRequest;                                                      \
  };
#define KV_PROTOCOL_DECLARE_EVENT(lower, Stem, received, Received)     \
  class Stem##Event final : public BaseRequest<EmptyProxy, Received> { \
   public:                                                            \
    using BaseRequest<EmptyProxy, Received>::BaseRequest;             \
  };
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_DECLARE_REQUEST, KV_PROTOCOL_DECLARE_EVENT)
#undef KV_PROTOCOL_DECLARE_REQUEST
#undef KV_PROTOCOL_DECLARE_EVENT

  /// The send hook: (command, payload object, use UDP). Set by the connection manager; while it is
  /// empty every sender does nothing.
  using SendHook = eng::Callback<const std::string&, const eng::net::TypedObject&, bool>;
  SendHook onRequestSend;

  /// Raised first thing in the destructor, while every request object still lives: whoever keeps
  /// handlers on a protocol it does not own lets go of them here.
  eng::Event<> onDestroying;

  /// Builds every request object in table order.
  Protocol();
  ~Protocol();
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

  /// Dispatches one incoming extension response. An unknown command logs the error
  /// "Unhandled response: " + cmd and raises nothing. A payload that cannot be read throws
  /// PayloadError out of here and raises nothing. "battle_result_response" and "race_start_event"
  /// carry EmptyProxy::instance() and `param` is not read.
  void HandleExtResponse(std::string_view cmd, const eng::net::TypedObject& param);

  // ---- the request objects, as properties named after their class ----
#define KV_PROTOCOL_REQUEST_PROPERTY(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  Stem##Request& lower##Request() { return *lower##Request_; }
#define KV_PROTOCOL_EVENT_PROPERTY(lower, Stem, received, Received) \
  Stem##Event& lower##Event() { return *lower##Event_; }
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_REQUEST_PROPERTY, KV_PROTOCOL_EVENT_PROPERTY)
#undef KV_PROTOCOL_REQUEST_PROPERTY
#undef KV_PROTOCOL_EVENT_PROPERTY

 private:
  class Dispatcher;

  /// Writes the payload and hands it to the send hook; nothing while the hook is empty.
  void Send(std::string_view command, const BaseProxy* payload, Transport transport);

  // Receive slots, declared before the request objects that subscribe to them.
#define KV_PROTOCOL_REQUEST_SLOT(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  eng::Event<std::shared_ptr<Received>> on##Stem##Received;
#define KV_PROTOCOL_EVENT_SLOT(lower, Stem, received, Received) \
  eng::Event<std::shared_ptr<Received>> on##Stem##Received;
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_REQUEST_SLOT, KV_PROTOCOL_EVENT_SLOT)
#undef KV_PROTOCOL_REQUEST_SLOT
#undef KV_PROTOCOL_EVENT_SLOT

  // The request objects, set once by the constructor.
#define KV_PROTOCOL_REQUEST_OBJECT(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  std::unique_ptr<Stem##Request> lower##Request_;
#define KV_PROTOCOL_EVENT_OBJECT(lower, Stem, received, Received) std::unique_ptr<Stem##Event> lower##Event_;
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_REQUEST_OBJECT, KV_PROTOCOL_EVENT_OBJECT)
#undef KV_PROTOCOL_REQUEST_OBJECT
#undef KV_PROTOCOL_EVENT_OBJECT

  // The senders, the send actions of the requests.
#define KV_PROTOCOL_REQUEST_SENDER(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  void Send##Stem##Request(std::shared_ptr<const Sent> payload);
#define KV_PROTOCOL_EVENT_SENDER(lower, Stem, received, Received)
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_REQUEST_SENDER, KV_PROTOCOL_EVENT_SENDER)
#undef KV_PROTOCOL_REQUEST_SENDER
#undef KV_PROTOCOL_EVENT_SENDER
};

}  // namespace game
