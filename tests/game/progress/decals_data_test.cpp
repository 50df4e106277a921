// The decal text and its compressed form: defaults, rounding in place, the round trip, null and
// empty texts, and the bounds on what is read.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/gzip.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/progress/decals_data.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

// Whole texts are compared, so the key names, their order and the number forms are pinned along
// with the default values: floats carry ".0", while the item id and the colour bytes are plain
// integers.
TEST(DecalsData, NewTreesAndLayersWriteTheirDefaults) {
  DecalsData empty;
  EXPECT_EQ(empty.Serialize(), "{\"i\":0,\"s\":[]}");
  DecalsData one;
  one.slots->emplace_back().decals->push_back(std::make_shared<DecalData>());
  EXPECT_EQ(one.Serialize(),
            "{\"i\":0,\"s\":[{\"d\":[{\"z\":-1,\"a\":{\"x\":0.0,\"y\":0.0},\"b\":0.0,\"c\":{\"x\":1.0,\"y\":1.0},"
            "\"d\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"e\":{\"x\":0.0,\"y\":0.0},\"g\":false,\"h\":false,"
            "\"f\":{\"r\":255,\"g\":255,\"b\":255,\"a\":255}}]}]}");
}

TEST(DecalsData, RoundsToThreeDecimalsTiesToEvenInPlaceAndReadsBack) {
  struct Case {
    float in, out;
  };
  // The first two inputs are exact in binary, so they are true ties: 62.5 thousandths go down to
  // 62 and 187.5 go up to 188, the even neighbour each time. 3e17 times 1000 is beyond a 64-bit
  // integer, and such a value has to come back unchanged.
  const Case cases[] = {{0.0625f, 0.062f}, {0.1875f, 0.188f}, {2.5f, 2.5f}, {-1.23456f, -1.235f}, {3e17f, 3e17f}};
  for (const auto& c : cases) EXPECT_EQ(DecalsData::LimitPrecision(c.in), c.out) << c.in;

  DecalsData tree;
  tree.lastSelectedSlot = 1;
  // Slot 0 stays empty, so the round trip also has to keep a slot without layers and the position
  // of the one after it.
  tree.slots->resize(2);
  auto layer = std::make_shared<DecalData>();
  layer->customizationItemId = 17;
  // -9.99951 is -9999.51 thousandths, which rounds to -10000 and reads back as -10.0.
  layer->decalPosition = {0.0625f, -9.99951f};
  layer->decalScale = {0.1875f, 3.0f};
  layer->decalMeshPointPosition = {1.0001f, 2.0f, -3.0f};
  layer->reflected = true;
  layer->decalColor32 = {10, 20, 30, 128};
  (*tree.slots)[1].decals->push_back(layer);
  // Writing rounds through the shared layer pointers, so it changes the layers the tree refers to
  // and not a private copy.
  const auto bytes = tree.SerializeCompressed();
  EXPECT_EQ(layer->decalPosition.x, 0.062f);  // the caller's layer holds the rounded value now
  auto back = DecalsData::DeserializeCompressed(bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->lastSelectedSlot, 1);
  ASSERT_EQ(back->slotCount(), 2u);
  ASSERT_EQ((*back->slots)[1].layers().size(), 1u);
  const DecalData& read = *(*back->slots)[1].layers()[0];
  EXPECT_EQ(read.customizationItemId, 17);
  EXPECT_EQ(read.decalPosition.y, -10.0f);
  EXPECT_EQ(read.decalScale.x, 0.188f);
  EXPECT_EQ(read.decalMeshPointPosition.x, 1.0f);
  EXPECT_TRUE(read.reflected);
  EXPECT_EQ(read.decalColor32.a, 128);
  // Both sides are already rounded here. Equal texts show that rounding a second time changes
  // nothing and that no written member is lost in the round trip.
  EXPECT_EQ(back->Serialize(), tree.Serialize());
}

TEST(DecalsData, NullEmptyAndBrokenInputs) {
  // Text that holds no tree is no error for the compressed reader: the result is a usable tree
  // whose slot list is present and empty.
  for (const char* text : {"", "null", "  null \n"}) {
    auto read = DecalsData::DeserializeCompressed(eng::Gzip::CompressText(text));
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->slotCount(), 0u);
    EXPECT_TRUE(read->slots.has_value());
  }
  // Unknown members ignored, missing ones at their defaults, any member order.
  auto partial = DecalsData::Deserialize("{\"s\":[{\"x\":1,\"d\":[{\"g\":true,\"z\":4}]}],\"q\":[1]}");
  // There are two levels to check: the outer result tells whether the text could be read, the
  // inner optional whether it held a tree. Both must hold before the double dereference.
  ASSERT_TRUE(partial);
  ASSERT_TRUE(partial->has_value());
  EXPECT_EQ((*partial)->slots->at(0).layers().at(0)->customizationItemId, 4);
  EXPECT_EQ((*partial)->slots->at(0).layers().at(0)->decalScale.y, 1.0f);

  const std::string deep = std::string(40, '[') + std::string(40, ']');
  // Valid text followed by blanks, 14 bytes over the limit, so only its length can get it refused.
  // A run of blanks packs very small, so the compressed reader has to apply the limit to the
  // unpacked text.
  const std::string tooBig = "{\"i\":0,\"s\":[]}" + std::string(DecalsData::kMaxTextBytes, ' ');
  // Refused both plain and compressed: a string where an integer belongs, a colour byte above 255,
  // an array left open, and nested arrays where slot objects belong.
  for (const std::string& text : {std::string("{\"i\":\"x\"}"), std::string("{\"s\":[{\"d\":[{\"f\":{\"r\":300}}]}]}"),
                                  std::string("[1,2"), "{\"s\":" + deep + "}"}) {
    EXPECT_FALSE(DecalsData::Deserialize(text)) << text;
    EXPECT_FALSE(DecalsData::DeserializeCompressed(eng::Gzip::CompressText(text))) << text;
  }
  EXPECT_FALSE(DecalsData::Deserialize(tooBig));
  EXPECT_FALSE(DecalsData::DeserializeCompressed(eng::Gzip::CompressText(tooBig)));
  // As plain text "{}" would be valid. The compressed reader must fail on it and not fall back to
  // reading it as text.
  const std::uint8_t notGzip[] = {'{', '}'};
  EXPECT_FALSE(DecalsData::DeserializeCompressed(notGzip));
}

// A null list and an empty one are different states: null reads as an absent optional and is
// written as null again, never as "[]".
TEST(DecalsData, NullListsStayNullAndWriteBackAsNull) {
  auto read = DecalsData::Deserialize("{\"i\":2,\"s\":null}");
  ASSERT_TRUE(read && read->has_value());
  DecalsData tree = std::move(**read);
  EXPECT_FALSE(tree.slots.has_value());
  EXPECT_EQ(tree.Serialize(), "{\"i\":2,\"s\":null}");
  auto slotNull = DecalsData::Deserialize("{\"s\":[{\"d\":null},{\"d\":[null,{\"z\":3}]}]}");
  ASSERT_TRUE(slotNull && slotNull->has_value());
  DecalsData& two = **slotNull;
  EXPECT_FALSE((*two.slots)[0].decals.has_value());
  // layers() can be called on a slot whose list is null; it gives an empty list.
  EXPECT_TRUE((*two.slots)[0].layers().empty());
  ASSERT_EQ((*two.slots)[1].layers().size(), 1u);  // the null layer is dropped
  // The 29 characters end just where the first kept layer would begin, so the check covers the
  // null list and the missing "i" written as 0.
  EXPECT_EQ(two.Serialize().substr(0, 29), "{\"i\":0,\"s\":[{\"d\":null},{\"d\":[");
  // A whole float keeps ".0"; a fraction is written as the shortest text that reads back.
  DecalsData one;
  auto layer = std::make_shared<DecalData>();
  layer->decalRotation = 90.0f;
  // Both values survive the rounding to three decimals. 0.1 has no exact float, so a writer with a
  // fixed number of digits could give a longer text.
  layer->decalPosition = {-2.125f, 0.1f};
  one.slots->emplace_back().decals->push_back(layer);
  const std::string text = one.Serialize();
  EXPECT_NE(text.find("\"a\":{\"x\":-2.125,\"y\":0.1},\"b\":90.0,"), std::string::npos) << text;
}

TEST(DecalsData, SafeSlotAccessorsClampAndGrow) {
  struct Case {
    int slots, lastSelected, max, expectSlot;
    std::size_t expectCount;
  } cases[] = {
      {5, 4, 3, 2, 5},   // beyond the highest count: the last allowed slot
      {0, 0, 3, 0, 1},   // none: one is made
      {2, -3, 3, 0, 2},  // below 0: the first
      {4, 1, 3, 1, 4},
      {2, 1, 0, 0, 2},   // a highest count below 1 counts as 1
  };
  for (const Case& c : cases) {
    DecalsData tree;
    for (int i = 0; i < c.slots; ++i) {
      tree.slots->emplace_back();
      (*tree.slots)[std::size_t(i)].decals->push_back(std::make_shared<DecalData>());
      (*tree.slots)[std::size_t(i)].layers().back()->customizationItemId = i;
    }
    tree.lastSelectedSlot = c.lastSelected;
    DecalsSlotData& shown = tree.GetLastSelectedSlotSafe(c.max);
    // Addresses are compared because the accessor must return the tree's own slot; edits made to a
    // copy would be lost.
    EXPECT_EQ(&shown, &(*tree.slots)[std::size_t(c.expectSlot)]) << c.slots << " " << c.lastSelected;
    EXPECT_EQ(tree.slotCount(), c.expectCount);
    EXPECT_EQ(tree.lastSelectedSlot, c.lastSelected);  // never changed by a read
  }
  DecalsData absent;
  absent.slots.reset();
  // With no list at all, the accessor makes the list and one slot, whatever index was asked for.
  // Where slots exist, as below, the index is clamped to them and nothing is added.
  DecalsSlotData* made = &absent.GetSlotSafe(7);
  ASSERT_EQ(absent.slotCount(), 1u);
  EXPECT_EQ(made, &absent.slots->at(0));
  DecalsData three;
  three.slots->resize(3);
  EXPECT_EQ(&three.GetSlotSafe(7), &three.slots->at(2));
  EXPECT_EQ(&three.GetSlotSafe(-1), &three.slots->at(0));

  DecalsData grow;
  grow.slots->resize(1);
  // Unlike the reads above, the setter stores the clamped index and adds slots up to it: 5 with a
  // highest count of 3 becomes index 2, so one slot grows to three.
  grow.SetLastSelectedSlot(5, 3);
  EXPECT_EQ(grow.slotCount(), 3u);
  EXPECT_EQ(grow.lastSelectedSlot, 2);
  DecalsData many;
  many.slots->resize(5);
  many.SetLastSelectedSlot(4, 3);  // slots beyond the highest count stay
  EXPECT_EQ(many.slotCount(), 5u);
  EXPECT_EQ(many.lastSelectedSlot, 4);
}

TEST(DecalsData, ColourBytesRoundHalfToEvenAndCloneCopiesStoredMembers) {
  DecalData layer;
  layer.SetDecalColor(eng::Color(1.2f, 0.5f, -0.1f, 1.0f));
  EXPECT_EQ(layer.decalColor32, eng::Color32(255, 128, 0, 255));  // 127.5 rounds to the even 128
  // 76.5, 2.5 and 1.5 go to the even 76, 2 and 2; rounding halves up would give 77 and 3 for the
  // first two.
  layer.SetDecalColor(eng::Color(0.3f, 2.5f / 255.0f, 1.5f / 255.0f, 0.0f));
  EXPECT_EQ(layer.decalColor32, eng::Color32(76, 2, 2, 0));
  layer.decalColor32 = {51, 0, 255, 102};
  EXPECT_FLOAT_EQ(layer.decalColor().r, 0.2f);
  EXPECT_FLOAT_EQ(layer.decalColor().a, 0.4f);

  // Each member gets a value other than its default, so one that Clone() leaves out shows up as a
  // difference in the text.
  layer.customizationItemId = 405;
  layer.decalPosition = {1, 2};
  layer.decalRotation = 30;
  layer.decalScale = {0.5f, 2};
  layer.decalMeshPointPosition = {1, 2, 3};
  layer.cameraRotation = {10, 20};
  layer.mirrored = true;
  layer.reflected = true;
  auto copy = layer.Clone();
  DecalsData a, b;
  a.slots->emplace_back().decals->push_back(copy);
  b.slots->emplace_back().decals->push_back(std::make_shared<DecalData>(layer));
  // Written without rounding, so the exact stored values are compared.
  EXPECT_EQ(a.SerializeWithoutRounding(), b.SerializeWithoutRounding());
}

class DecalsItemLookup : public ::testing::Test {
 protected:
  DecalsItemLookup() { db = DI::DependencyInjector::Resolve<DB>(); }
  DB* db;
};

TEST_F(DecalsItemLookup, KeepsTheItemWhileTheIdStaysAndLooksUpAgainForAnother) {
  DecalData layer;
  layer.customizationItemId = 401;
  EXPECT_EQ(layer.customizationItem(), nullptr);  // no dictionary yet
  ASSERT_TRUE(db->FinishLoadDictionaries(test::SampleDictionaryText()));
  // The id is still 401, so the earlier miss must not be remembered: once the dictionary is
  // loaded, the same layer has to find its item.
  const CustomizationItem* first = layer.customizationItem();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->fullImagePath, "decals/full/decal_1.png");
  layer.customizationItemId = 401;
  EXPECT_EQ(layer.customizationItem(), first);
  layer.customizationItemId = 402;
  ASSERT_NE(layer.customizationItem(), nullptr);
  EXPECT_EQ(layer.customizationItem()->id, 402);
  // The layer has just held item 402. An id without an item must give null and not the item found
  // before.
  for (int id : {0, -1, 99999}) {
    layer.customizationItemId = id;
    EXPECT_EQ(layer.customizationItem(), nullptr) << id;
  }
}

TEST(DecalsData, ServerDecalsAreHeldToTheDictionaryLimits) {
  DecalsDictSettings limits;  // 3 slots, 4 layers each
  limits.additionalSlotsCosts = {0, 15, 40};
  limits.defaultLayersCount = 4;
  // With both pack lists empty no further layers can be bought, which leaves the default count of
  // 4 as the limit.
  limits.softLayersPacksCosts.clear();
  limits.hardLayersPacksCosts.clear();
  auto tree = [](int slots, int layers) {
    DecalsData d;
    for (int s = 0; s < slots; ++s) {
      auto& slot = d.slots->emplace_back();
      for (int l = 0; l < layers; ++l) slot.decals->push_back(std::make_shared<DecalData>());
    }
    return d.SerializeCompressed();
  };
  // Exactly at both limits passes; the next two trees each go over just one of them.
  EXPECT_TRUE(DecalsData::ReadServerDecals(tree(3, 4), &limits));
  EXPECT_FALSE(DecalsData::ReadServerDecals(tree(4, 1), &limits));
  EXPECT_FALSE(DecalsData::ReadServerDecals(tree(1, 5), &limits));
  EXPECT_TRUE(DecalsData::ReadServerDecals(tree(1, 5), nullptr));  // no dictionary: the size caps only
  // One slot with one layer each, so the dictionary limits are not what refuses them. The causes
  // are non-finite numbers given as strings, 1e39, which is beyond the largest float (about
  // 3.4e38), and a negative colour byte.
  for (const char* text : {"{\"s\":[{\"d\":[{\"b\":\"NaN\"}]}]}", "{\"s\":[{\"d\":[{\"a\":{\"x\":1e39,\"y\":0}}]}]}",
                           "{\"s\":[{\"d\":[{\"f\":{\"r\":-1,\"g\":0,\"b\":0,\"a\":0}}]}]}",
                           "{\"s\":[{\"d\":[{\"c\":{\"x\":\"-Infinity\",\"y\":1}}]}]}"}) {
    EXPECT_FALSE(DecalsData::ReadServerDecals(eng::Gzip::CompressText(text), &limits)) << text;
  }
  const std::uint8_t notGzip[] = {1, 2, 3};
  EXPECT_FALSE(DecalsData::ReadServerDecals(notGzip, &limits));
  // A compressed "null" is a valid answer meaning no decals, and must not be confused with a
  // failed read.
  auto empty = DecalsData::ReadServerDecals(eng::Gzip::CompressText("null"), &limits);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->slotCount(), 0u);
}

}  // namespace
}  // namespace game
