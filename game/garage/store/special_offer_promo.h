#pragma once
// The garage's own advertising of the membership and the special offers.
//
// `SpecialOfferPromoShower`: one for the run, made by the garage canvas. It counts garage loads
// (stored "garageLoadsCount", and this run's) on every `GarageCanvas::onGarageGUILoaded`, and after
// each load decides whether to show something, in order: nothing before the tutorial is behind and
// three loads have passed, nothing when no offer runs and the player is a member, nothing on the
// run's first garage; then, for a random r in [0, 100): the membership screen when r < 30 and not a
// member; offer 5 while car 34 is not owned and r < 80; the first running offer not yet promoted
// (a car offer only on an odd load count), remembered in "showedPromosIdList"; otherwise, on the
// loads the period allows, a random running car offer. The random source is injectable.
//
// `SpecialOfferPromoPanel`: one offer's promo: its picture panel (car, chest, gems or coins), its
// league, the money it adds, its time left when under 7 days, and its price; buying goes to the
// purchase manager. A car or chest the dictionary lacks leaves its picture empty, logged.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/core/prefs_saved_data.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"

namespace eng {
class World;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
class IAPManager;
class SpecialOfferInstance;
class TutorialManager;
struct SpecialOfferMeta;

/// The ids of the offers already promoted, stored as {"values":[...]}.
struct IntListHolder {
  std::vector<int> values;
  /// Adds an id not yet held.
  void Add(int value);
  bool Contains(int value) const;

  template <class V>
  static void Fields(V& v) {
    v("values", &IntListHolder::values);
  }
};

struct SpecialOfferPromoShowerServices {
  /// Whether the tutorial is behind the player (none: the tutorial manager's steps).
  std::function<bool()> tutorialFinished;
  /// A uniform integer in [0, n) (none: a generator seeded once per run).
  std::function<int(int)> randomBelow;
};

class SpecialOfferPromoShower {
 public:
  static constexpr const char* SHOWED_PROMOS_KEY_NAME = "showedPromosIdList";

  explicit SpecialOfferPromoShower(SpecialOfferPromoShowerServices services = {});
  ~SpecialOfferPromoShower();
  SpecialOfferPromoShower(const SpecialOfferPromoShower&) = delete;
  SpecialOfferPromoShower& operator=(const SpecialOfferPromoShower&) = delete;

  /// After a garage load: shows the membership screen or an offer's promo when the rules say so.
  void CheckIfNeedToShowPromo();
  void ShowSpecialOfferPromo(int specialOfferId);

  int garageLoadsCount();
  int garageLoadsCountInSession() const { return garageLoadsCountInSession_; }
  const IntListHolder& showedPromoIdList() const { return showedPromoIdList_; }

 private:
  void OnGarageGUILoaded();
  bool TutorialFinished() const;
  int RandomBelow(int n);
  std::vector<std::shared_ptr<SpecialOfferInstance>> ActiveOffers() const;

  SpecialOfferPromoShowerServices services_;
  PrefsSavedDataInt garageLoadsCount_;
  int garageLoadsCountInSession_ = 0;
  IntListHolder showedPromoIdList_;
};

class SpecialOfferPromoPanel : public BaseGUIPanel {
 public:
  static constexpr float MAX_TIME_LEFT_TO_SHOW_ENDSIN_PANEL = 604800;  ///< s, 7 days

  SpecialOfferPromoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> leagueHeaderText, offerEndsInText, additionalSoftMoneyText, additionalHardMoneyText;
  eng::Ref<eng::GameObject> offerEndsPanel, additionalMoneyPanel, additionalSoftMoneyPanel, additionalHardMoneyPanel;
  eng::Ref<TextLocalizationWithParams> specialOfferPriceTextLocParam;
  eng::Ref<eng::GameObject> carPicturePanel, chestPicturePanel, coinsPicturePanel, gemsPicturePanel;
  eng::Ref<eng::RawImage> soCarRawImage, soChestRawImage;

  const SpecialOfferMeta* specialOffer() const { return specialOffer_; }
  const std::shared_ptr<SpecialOfferInstance>& specialOfferInstance() const { return specialOfferInstance_; }

  void Show() override;
  void SetupPanelForSpecialOffer(int specialOfferId);
  void OnBuyButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leagueHeaderText", &SpecialOfferPromoPanel::leagueHeaderText);
    v("offerEndsInText", &SpecialOfferPromoPanel::offerEndsInText);
    v("additionalSoftMoneyText", &SpecialOfferPromoPanel::additionalSoftMoneyText);
    v("additionalHardMoneyText", &SpecialOfferPromoPanel::additionalHardMoneyText);
    v("offerEndsPanel", &SpecialOfferPromoPanel::offerEndsPanel);
    v("additionalMoneyPanel", &SpecialOfferPromoPanel::additionalMoneyPanel);
    v("additionalSoftMoneyPanel", &SpecialOfferPromoPanel::additionalSoftMoneyPanel);
    v("additionalHardMoneyPanel", &SpecialOfferPromoPanel::additionalHardMoneyPanel);
    v("specialOfferPriceTextLocParam", &SpecialOfferPromoPanel::specialOfferPriceTextLocParam);
    v("carPicturePanel", &SpecialOfferPromoPanel::carPicturePanel);
    v("chestPicturePanel", &SpecialOfferPromoPanel::chestPicturePanel);
    v("coinsPicturePanel", &SpecialOfferPromoPanel::coinsPicturePanel);
    v("gemsPicturePanel", &SpecialOfferPromoPanel::gemsPicturePanel);
    v("soCarRawImage", &SpecialOfferPromoPanel::soCarRawImage);
    v("soChestRawImage", &SpecialOfferPromoPanel::soChestRawImage);
    v("m_dbManager", &SpecialOfferPromoPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void ShowPicturePanel(const eng::Ref<eng::GameObject>& shown);

  DI::Dependency<DB> m_dbManager;
  const SpecialOfferMeta* specialOffer_ = nullptr;
  std::shared_ptr<SpecialOfferInstance> specialOfferInstance_;
};

/// Registers "GUI/Panels/SpecialOfferPromoPanel".
void RegisterSpecialOfferPromoPanelTemplate(eng::World& world);

}  // namespace game
