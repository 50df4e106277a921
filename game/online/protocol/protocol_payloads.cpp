// The payload error, the base payload's text form, the empty payload and the reader's error helpers.
#include "game/core/protocol_payloads.h"

#include <cxxabi.h>

#include <cstdlib>
#include <utility>

#include "game/online/protocol/common_payloads.h"
#include "game/core/payload_io.h"

namespace game {

namespace {

// Builds and re-addresses the errors raised when a payload cannot be read or written. The Throw
// helpers start an error with only its problem text; UnderKey and AtIndex then return copies whose
// path grows from the failing value outward, composing the message anew each time. The empty
// payload's shared instances and the class-name lookup for messages also live here.
std::string Compose(const std::string& payload, const std::string& path, const std::string& problem) {
  std::string text = "Protocol." + (payload.empty() ? std::string("payload") : payload) + ": ";
  if (!path.empty()) text += "\"" + path + "\" ";
  return text + problem;
}

}  // namespace

// The base is initialized before the members, so Compose reads the three strings before they are
// moved from.
ProtocolPayloads::PayloadError::PayloadError(std::string payload, std::string path, std::string problem)
    : std::runtime_error(Compose(payload, path, problem)),
      payload_(std::move(payload)),
      path_(std::move(path)),
      problem_(std::move(problem)) {}

ProtocolPayloads::PayloadError ProtocolPayloads::PayloadError::UnderKey(std::string_view key,
                                                                        std::string outerPayload) const {
  std::string path(key);
  if (!path_.empty()) {
    // An index attaches without a dot: key "cars" over "[1].dictId" gives "cars[1].dictId", while
    // "moneyState" over "x" gives "moneyState.x".
    if (!path.empty() && path_.front() != '[') path += '.';
    path += path_;
  }
  return PayloadError(std::move(outerPayload), std::move(path), problem_);
}

// Keeps the payload name, since a list has none of its own; index 1 over "dictId" gives
// "[1].dictId".
ProtocolPayloads::PayloadError ProtocolPayloads::PayloadError::AtIndex(std::size_t index) const {
  std::string path = "[" + std::to_string(index) + "]";
  if (!path_.empty()) path += (path_.front() == '[' ? "" : ".") + path_;
  return PayloadError(payload_, std::move(path), problem_);
}

std::string ProtocolPayloads::BaseProxy::ToString() const { return toServerObject()->DumpLine(); }

const std::shared_ptr<ProtocolPayloads::EmptyProxy>& ProtocolPayloads::EmptyProxy::instance() {
  static const std::shared_ptr<EmptyProxy> kInstance = std::make_shared<EmptyProxy>();
  return kInstance;
}

const std::shared_ptr<const eng::net::TypedObject>& ProtocolPayloads::EmptyProxy::emptyServerObject() {
  static const std::shared_ptr<const eng::net::TypedObject> kEmpty =
      std::make_shared<const eng::net::TypedObject>();
  return kEmpty;
}

namespace payload_io {

std::string PayloadName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails.
  std::string name = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates with malloc, so the caller frees the buffer; freeing null does
  // nothing.
  std::free(demangled);
  // Keeps what follows the last "::", so "game::ProtocolPayloads::CarProxy" becomes "CarProxy".
  const std::size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

namespace detail {

// The key only serves to look up the actual kind; it is not put in the error, whose path stays
// empty for UnderKey to extend.
void ThrowBadValue(const eng::net::TypedObject& object, std::string_view key, eng::net::TypedKind expected) {
  const std::optional<eng::net::TypedKind> actual = object.KindOf(key);
  std::string problem = "read as ";
  problem += eng::net::TypedKindName(expected);
  if (actual) {
    problem += " but holds ";
    problem += eng::net::TypedKindName(*actual);
  } else {
    problem += " but is absent";
  }
  throw ProtocolPayloads::PayloadError({}, {}, std::move(problem));
}

void ThrowNone(eng::net::TypedKind kind) {
  throw ProtocolPayloads::PayloadError(
      {}, {}, std::string("is none; an ") + eng::net::TypedKindName(kind) + " cannot be written as none");
}

}  // namespace detail
}  // namespace payload_io
}  // namespace game
