#pragma once
// The chest slot-type ids derived from the dictionary's slot types after every parse: the free,
// combo and centre slot kinds are the first slot types holding chest types 1, 2 and 3.
namespace game {

struct JSONDataHolder;

class ChestsDBHelper {
 public:
  /// Sets each id to the first slot type whose chestTypes hold 1 (free), 2 (combo) and 3 (centre);
  /// one that matches nothing logs an error ("Cant find FreeSlotType!11", "Cant find
  /// ComboSlotType!11", "Cant find CenterSlotType!11") and takes 1, 2 or 3.
  void UpdateSlotTypesInfo(const JSONDataHolder& holder);

  int FreeSlotTypeId() const { return freeSlotTypeId_; }
  int ComboSlotTypeId() const { return comboSlotTypeId_; }
  int CenterSlotTypeId() const { return centerSlotTypeId_; }

 private:
  int freeSlotTypeId_ = 1;
  int comboSlotTypeId_ = 2;
  int centerSlotTypeId_ = 3;
};

}  // namespace game
