#pragma once
// The one reader and writer of every payload class, driven by the class's Fields list (the rules are
// in protocol_payloads.h). A payload class's parse constructor and toServerObject are one line each:
// KV_PROTOCOL_PAYLOAD_IO(Name) in the class's .cpp file defines both over Read and Write below.
//
// A class may also declare `void CheckRead() const`, called after all its keys have been read; it
// throws PayloadError to refuse field values that are well-typed but unusable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/net/typed_object.h"
#include "game/core/protocol_payloads.h"

namespace game::payload_io {

/// Reads every listed field of `payload` from `object`, in list order; throws PayloadError.
template <class P>
void Read(const eng::net::TypedObject& object, P& payload);
/// A new typed object with every listed field of `payload`, in list order; throws PayloadError.
template <class P>
eng::net::TypedObject Write(const P& payload);

/// The wire kind of a field's C++ type.
template <class F>
constexpr eng::net::TypedKind WireKindOf();

/// Class name of a payload type without its scopes ("UserStateProxy").
std::string PayloadName(const std::type_info& type);

// ---- implementation ----

namespace detail {

template <class F>
struct IsProxyPtr : std::false_type {};
template <class T>
struct IsProxyPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
template <class F>
struct IsProxyList : std::false_type {};
template <class T>
struct IsProxyList<std::vector<std::shared_ptr<T>>> : std::true_type {
  using Element = T;
};

/// PayloadError for the value under `key`: absent, or of another kind than `expected`.
[[noreturn]] void ThrowBadValue(const eng::net::TypedObject& object, std::string_view key,
                                eng::net::TypedKind expected);
/// PayloadError for a none object field or list element that is to be written.
[[noreturn]] void ThrowNone(eng::net::TypedKind kind);

template <class F>
void ReadField(const eng::net::TypedObject& object, std::string_view key, F& field) {
  using eng::net::TypedKind;
  constexpr TypedKind kind = WireKindOf<F>();
  if constexpr (IsProxyPtr<F>::value) {
    const eng::net::TypedObject* nested = object.TryGetObject(key);
    if (!nested) ThrowBadValue(object, key, kind);
    field = std::make_shared<typename IsProxyPtr<F>::Element>(*nested);
  } else if constexpr (IsProxyList<F>::value) {
    const eng::net::TypedArray* array = object.TryGetArray(key);
    if (!array) ThrowBadValue(object, key, kind);
    field = ProtocolPayloads::serverToProxyList<typename IsProxyList<F>::Element>(*array);
  } else if constexpr (kind == TypedKind::String || kind == TypedKind::Bytes) {
    const F* value = nullptr;
    if constexpr (kind == TypedKind::String) value = object.TryGetString(key);
    if constexpr (kind == TypedKind::Bytes) value = object.TryGetBytes(key);
    if (value) {
      field = *value;
    } else {
      if (object.Contains(key)) ThrowBadValue(object, key, kind);
      field = F{};
    }
  } else {
    std::optional<std::conditional_t<std::is_enum_v<F>, std::int32_t, F>> value;
    if constexpr (kind == TypedKind::Bool) value = object.TryGetBool(key);
    if constexpr (kind == TypedKind::Int) value = object.TryGetInt(key);
    if constexpr (kind == TypedKind::Long) value = object.TryGetLong(key);
    if constexpr (kind == TypedKind::Float) value = object.TryGetFloat(key);
    if (value) {
      field = static_cast<F>(*value);
    } else {
      if (object.Contains(key)) ThrowBadValue(object, key, kind);
      field = F{};
    }
  }
}

template <class F>
void WriteField(eng::net::TypedObject& object, std::string_view key, const F& field) {
  using eng::net::TypedKind;
  constexpr TypedKind kind = WireKindOf<F>();
  if constexpr (IsProxyPtr<F>::value) {
    if (!field) ThrowNone(kind);
    object.PutObject(key, Write(*field));
  } else if constexpr (IsProxyList<F>::value) {
    object.PutArray(key, ProtocolPayloads::proxyListToServer(field));
  } else if constexpr (kind == TypedKind::Bool) {
    object.PutBool(key, field);
  } else if constexpr (kind == TypedKind::Int) {
    object.PutInt(key, static_cast<std::int32_t>(field));
  } else if constexpr (kind == TypedKind::Long) {
    object.PutLong(key, field);
  } else if constexpr (kind == TypedKind::Float) {
    object.PutFloat(key, field);
  } else if constexpr (kind == TypedKind::String) {
    object.PutString(key, field);
  } else {
    object.PutBytes(key, field);
  }
}

}  // namespace detail

template <class F>
constexpr eng::net::TypedKind WireKindOf() {
  using eng::net::TypedKind;
  if constexpr (std::is_same_v<F, bool>) return TypedKind::Bool;
  else if constexpr (std::is_same_v<F, std::int32_t>) return TypedKind::Int;
  else if constexpr (std::is_enum_v<F>) {
    static_assert(std::is_same_v<std::underlying_type_t<F>, std::int32_t>, "enums travel as 32-bit ints");
    return TypedKind::Int;
  } else if constexpr (std::is_same_v<F, std::int64_t>) return TypedKind::Long;
  else if constexpr (std::is_same_v<F, float>) return TypedKind::Float;
  else if constexpr (std::is_same_v<F, std::optional<std::string>>) return TypedKind::String;
  else if constexpr (std::is_same_v<F, std::optional<eng::net::Bytes>>) return TypedKind::Bytes;
  else if constexpr (detail::IsProxyPtr<F>::value) return TypedKind::Object;
  else if constexpr (detail::IsProxyList<F>::value) return TypedKind::Array;
  else static_assert(sizeof(F) == 0, "a payload field type with no wire kind");
}

template <class P>
void Read(const eng::net::TypedObject& object, P& payload) {
  using PayloadError = ProtocolPayloads::PayloadError;
  eng::ForEachField(payload, [&](std::string_view key, auto& field, eng::FieldFlags) {
    try {
      detail::ReadField(object, key, field);
    } catch (const PayloadError& e) {
      throw e.UnderKey(key, PayloadName(typeid(P)));
    }
  });
  if constexpr (requires { payload.CheckRead(); }) {
    try {
      payload.CheckRead();
    } catch (const PayloadError& e) {
      throw e.UnderKey({}, PayloadName(typeid(P)));
    }
  }
}

template <class P>
eng::net::TypedObject Write(const P& payload) {
  using PayloadError = ProtocolPayloads::PayloadError;
  eng::net::TypedObject object;
  eng::ForEachField(payload, [&](std::string_view key, const auto& field, eng::FieldFlags) {
    try {
      detail::WriteField(object, key, field);
    } catch (const PayloadError& e) {
      throw e.UnderKey(key, PayloadName(typeid(P)));
    }
  });
  return object;
}

}  // namespace game::payload_io

namespace game {

template <class T>
ProtocolPayloads::ProxyList<T> ProtocolPayloads::serverToProxyList(const eng::net::TypedArray& array,
                                                                   ElementConstructor<T> construct) {
  ProxyList<T> list;
  list.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    try {
      list.push_back(construct(array.At(i)));
    } catch (const PayloadError& e) {
      throw e.AtIndex(i);
    }
  }
  return list;
}

template <class T>
eng::net::TypedArray ProtocolPayloads::proxyListToServer(const ProxyList<T>& list) {
  eng::net::TypedArray array;
  array.Reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      if (!list[i]) payload_io::detail::ThrowNone(eng::net::TypedKind::Object);
      array.Add(payload_io::Write(*list[i]));
    } catch (const PayloadError& e) {
      throw e.AtIndex(i);
    }
  }
  return array;
}

}  // namespace game

/// Defines the parse constructor and toServerObject of payload class `Name` over the generic reader
/// and writer. Use inside namespace game, in the .cpp file of the class's group.
#define KV_PROTOCOL_PAYLOAD_IO(Name)                                                         \
  ProtocolPayloads::Name::Name(const eng::net::TypedObject& object) {                       \
    payload_io::Read(object, *this);                                                         \
  }                                                                                          \
  std::shared_ptr<const eng::net::TypedObject> ProtocolPayloads::Name::toServerObject() const { \
    return std::make_shared<const eng::net::TypedObject>(payload_io::Write(*this));          \
  }
