#pragma once
// Shared helpers of the payload tests: a filler that gives every field of a payload a distinct
// non-default value, and an editor that changes one value of a typed object at a key path.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/reflect.h"
#include "game/online/protocol/protocol.h"

namespace payload_test {

using eng::net::Bytes;
using eng::net::TypedArray;
using eng::net::TypedKind;
using eng::net::TypedObject;

/// Fills every field with a value that differs from its kind's default and from the other fields:
/// true, counters (longs above 2^32, so truncation shows), fractional floats, non-ASCII texts,
/// 57..60 bytes, nested payloads and two-element lists.
class Filler {
 public:
  template <class P>
  void Fill(P& payload) {
    eng::ForEachField(payload, [this](std::string_view, auto& field, eng::FieldFlags) { FillValue(field); });
  }

 private:
  template <class F>
  void FillValue(F& field) {
    ++counter_;
    if constexpr (std::is_same_v<F, bool>) {
      field = true;
    } else if constexpr (std::is_same_v<F, std::int32_t>) {
      field = counter_ % 2 ? counter_ : -counter_;
    } else if constexpr (std::is_enum_v<F>) {
      field = static_cast<F>(counter_);
    } else if constexpr (std::is_same_v<F, std::int64_t>) {
      field = (std::int64_t{1} << 40) + counter_;
    } else if constexpr (std::is_same_v<F, float>) {
      field = 0.25f + static_cast<float>(counter_);
    } else if constexpr (std::is_same_v<F, std::optional<std::string>>) {
      field = "s" + std::to_string(counter_) + " \xc3\xa9";
    } else if constexpr (std::is_same_v<F, std::optional<Bytes>>) {
      Bytes bytes(57 + counter_ % 4);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + counter_);
      field = std::move(bytes);
    } else if constexpr (requires { typename F::element_type; }) {
      field = std::make_shared<typename F::element_type>();
      Fill(*field);
    } else {
      using Element = typename F::value_type::element_type;
      field.clear();
      for (int i = 0; i < 2; ++i) {
        field.push_back(std::make_shared<Element>());
        Fill(*field.back());
      }
    }
  }

  int counter_ = 0;
};

/// A filled payload of class P.
template <class P>
P Filled() {
  P payload;
  Filler().Fill(payload);
  return payload;
}

/// The default value of a scalar kind, as a reader gives it for an absent key.
inline void PutDefault(TypedObject& object, std::string_view key, TypedKind kind) {
  switch (kind) {
    case TypedKind::Bool: object.PutBool(key, false); break;
    case TypedKind::Int: object.PutInt(key, 0); break;
    case TypedKind::Long: object.PutLong(key, 0); break;
    case TypedKind::Float: object.PutFloat(key, 0.0f); break;
    case TypedKind::String: object.PutString(key, std::nullopt); break;
    case TypedKind::Bytes: object.PutBytes(key, std::nullopt); break;
    default: throw std::logic_error("no default for objects and arrays");
  }
}

/// Applies `edit` to the object that holds the last key of `path` ("cars[1].dictId": the second
/// element of "cars", key "dictId"), rebuilding the objects and arrays on the way.
inline void EditAt(TypedObject& object, std::string_view path,
                   const std::function<void(TypedObject& holder, std::string_view key)>& edit) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    edit(object, path);
    return;
  }
  std::string_view head = path.substr(0, dot);
  const std::string_view rest = path.substr(dot + 1);
  const std::size_t bracket = head.find('[');
  if (bracket == std::string_view::npos) {
    TypedObject nested = object.GetObject(head);
    EditAt(nested, rest, edit);
    object.PutObject(head, std::move(nested));
    return;
  }
  const std::size_t index = std::stoul(std::string(head.substr(bracket + 1)));
  head = head.substr(0, bracket);
  TypedArray array = object.GetArray(head);
  EditAt(array.At(index), rest, edit);
  object.PutArray(head, std::move(array));
}

}  // namespace payload_test
