#include "game/devtools/widgets/test_cells.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/app/ride_state.h"
#include "game/core/states/states.h"
#include "game/content/loader_helper.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

void ConfigItemTestGUI::Start() { DI::DependencyInjector::InjectObjectsInto(this); }

void ConfigItemTestGUI::SetTrackConfigInfo(const TrackMeta& track,
                                           std::function<void(eng::GameObject*, const TrackMeta&)> onSelect) {
  track_ = track;
  miniMapTexture_ = miniMapTempTexture;
  if (eng::RawImage* image = miniMapImage.get()) {
    if (track.minimapTexturePath.empty()) image->SetTexture(miniMapTempTexture);
    else LoaderHelper::LoadTextureToImage(track.minimapTexturePath, image, {});
    if (!track.minimapTexturePath.empty()) miniMapTexture_ = image->texture();
  }
  if (eng::Button* button = selectButton.get()) {
    eng::Ref<ConfigItemTestGUI> self(this);
    button->onClick.AddListener(eng::HandlerKey::Of("ConfigItemTestGUI.select"), [self, onSelect] {
      ConfigItemTestGUI* cell = self.get();
      if (cell && onSelect) onSelect(cell->gameObject(), cell->track_);
    }, this);
  }
}

void ConfigItemTestGUI::OnButtonGoClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  gd->SetLastSelectedTrackId(track_.id);
  States::Change<RideState>();
}

void ConfigItemTestGUI::SetSelected(bool selected) {
  const float s = selected ? 1.07f : 1.0f;
  transform()->SetLocalScale({s, s, s});
  if (eng::Image* h = hider.get()) h->SetEnabled(!selected);
}

void ConfigItemTestGUI::RefreshGOButton() {
  if (GDManager* gd = m_gdManager.get()) (void)gd->isTrackBought(track_.id);
}

void IAPItemTestGUI::Start() { DI::DependencyInjector::InjectObjectsInto(this); }

void IAPItemTestGUI::SetIAPInfo(const IAPProductMeta& product) {
  m_iapMeta = product;
  if (eng::GameObject* cash = cashIconGO.get()) cash->SetActive(product.iapType == InappType::HardCurrency);
  if (eng::GameObject* gold = goldIconGO.get()) gold->SetActive(product.iapType == InappType::SpecialOffer);
  if (nameText)
    nameText->SetText(product.iapType == InappType::HardCurrency
                          ? std::to_string(product.purchasedHardMoney)
                          : "spOfferId" + std::to_string(product.purchasedSpecialOfferDictId));
  if (auto* image = gameObject()->GetComponent<eng::RawImage>()) LoaderHelper::LoadTextureToImage(product.iconPath, image, {});
  if (buyButtonText) buyButtonText->SetText("Get " + product.id + " " + product.price);
}

void IAPItemTestGUI::OnBuyIAPButtonClick() {
  if (IAPManager* iap = m_iapManager.get()) iap->TryToBuyIAP(m_iapMeta.id);
}

void MoneyGUIItem::SetupScript(int value, bool isSoftCurrency) {
  moneyValue = value;
  if (moneyValueText) moneyValueText->SetText(std::to_string(value) + (isSoftCurrency ? " s" : " h"));
}

}  // namespace game

KV_COMPONENT(game::ConfigItemTestGUI, "ConfigItemTestGUI");
KV_COMPONENT(game::IAPItemTestGUI, "IAPItemTestGUI");
KV_COMPONENT(game::MoneyGUIItem, "MoneyGUIItem");
KV_COMPONENT(game::GarageTestGUI, "GarageTestGUI");
KV_COMPONENT(game::TrackItemTestGUI, "TrackItemTestGUI");
KV_COMPONENT(game::RideTestGUI, "RideTestGUI");
KV_COMPONENT(game::PhysDebugItemPanel, "PhysDebugItemPanel");
KV_COMPONENT(game::PhysDebugPanel, "PhysDebugPanel");
