// Field lists and enum tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"

namespace sample {

// Checks field lists and enum name tables on small sample types. A type names its members in a
// static Fields template, and ForEachField passes the visitor a name, a reference and flags for
// each of them. The enum tables translate both ways between values and names.
enum class Mode { TIME_ATTACK = 0, DRIFT = 1, DRIFT_KING = 4 };
KV_ENUM(Mode, TIME_ATTACK, DRIFT, DRIFT_KING)

struct Base {
  int id = 0;
  template <class V>
  static void Fields(V& v) {
    v("id", &Base::id);
  }
};

struct Record : Base {
  float mass = 1.5f;
  std::string label = "x";
  enum class State { loading, riding };
  KV_ENUM_IN_CLASS(State, loading, riding)
  template <class V>
  static void Fields(V& v) {
    // Visiting the base first puts "id" ahead of the record's own fields. Record's Fields hides
    // the one in Base, so without this call "id" would be missing.
    eng::ReflectBase<Base>(v);
    v("mass", &Record::mass);
    v("best_local_drift_point_for_tack_id_", &Record::label, eng::FieldFlags::ReadOnly);
  }
};

}  // namespace sample

namespace {

TEST(ReflectTest, FieldsInListedOrderWithBaseFirstAndExternalNames) {
  sample::Record r;
  r.id = 3;
  std::vector<std::string> names;
  std::vector<bool> readOnly;
  eng::ForEachField(r, [&](std::string_view name, auto& field, eng::FieldFlags flags) {
    names.emplace_back(name);
    readOnly.push_back(eng::HasFlag(flags, eng::FieldFlags::ReadOnly));
    // The visitor gets the field itself, so the write reaches r.mass. The type test limits it to
    // the float and leaves the id and the label alone.
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>) field = 9.0f;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"id", "mass", "best_local_drift_point_for_tack_id_"}));
  EXPECT_EQ(readOnly, (std::vector<bool>{false, false, true}));
  EXPECT_FLOAT_EQ(r.mass, 9.0f);
  EXPECT_EQ(eng::FieldCount<sample::Record>(), 3u);
  static_assert(eng::Reflected<sample::Record>);
  static_assert(!eng::Reflected<std::string>);
}

TEST(ReflectTest, EnumTablesAtNamespaceScopeAndInsideClasses) {
  using sample::Mode;
  EXPECT_EQ(eng::EnumToString(Mode::DRIFT_KING), "DRIFT_KING");
  EXPECT_EQ(eng::EnumFromString<Mode>("DRIFT"), Mode::DRIFT);
  // Names match by exact case; an unknown one gives an empty optional.
  EXPECT_FALSE(eng::EnumFromString<Mode>("drift").has_value());
  // The values are 0, 1 and 4, so 2 lies inside the range but has no entry: its name is empty and
  // it does not count as defined.
  EXPECT_TRUE(eng::EnumToString(Mode(2)).empty());
  EXPECT_FALSE(eng::EnumIsDefined(Mode(2)));
  EXPECT_EQ(eng::EnumEntries<Mode>().size(), 3u);
  EXPECT_EQ(eng::EnumToString(sample::Record::State::riding), "riding");
  EXPECT_EQ(eng::EnumToInt(Mode::DRIFT_KING), 4);
}

}  // namespace
