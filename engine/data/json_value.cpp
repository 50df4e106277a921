#include "engine/data/json_value.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/data/large_pages.h"
#include "engine/data/text_decoding.h"

namespace eng {

namespace dom = simdjson::dom;

namespace {

// Parsers keep their buffers between documents; one spare per thread saves reallocating them for
// every document. Its buffers take about fifteen times its capacity, so after a larger document
// the spare is cut back to this capacity (enough for the shipped dictionary several times over)
// and everything beyond it is returned.
constexpr std::size_t kKeepParserCapacity = std::size_t(1) << 20;
// The tape starts with the root word; the document's value follows it.
constexpr std::size_t kRootIndex = 1;
static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);
thread_local std::unique_ptr<dom::parser> tSpareParser;

// Buffers of a parser grown for a large document are fresh memory every time (the spare is cut
// back afterwards): large pages save most of the cost of faulting them in.
void PreferLargePagesUnder(dom::parser& p) {
  const std::size_t capacity = p.capacity();
  if (capacity <= kKeepParserCapacity) return;
  PreferLargePages(p.doc.tape.get(), capacity * sizeof(std::uint64_t));
  PreferLargePages(p.doc.string_buf.get(), capacity);
  if (p.implementation) PreferLargePages(p.implementation->structural_indexes.get(), capacity * sizeof(std::uint32_t));
}

void KeepAsSpare(std::unique_ptr<dom::parser> parser) {
  if (!parser || tSpareParser) return;
  if (parser->capacity() > kKeepParserCapacity &&
      parser->allocate(kKeepParserCapacity, parser->max_depth()) != simdjson::SUCCESS)
    return;
  tSpareParser = std::move(parser);
}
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
  ~Impl() { KeepAsSpare(std::move(parser)); }
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonValue JsonDocument::root() const { return JsonValue(&impl_->tape, kRootIndex); }

Outcome<JsonDocument> JsonDocument::Parse(std::string_view text, const JsonLimits& limits) {
  return ParseText(text.data(), text.size(), false, limits);
}

Outcome<JsonDocument> JsonDocument::ParseString(const std::string& text, const JsonLimits& limits) {
  return ParseText(text.data(), text.size(), text.capacity() - text.size() >= kJsonPadding, limits);
}

Outcome<JsonDocument> JsonDocument::ParseText(const char* data, std::size_t size, bool padded,
                                              const JsonLimits& limits) {
  if (size > limits.maxBytes)
    return Outcome<JsonDocument>::Failure("JSON text of " + std::to_string(size) +
                                          " bytes is larger than the cap of " + std::to_string(limits.maxBytes));
  JsonDocument doc;
  doc.impl_->parser = tSpareParser ? std::move(tSpareParser) : std::make_unique<dom::parser>();
  dom::parser& p = *doc.impl_->parser;
  if (p.max_depth() != limits.maxDepth || p.capacity() < size) {
    std::size_t capacity = std::max(p.capacity(), size);
    if (auto err = p.allocate(std::max<std::size_t>(capacity, 64), limits.maxDepth); err != simdjson::SUCCESS)
      return Outcome<JsonDocument>::Failure(std::string("could not allocate the JSON parser: ") +
                                            simdjson::error_message(err));
    PreferLargePagesUnder(p);
  }
  // An empty view may carry no pointer at all; the parser copies from it, so give it a real one.
  if (data == nullptr) data = "";
  // A text without padding is copied: small ones into the parser's own buffer (kept with it), large
  // ones into a copy that goes with this call, so the kept parser stays small.
  std::unique_ptr<char[]> copy;
  bool parserCopies = false;
  if (!padded) {
    if (size <= kKeepParserCapacity) {
      parserCopies = true;
    } else {
      copy.reset(new char[size + kJsonPadding]);
      std::memcpy(copy.get(), data, size);
      std::memset(copy.get() + size, 0, kJsonPadding);  // the parser reads into the padding
      data = copy.get();
    }
  }
  dom::element root;
  auto err = p.parse(data, size, parserCopies).get(root);
  if (err == simdjson::STRING_ERROR) {
    // A lone surrogate escape (half of a UTF-16 pair, cut by a sender) reads as U+FFFD.
    std::string fixed(data, size);
    if (const std::size_t n = ReplaceLoneSurrogateEscapes(fixed); n > 0) {
      Log::Warning(std::to_string(n) + " lone surrogate escape" + (n == 1 ? "" : "s") +
                   " in a JSON text replaced with U+FFFD");
      // The parser reads into the padding: it is written (zeros), never left as it was allocated.
      const std::size_t fixedSize = fixed.size();
      fixed.append(kJsonPadding, '\0');
      err = p.parse(fixed.data(), fixedSize, false).get(root);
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
