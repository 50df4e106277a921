/*
 * Turns the protocol's command table into a lookup from a sent command to its answer's name and a
 * maker of its default payload. The map is built on the first lookup and not changed afterwards,
 * and the three public functions read it.
 */
#include "server/payload_defaults.h"

#include <map>
#include <string>

namespace kvserver {

namespace {

struct AnswerRow {
  std::string_view answer;  // empty: never answered
  eng::net::TypedObject (*makeDefault)();
};

// A string_view must not be built from a null char pointer, so a null name becomes the empty one
// that AnswerRow reads as never answered.
constexpr std::string_view OrEmpty(const char* s) { return s ? std::string_view(s) : std::string_view(); }

template <class P>
eng::net::TypedObject MakeDefault() {
  if constexpr (std::is_same_v<P, Protocol::EmptyProxy>) return {};
  else return WritePayload(P{});
}

const std::map<std::string_view, AnswerRow>& Rows() {
  static const std::map<std::string_view, AnswerRow> rows = [] {
    std::map<std::string_view, AnswerRow> m;
#define KV_SERVER_ROW(lower, Stem, Sent, sent, transport, received, Received, one, timeout)       \
  m.emplace(sent, AnswerRow{OrEmpty(received), &MakeDefault<Protocol::Received>});
// Events add no row, so IsClientCommand does not find them.
#define KV_SERVER_EVENT(lower, Stem, received, Received)
    KV_PROTOCOL_COMMAND_TABLE(KV_SERVER_ROW, KV_SERVER_EVENT)
#undef KV_SERVER_ROW
#undef KV_SERVER_EVENT
    return m;
  }();
  return rows;
}

}  // namespace

std::optional<std::string_view> AnswerCommandOf(std::string_view commandSent) {
  auto it = Rows().find(commandSent);
  if (it == Rows().end() || it->second.answer.empty()) return std::nullopt;
  return it->second.answer;
}

eng::net::TypedObject DefaultAnswerOf(std::string_view commandSent) {
  auto it = Rows().find(commandSent);
  return it == Rows().end() ? eng::net::TypedObject{} : it->second.makeDefault();
}

bool IsClientCommand(std::string_view command) { return Rows().count(command) != 0; }

}  // namespace kvserver
