// The registry half of `Protocol`: construction of the request objects, the senders, the dispatch of
// incoming responses by command, and the command table as data. Everything is expanded from the one
// table in command_table.h.
#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "game/online/protocol/protocol.h"
#include "game/physics/extensions.h"

namespace game {
namespace {

// Rows without a receive command hold a null pointer, and building a string_view from null is
// undefined, so null becomes an empty view here.
constexpr std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The stem literal joins the adjacent suffix, so a stem `Ping` gives the name "PingRequest".
#define KV_PROTOCOL_ROW_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout)         \
  Protocol::CommandRow{#Stem "Request", false,    #Sent, sent, Protocol::Transport::transport, OrEmpty(received), \
                       #Received,       one,      timeout},
// An event is never sent, so its sent command stays empty and its timeout is 0.
#define KV_PROTOCOL_ROW_EVENT(lower, Stem, received, Received)                                             \
  Protocol::CommandRow{#Stem "Event", true, "EmptyProxy", {}, Protocol::Transport::Tcp, received, #Received, \
                       false,         0},
constexpr Protocol::CommandRow kRows[] = {
    KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_ROW_REQUEST, KV_PROTOCOL_ROW_EVENT)};
#undef KV_PROTOCOL_ROW_REQUEST
#undef KV_PROTOCOL_ROW_EVENT

constexpr std::size_t kRowCount = std::size(kRows);

/// No two rows share a non-empty command in the given column.
template <class Column>
constexpr bool CommandsUnique(Column column) {
  for (std::size_t i = 0; i < kRowCount; ++i) {
    // Empty means "no command in this direction", which several rows may share; without this skip
    // the 13 events, whose sent commands are empty, would collide with one another.
    if (column(kRows[i]).empty()) continue;
    for (std::size_t j = i + 1; j < kRowCount; ++j)
      if (column(kRows[i]) == column(kRows[j])) return false;
  }
  return true;
}

constexpr std::size_t CountRows(bool events) {
  std::size_t n = 0;
  for (const auto& row : kRows) n += row.isEvent == events ? 1 : 0;
  return n;
}

static_assert(kRowCount == 69, "one row per command");
static_assert(CountRows(false) == 56 && CountRows(true) == 13, "56 requests (the last the local server's own) and 13 server events");
static_assert(CommandsUnique([](const Protocol::CommandRow& r) { return r.commandReceived; }),
              "each received command belongs to one request object");
static_assert(CommandsUnique([](const Protocol::CommandRow& r) { return r.commandSent; }),
              "each sent command belongs to one request object");

// The getter and setter share this static through the returned reference; it is created on first
// use and holds no key until one is set.
std::optional<std::int32_t>& AdvXorKeyValue() {
  static std::optional<std::int32_t> key;
  return key;
}

}  // namespace

/// The map from a received command to the raise of its row's receive slot.
class Protocol::Dispatcher {
 public:
  using Raise = void (*)(Protocol& protocol, const eng::net::TypedObject& param);

  // The table is built on the first call and reused afterwards. Its keys are views into the
  // command table's static strings, so they need no copies.
  static const std::unordered_map<std::string_view, Raise>& map() {
    static const std::unordered_map<std::string_view, Raise> table = Build();
    return table;
  }

 private:
  static std::unordered_map<std::string_view, Raise> Build() {
    std::unordered_map<std::string_view, Raise> table;
    table.reserve(kRowCount);
    auto add = [&table](const char* command, Raise raise) {
      // Requests that expect no answer have a null received command and get no entry.
      if (command) table.emplace(command, raise);
    };
// The lambda captures nothing, which lets it convert to the plain `Raise` function pointer; the
// protocol instance arrives as an argument, so one map serves all instances.
#define KV_PROTOCOL_DISPATCH_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  add(received, [](Protocol& p, const eng::net::TypedObject& o) { RaiseOn<Received>(p.on##Stem##Received, o); });
#define KV_PROTOCOL_DISPATCH_EVENT(lower, Stem, received, Received) \
  add(received, [](Protocol& p, const eng::net::TypedObject& o) { RaiseOn<Received>(p.on##Stem##Received, o); });
    KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_DISPATCH_REQUEST, KV_PROTOCOL_DISPATCH_EVENT)
#undef KV_PROTOCOL_DISPATCH_REQUEST
#undef KV_PROTOCOL_DISPATCH_EVENT
    return table;
  }

  /// Parses the payload (the shared empty payload for EmptyProxy, without reading `param`) and
  /// raises the slot. A parse failure throws before anything is raised.
  template <class R>
  static void RaiseOn(eng::Event<std::shared_ptr<R>>& slot, const eng::net::TypedObject& param) {
    std::shared_ptr<R> payload;
    // The compile-time branch keeps the parsing constructor from being instantiated for
    // EmptyProxy.
    if constexpr (std::is_same_v<R, EmptyProxy>) {
      payload = EmptyProxy::instance();
    } else {
      payload = std::make_shared<R>(param);
    }
    Extensions::SafeCall(slot, payload);
  }
};

std::optional<std::int32_t> Protocol::AdvXorKey() { return AdvXorKeyValue(); }
void Protocol::SetAdvXorKey(std::optional<std::int32_t> key) { AdvXorKeyValue() = key; }

std::span<const Protocol::CommandRow> Protocol::commandTable() { return kRows; }

Protocol::Protocol() {
// Each request object receives its matching sender bound to this instance and the slot that the
// dispatcher raises for its answer, which ties sending and receiving together.
#define KV_PROTOCOL_BUILD_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  lower##Request_ = std::make_unique<Stem##Request>(Stem##Request::SendAction(this, &Protocol::Send##Stem##Request), \
                                                    on##Stem##Received, one, static_cast<float>(timeout));
// Events get an empty send action, since they are raised by incoming commands alone.
#define KV_PROTOCOL_BUILD_EVENT(lower, Stem, received, Received) \
  lower##Event_ = std::make_unique<Stem##Event>(Stem##Event::SendAction(), on##Stem##Received, false, 0.0f);
  KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_BUILD_REQUEST, KV_PROTOCOL_BUILD_EVENT)
#undef KV_PROTOCOL_BUILD_REQUEST
#undef KV_PROTOCOL_BUILD_EVENT
}

// Runs before the members are destroyed, so handlers can still reach the request objects and
// slots.
Protocol::~Protocol() { onDestroying.Invoke(); }

// An unknown command is logged and dropped, while a payload parse failure propagates to the
// caller.
void Protocol::HandleExtResponse(std::string_view cmd, const eng::net::TypedObject& param) {
  const auto& map = Dispatcher::map();
  const auto it = map.find(cmd);
  if (it == map.end()) {
    eng::Log::Error("Unhandled response: " + eng::LogSafeText(cmd));
    return;
  }
  it->second(*this, param);
}

void Protocol::Send(std::string_view command, const BaseProxy* payload, Transport transport) {
  // Without a subscriber nothing is checked or serialised, so a null payload throws only when
  // someone listens.
  if (!onRequestSend) return;
  if (!payload) throw std::invalid_argument("Protocol: \"" + std::string(command) + "\" sent without a payload");
  // This local keeps the serialised object alive while the handlers use the reference passed
  // below.
  const std::shared_ptr<const eng::net::TypedObject> object = payload->toServerObject();
  Extensions::SafeCall(onRequestSend, std::string(command), *object, transport == Transport::Udp);
}

#define KV_PROTOCOL_DEFINE_SENDER(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  void Protocol::Send##Stem##Request(std::shared_ptr<const Sent> payload) {                            \
    Send(sent, payload.get(), Transport::transport);                                                   \
  }
// Events expand to nothing here, which lets the shared table be reused without generating senders
// for them.
#define KV_PROTOCOL_DEFINE_NO_SENDER(lower, Stem, received, Received)
KV_PROTOCOL_COMMAND_TABLE(KV_PROTOCOL_DEFINE_SENDER, KV_PROTOCOL_DEFINE_NO_SENDER)
#undef KV_PROTOCOL_DEFINE_SENDER
#undef KV_PROTOCOL_DEFINE_NO_SENDER

}  // namespace game
