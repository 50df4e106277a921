#pragma once
// Records used by the JSON tests, the benchmark-style fixtures and the fuzz targets.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"
#include "engine/data/json.h"

namespace datatest {

enum class RideMode { TIME_ATTACK = 0, DRIFT = 1, DRIFT_KING = 2 };
KV_ENUM(RideMode, TIME_ATTACK, DRIFT, DRIFT_KING)

enum class Untabled : int { First = 0, Seventh = 7 };

struct Inner {
  int a = 5;
  std::string s = "inner";

  bool operator==(const Inner&) const = default;
  template <class V>
  static void Fields(V& v) {
    v("a", &Inner::a);
    v("s", &Inner::s);
  }
};

/// One field of every kind the readers map.
struct Probe {
  int i = 1;
  std::uint8_t u8 = 2;
  std::int64_t big = 3;
  std::uint32_t u32 = 4;
  float f = 1.5f;
  double d = 2.5;
  bool b = false;
  std::string s = "def";
  RideMode mode = RideMode::TIME_ATTACK;
  Untabled plain = Untabled::First;
  std::vector<int> replaced{1, 2};
  eng::AppendList<int> appended{1, 2};
  std::array<int, 3> arr{7, 8, 9};
  Inner inner;
  Inner custom{9, "custom"};  // a nested record whose owner sets other defaults
  std::vector<Inner> inners;
  std::optional<Inner> maybe;
  std::shared_ptr<Inner> shared;
  std::map<std::string, int> named;
  eng::Vector3 pos{1, 2, 3};
  eng::Color color{0.5f, 0.5f, 0.5f, 1.0f};
  int value = 10;   // two fields whose names differ only in case
  int Value = 20;
  int mass = 30;
  int runtime = 40;  // runtime state: never read nor written

  template <class V>
  static void Fields(V& v) {
    v("i", &Probe::i);
    v("u8", &Probe::u8);
    v("big", &Probe::big);
    v("u32", &Probe::u32);
    v("f", &Probe::f);
    v("d", &Probe::d);
    v("b", &Probe::b);
    v("s", &Probe::s);
    v("mode", &Probe::mode);
    v("plain", &Probe::plain);
    v("replaced", &Probe::replaced);
    v("appended", &Probe::appended);
    v("arr", &Probe::arr);
    v("inner", &Probe::inner);
    v("custom", &Probe::custom);
    v("inners", &Probe::inners);
    v("maybe", &Probe::maybe);
    v("shared", &Probe::shared);
    v("named", &Probe::named);
    v("pos", &Probe::pos);
    v("color", &Probe::color);
    v("value", &Probe::value);
    v("Value", &Probe::Value);
    v("mass", &Probe::mass);
    v("runtime", &Probe::runtime, eng::FieldFlags::NoSerialize);
  }
};

/// A derived record lists its base first.
struct BaseRecord {
  std::string name;
  template <class V>
  static void Fields(V& v) {
    v("name", &BaseRecord::name);
  }
};
struct DerivedRecord : BaseRecord {
  float torque = 300.0f;  ///< N·m
  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseRecord>(v);
    v("torque", &DerivedRecord::torque);
  }
};

}  // namespace datatest
