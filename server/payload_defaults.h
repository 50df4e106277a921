#pragma once
// Complete payloads: every object field and list element present, so that a payload can be written
// (the writer refuses none objects) and the client reads every key it expects. A refusal is the
// result payload with its success flag false and every object key present, holding zeros.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/reflect.h"
#include "engine/net/typed_object.h"
#include "game/core/payload_io.h"
#include "game/online/protocol/protocol.h"

namespace kvserver {

using Protocol = game::Protocol;

/// Gives every none object field of `payload` (and of its nested payloads and list elements) a
/// default-made payload.
template <class P>
void FillNones(P& payload) {
  using game::payload_io::detail::IsProxyList;
  using game::payload_io::detail::IsProxyPtr;
  eng::ForEachField(payload, [](std::string_view, auto& field, eng::FieldFlags) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsProxyPtr<F>::value) {
      if (!field) field = std::make_shared<typename IsProxyPtr<F>::Element>();
      FillNones(*field);
    } else if constexpr (IsProxyList<F>::value) {
      for (auto& e : field) {
        if (!e) e = std::make_shared<typename IsProxyList<F>::Element>();
        FillNones(*e);
      }
    }
  });
}

/// The payload written as a typed object after FillNones.
template <class P>
eng::net::TypedObject WritePayload(P payload) {
  FillNones(payload);
  return game::payload_io::Write(payload);
}

/// A new complete payload of type P.
template <class P>
std::shared_ptr<P> Complete() {
  auto p = std::make_shared<P>();
  FillNones(*p);
  return p;
}

/// The command the server answers `commandSent` with, from the command table; none for a command
/// that the table does not hold, or that the server never answers.
std::optional<std::string_view> AnswerCommandOf(std::string_view commandSent);
/// The complete default payload of the answer to `commandSent` (a refusal for result payloads).
eng::net::TypedObject DefaultAnswerOf(std::string_view commandSent);
/// Whether the client sends `command` (a row of the command table that is not an event).
bool IsClientCommand(std::string_view command);

}  // namespace kvserver
