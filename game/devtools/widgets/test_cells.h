#pragma once
// Small developer cells, each working where it is placed in a screen template (nothing in the game
// creates them), and the empty placeholders kept for the templates that name them.
//
// `ConfigItemTestGUI`: a track configuration cell: the track's minimap (the placeholder texture when
// the track has none), a select callback, the go button that starts a ride on the track, and the
// selected look (scale 1.07, the hider off).
// `IAPItemTestGUI`: an in-app product cell: the currency or offer mark, the name, the icon and
// "Get <id> <price>"; its buy button asks the purchase manager.
// `MoneyGUIItem`: a value followed by " s" (soft currency) or " h" (hard).
// Main thread only.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/image/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/iap_product_meta.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class GDManager;
class GUIManager;
class IAPManager;

class ConfigItemTestGUI : public eng::Component {
 public:
  eng::Ref<eng::Text> trackConfigNameText;
  eng::Ref<eng::Text> goButtonText;
  eng::Ref<eng::Button> selectButton;
  eng::Ref<eng::Image> hider;
  eng::Ref<eng::RawImage> miniMapImage;
  std::shared_ptr<eng::Texture2D> miniMapTempTexture;

  const TrackMeta& m_track() const { return track_; }
  const std::shared_ptr<eng::Texture2D>& miniMapTexture() const { return miniMapTexture_; }

  void Start() override;
  void SetTrackConfigInfo(const TrackMeta& track, std::function<void(eng::GameObject*, const TrackMeta&)> onSelect);
  void OnButtonGoClick();
  void SetSelected(bool selected);
  void RefreshGOButton();

  template <class V>
  static void Fields(V& v) {
    v("trackConfigNameText", &ConfigItemTestGUI::trackConfigNameText);
    v("goButtonText", &ConfigItemTestGUI::goButtonText);
    v("selectButton", &ConfigItemTestGUI::selectButton);
    v("hider", &ConfigItemTestGUI::hider);
    v("miniMapImage", &ConfigItemTestGUI::miniMapImage);
    v("m_gdManager", &ConfigItemTestGUI::m_gdManager);
    v("m_guiManager", &ConfigItemTestGUI::m_guiManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  TrackMeta track_;
  std::shared_ptr<eng::Texture2D> miniMapTexture_;
};

class IAPItemTestGUI : public eng::Component {
 public:
  eng::Ref<eng::Text> nameText;
  eng::Ref<eng::Text> buyForText;
  eng::Ref<eng::Text> buyButtonText;
  eng::Ref<eng::GameObject> cashIconGO;
  eng::Ref<eng::GameObject> goldIconGO;

  void Start() override;
  void SetIAPInfo(const IAPProductMeta& product);
  void OnBuyIAPButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("nameText", &IAPItemTestGUI::nameText);
    v("buyForText", &IAPItemTestGUI::buyForText);
    v("buyButtonText", &IAPItemTestGUI::buyButtonText);
    v("cashIconGO", &IAPItemTestGUI::cashIconGO);
    v("goldIconGO", &IAPItemTestGUI::goldIconGO);
    v("m_gdManager", &IAPItemTestGUI::m_gdManager);
    v("m_iapManager", &IAPItemTestGUI::m_iapManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<IAPManager> m_iapManager;
  IAPProductMeta m_iapMeta;
};

class MoneyGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> moneyValueText;
  int moneyValue = 0;

  void SetupScript(int value, bool isSoftCurrency);

  template <class V>
  static void Fields(V& v) {
    v("moneyValueText", &MoneyGUIItem::moneyValueText);
  }
};

// Empty placeholders.
class GarageTestGUI : public eng::Component {};
class TrackItemTestGUI : public eng::Component {};
class RideTestGUI : public eng::Component {};
class PhysDebugItemPanel : public eng::Component {};
class PhysDebugPanel : public BaseGUIPanel {};

}  // namespace game
