// The decal text and its compressed form: defaults, rounding in place, the round trip, null and
// empty texts, and the bounds on what is read.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/gzip.h"
#include "game/progress/decals_data.h"

namespace game {
namespace {

TEST(DecalsData, NewTreesAndLayersWriteTheirDefaults) {
  DecalsData empty;
  EXPECT_EQ(empty.Serialize(), "{\"i\":0,\"s\":[]}");
  DecalsData one;
  one.slots.emplace_back().decals.push_back(std::make_shared<DecalData>());
  EXPECT_EQ(one.Serialize(),
            "{\"i\":0,\"s\":[{\"d\":[{\"z\":-1,\"a\":{\"x\":0.0,\"y\":0.0},\"b\":0.0,\"c\":{\"x\":1.0,\"y\":1.0},"
            "\"d\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"e\":{\"x\":0.0,\"y\":0.0},\"g\":false,\"h\":false,"
            "\"f\":{\"r\":255,\"g\":255,\"b\":255,\"a\":255}}]}]}");
}

TEST(DecalsData, RoundsToThreeDecimalsTiesToEvenInPlaceAndReadsBack) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0.0625f, 0.062f}, {0.1875f, 0.188f}, {2.5f, 2.5f}, {-1.23456f, -1.235f}, {3e17f, 3e17f}};
  for (const auto& c : cases) EXPECT_EQ(DecalsData::LimitPrecision(c.in), c.out) << c.in;

  DecalsData tree;
  tree.lastSelectedSlot = 1;
  tree.slots.resize(2);
  auto layer = std::make_shared<DecalData>();
  layer->customizationItemId = 17;
  layer->decalPosition = {0.0625f, -9.99951f};
  layer->decalScale = {0.1875f, 3.0f};
  layer->decalMeshPointPosition = {1.0001f, 2.0f, -3.0f};
  layer->reflected = true;
  layer->decalColor32 = {10, 20, 30, 128};
  tree.slots[1].decals.push_back(layer);
  const auto bytes = tree.SerializeCompressed();
  EXPECT_EQ(layer->decalPosition.x, 0.062f);  // the caller's layer holds the rounded value now
  auto back = DecalsData::DeserializeCompressed(bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->lastSelectedSlot, 1);
  ASSERT_EQ(back->slots.size(), 2u);
  ASSERT_EQ(back->slots[1].decals.size(), 1u);
  const DecalData& read = *back->slots[1].decals[0];
  EXPECT_EQ(read.customizationItemId, 17);
  EXPECT_EQ(read.decalPosition.y, -10.0f);
  EXPECT_EQ(read.decalScale.x, 0.188f);
  EXPECT_EQ(read.decalMeshPointPosition.x, 1.0f);
  EXPECT_TRUE(read.reflected);
  EXPECT_EQ(read.decalColor32.a, 128);
  EXPECT_EQ(back->Serialize(), tree.Serialize());
}

TEST(DecalsData, NullEmptyAndBrokenInputs) {
  for (const char* text : {"", "null", "  null \n"}) {
    auto read = DecalsData::DeserializeCompressed(eng::Gzip::CompressText(text));
    ASSERT_TRUE(read) << text;
    EXPECT_TRUE(read->slots.empty());
  }
  // Unknown members ignored, missing ones at their defaults, any member order.
  auto partial = DecalsData::Deserialize("{\"s\":[{\"x\":1,\"d\":[{\"g\":true,\"z\":4}]}],\"q\":[1]}");
  ASSERT_TRUE(partial);
  ASSERT_TRUE(partial->has_value());
  EXPECT_EQ((*partial)->slots.at(0).decals.at(0)->customizationItemId, 4);
  EXPECT_EQ((*partial)->slots.at(0).decals.at(0)->decalScale.y, 1.0f);

  const std::string deep = std::string(40, '[') + std::string(40, ']');
  const std::string tooBig = "{\"i\":0,\"s\":[]}" + std::string(DecalsData::kMaxTextBytes, ' ');
  for (const std::string& text : {std::string("{\"i\":\"x\"}"), std::string("{\"s\":[{\"d\":[{\"f\":{\"r\":300}}]}]}"),
                                  std::string("[1,2"), "{\"s\":" + deep + "}"}) {
    EXPECT_FALSE(DecalsData::Deserialize(text)) << text;
    EXPECT_FALSE(DecalsData::DeserializeCompressed(eng::Gzip::CompressText(text))) << text;
  }
  EXPECT_FALSE(DecalsData::Deserialize(tooBig));
  EXPECT_FALSE(DecalsData::DeserializeCompressed(eng::Gzip::CompressText(tooBig)));
  const std::uint8_t notGzip[] = {'{', '}'};
  EXPECT_FALSE(DecalsData::DeserializeCompressed(notGzip));
}

}  // namespace
}  // namespace game
