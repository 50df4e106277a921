#include "engine/data/json_value.h"

#include <simdjson.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/data/text_decoding.h"

namespace eng {

namespace dom = simdjson::dom;

namespace {

// Parsers keep their buffers between documents; one spare per thread saves reallocating them for
// every small document. A parser that grew past this is freed instead of kept: its buffers take
// about fifteen times its capacity, which a large document must not leave mapped.
constexpr std::size_t kKeepParserCapacity = std::size_t(1) << 20;
// The tape starts with the root word; the document's value follows it.
constexpr std::size_t kRootIndex = 1;
thread_local std::unique_ptr<dom::parser> tSpareParser;
}  // namespace

std::string_view JsonTypeName(JsonType type) {
  switch (type) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return "a boolean";
    case JsonType::Int64:
    case JsonType::UInt64: return "an integer";
    case JsonType::Double: return "a number";
    case JsonType::String: return "a string";
    case JsonType::Array: return "an array";
    case JsonType::Object: return "an object";
  }
  return "a value";
}

// ---- JsonDocument ----

struct JsonDocument::Impl {
  std::unique_ptr<dom::parser> parser;
  json_tape::Tape tape;
  ~Impl() {
    if (parser && parser->capacity() <= kKeepParserCapacity && !tSpareParser) tSpareParser = std::move(parser);
  }
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonValue JsonDocument::root() const { return JsonValue(&impl_->tape, kRootIndex); }

Outcome<JsonDocument> JsonDocument::Parse(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes)
    return Outcome<JsonDocument>::Failure("JSON text of " + std::to_string(text.size()) +
                                          " bytes is larger than the cap of " + std::to_string(limits.maxBytes));
  JsonDocument doc;
  doc.impl_->parser = tSpareParser ? std::move(tSpareParser) : std::make_unique<dom::parser>();
  dom::parser& p = *doc.impl_->parser;
  if (p.max_depth() != limits.maxDepth || p.capacity() < text.size()) {
    std::size_t capacity = std::max(p.capacity(), text.size());
    if (auto err = p.allocate(std::max<std::size_t>(capacity, 64), limits.maxDepth); err != simdjson::SUCCESS)
      return Outcome<JsonDocument>::Failure(std::string("could not allocate the JSON parser: ") +
                                            simdjson::error_message(err));
  }
  dom::element root;
  // An empty view may carry no pointer at all; the parser copies from it, so give it a real one.
  if (text.data() == nullptr) text = std::string_view("", 0);
  auto err = p.parse(text.data(), text.size(), true).get(root);
  if (err == simdjson::STRING_ERROR) {
    // A lone surrogate escape (half of a UTF-16 pair, cut by a sender) reads as U+FFFD.
    std::string fixed(text);
    if (const std::size_t n = ReplaceLoneSurrogateEscapes(fixed); n > 0) {
      Log::Warning(std::to_string(n) + " lone surrogate escape" + (n == 1 ? "" : "s") +
                   " in a JSON text replaced with U+FFFD");
      err = p.parse(fixed.data(), fixed.size(), true).get(root);
    }
  }
  if (err != simdjson::SUCCESS) {
    if (err == simdjson::DEPTH_ERROR)
      return Outcome<JsonDocument>::Failure("JSON nesting deeper than " + std::to_string(limits.maxDepth) +
                                            " levels");
    return Outcome<JsonDocument>::Failure(std::string("malformed JSON: ") + simdjson::error_message(err));
  }
  if ((p.doc.tape[0] >> 56) != 'r') return Outcome<JsonDocument>::Failure("unexpected JSON parser output");
  doc.impl_->tape = {p.doc.tape.get(), p.doc.string_buf.get()};
  return doc;
}

}  // namespace eng
