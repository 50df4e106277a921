// Every car of the sample dictionary drives on a tuning record of its own, and the records give
// the characters they were made for: quick cars, a super car that is the fastest and brakes
// shortest, a heavy car that brakes longest, drifters that hold more angle than the grip cars.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/data/files.h"
#include "engine/data/json_value.h"
#include "tools/car_report/car_report.h"

namespace game {
namespace {

std::map<int, std::string> DictionaryCars() {
  std::map<int, std::string> cars;
  auto text = eng::Files::ReadText(eng::Files::Join(eng::Files::dataPath(), "Dictionary/dictionaries_korvessa.json"));
  EXPECT_TRUE(text.ok());
  if (!text.ok()) return cars;
  auto doc = eng::JsonDocument::Parse(text.value());
  EXPECT_TRUE(doc.ok());
  if (!doc.ok()) return cars;
  doc.value().root().ForEachMember([&](std::string_view key, eng::JsonValue v) {
    if (key == "vehicles")
      v.ForEachElement([&](std::size_t, eng::JsonValue car) {
        int id = -1;
        std::string record;
        car.ForEachMember([&](std::string_view k, eng::JsonValue f) {
          if (k == "id") id = int(f.GetInt64());
          if (k == "vehicleSettingsName") record = f.GetString();
          return true;
        });
        cars[id] = record;
        return true;
      });
    return true;
  });
  return cars;
}

TEST(CarTuningTest, EachDictionaryCarHasItsOwnRecordWithItsCharacter) {
  const auto cars = DictionaryCars();
  ASSERT_GE(cars.size(), 7u);
  std::set<std::string> records;
  std::map<std::string, CarFigures> figures;
  for (const auto& [id, record] : cars) {
    SCOPED_TRACE(record);
    EXPECT_TRUE(records.insert(record).second) << "car " << id << " shares its record";
    CarFigures f;
    ASSERT_TRUE(MeasureCar(record, f));
    EXPECT_GT(f.zeroTo100, 0) << "reaches 100 km/h";
    EXPECT_LT(f.zeroTo100, 7.0f) << "s to 100 km/h";
    EXPECT_GE(f.topSpeed, 165.0f);
    EXPECT_GT(f.brakingFrom100, 0) << "comes to a stop";
    figures[record] = f;
  }
  const CarFigures& super = figures["corvane_z"];
  const CarFigures& heavy = figures["brakk_hauler"];
  for (const auto& [record, f] : figures) {
    if (record == "prototype") continue;  // the hidden car outruns everything
    if (record != "corvane_z") {
      EXPECT_GT(super.topSpeed, f.topSpeed) << record;
      EXPECT_LT(super.zeroTo100, f.zeroTo100) << record;
      EXPECT_LT(super.brakingFrom100, f.brakingFrom100) << record;
    }
    if (record != "brakk_hauler") {
      EXPECT_GT(heavy.brakingFrom100, f.brakingFrom100) << record;
    }
  }
  for (const char* drifter : {"kestrel_s13", "ridgeback_86", "saltire_rx"})
    for (const char* grip : {"vantor_gx", "marlow_r34"})
      EXPECT_GT(figures[drifter].handbrakeDriftAngle, figures[grip].handbrakeDriftAngle + 15) << drifter << " vs " << grip;
}

}  // namespace
}  // namespace game
