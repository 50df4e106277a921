#pragma once
// `CarTextDataSubpanel`: the selected car's stats texts on the garage home: its name, its rarity
// (localised, upper case), its level (the owned car's, 1 when not owned, as the level text's
// parameter) and its drift-point multiplier "x{0:f2}" (the car's own plus its level bonus).
// While enabled it writes them again, for the same car, when the language changes.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"

namespace game {

class TextLocalizationWithParams;

class CarTextDataSubpanel : public eng::Component {
 public:
  eng::Ref<eng::Text> carNameText;
  eng::Ref<eng::Text> carRarityText;
  eng::Ref<TextLocalizationWithParams> carLevelText;
  eng::Ref<eng::Text> driftPointsBonusText;

  void SetupTexts(int carId);

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("carNameText", &CarTextDataSubpanel::carNameText);
    v("carRarityText", &CarTextDataSubpanel::carRarityText);
    v("carLevelText", &CarTextDataSubpanel::carLevelText);
    v("driftPointsBonusText", &CarTextDataSubpanel::driftPointsBonusText);
  }

 private:
  void OnLanguageChanged();

  int shownCarId_ = -1;  ///< the car of the last SetupTexts, -1 before the first
};

}  // namespace game
