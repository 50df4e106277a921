#pragma once
// `GUIManager`: the game's single screen registry, a scene component of the boot scene that lives
// for the whole run; other code reaches it through the dependency injector.
//
// Panels. A panel type T (a `BaseGUIPanel` subclass) has at most one registered instance. It is made
// on the first `Show` or `GetPanel` from the template registered under "GUI/Panels/" + T's bare
// class name (`World::RegisterTemplate`; the template's root carries the T component), cloned under
// the main canvas, and reused while that canvas lives; hiding never destroys it. Lookups match the
// exact runtime type: a panel of a type derived from T never answers for T. The registry keeps its
// panels in creation order; bringing one to the front changes only the drawing order. A destroyed
// panel leaves the registry (its destroy hook, and a dead entry is never visited).
//
//   auto* popup = guiManager->GetPanel<BasePopupPanel>();   // made, neither moved nor shown
//   guiManager->Show<ReconnectPanel>();                     // made, moved on top, shown
//
// A request whose template is missing, or whose template root lacks the T component, logs the error
// and throws `PanelLoadError`; the clone is destroyed and nothing is registered.
//
// Main canvas. Each `BaseCanvas` makes itself the main canvas when it wakes; after every scene load
// the registry rescans the active canvases and the last one whose object is tagged "MAIN_CANVAS"
// wins ("Canvas founded: <name>"; more than one logs an error). Without a main canvas a new panel
// stays at the scene root and "canvas == null!" is logged.
//
// Back key. Each frame in which the input button "Cancel" (Escape on the desktop) goes down, the
// registry walks its panels topmost first (in drawing order: the root canvas's sort order, then the
// place in the hierarchy, so the panel shown last is first whichever was made first) and offers the
// key to each active and enabled one; the first that takes it ends the walk.
//
// Money checks raise exactly one of their two callbacks before returning, through the safe call;
// nothing is spent, sent or stored. Money is read from the wallet of `GuiNeighbours`.
//
// Main thread only.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/canvas_scaler.h"
#include "game/core/type_name.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_neighbours.h"

namespace eng {
class Scene;
enum class LoadSceneMode;
}  // namespace eng

namespace game {

class BaseCanvas;

/// A panel could not be made from its template.
class PanelLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GUIManager : public eng::Component {
 public:
  static constexpr std::string_view GUI_PANELS_RESOURCES_PATH = "GUI/Panels/";
  static constexpr std::string_view CANCEL_BUTTON_NAME = "Cancel";
  static constexpr std::string_view RENDER_TO_TEXTURE_LAYER_NAME = "RenderToTexture";
  static constexpr std::string_view MAIN_CANVAS_TAG = "MAIN_CANVAS";

  /// The template path of a panel type: "GUI/Panels/" + its bare class name.
  template <class T>
  static std::string TemplatePath() {
    return std::string(GUI_PANELS_RESOURCES_PATH) + TypeSimpleName<T>();
  }

  // Panels -----------------------------------------------------------------------------------
  /// Found or made and registered; moved to the front; its `Show` runs.
  template <class T>
  T* Show();
  /// Found or made and registered; neither moved nor shown.
  template <class T>
  T* GetPanel();
  /// Found only; null when T has no instance.
  template <class T>
  T* GetPanelFromInstances() const {
    return static_cast<T*>(Find(typeid(T)));
  }
  /// Found and hidden (its `Hide`); null when T has no instance. Never loads.
  template <class T>
  T* Hide() {
    T* p = GetPanelFromInstances<T>();
    if (p) p->Hide();
    return p;
  }
  /// Found and its object active in the hierarchy.
  template <class T>
  bool IsActive() const {
    T* p = GetPanelFromInstances<T>();
    return p && p->gameObject()->activeInHierarchy();
  }
  /// Found, enabled, and its object active in the hierarchy.
  template <class T>
  bool IsPanelActive() const {
    T* p = GetPanelFromInstances<T>();
    return p && p->isActiveAndEnabled();
  }
  /// Found and moved to the last place among its siblings (drawn on top). Never loads.
  template <class T>
  void BringToFront() {
    if (T* p = GetPanelFromInstances<T>()) p->transform()->SetAsLastSibling();
  }
  /// One new instance from the template, under the main canvas; not registered.
  template <class T>
  T* LoadFromResources() {
    return static_cast<T*>(Load(typeid(T), TemplatePath<T>()));
  }

  /// Hides the registered panel whose exact type has this bare class name; false when none.
  bool HideByTypeName(std::string_view typeName);
  /// The registered panel whose exact type has this bare class name, or null.
  BaseGUIPanel* FindByTypeName(std::string_view typeName) const;
  /// The registered panel whose type has this bare name, or else one made from its template
  /// ("GUI/Panels/" + name): moved on top and shown. Null, with nothing made, without a template.
  BaseGUIPanel* ShowByTypeName(std::string_view typeName);
  /// The live registered panels in creation order.
  std::vector<BaseGUIPanel*> panelsInstances() const;
  /// The live registered panels in drawing order, topmost (drawn last) first; panels drawn at the
  /// same place keep creation order, newest first.
  std::vector<BaseGUIPanel*> panelsTopmostFirst() const;

  /// Removes the panel from the registry (nothing when absent).
  void RemoveInstance(BaseGUIPanel* panel);

  // Canvases ---------------------------------------------------------------------------------
  void SetMainCanvas(BaseCanvas* canvas);
  /// Rescans the loaded scenes' active canvases for the tagged main canvas.
  void UpdateMainContextGO();
  /// The main canvas object, rescanning once when it is missing; null when there is none.
  eng::GameObject* GetAnyCanvasGO();
  eng::GameObject* mainCanvasGO() const { return mainCanvasGO_.get(); }
  BaseCanvas* mainCanvas() const;
  eng::CanvasScaler* mainCanvasScaler() const;
  /// Screen height in pixels / the reference height of the main canvas's scaler (1 without one).
  float GetCanvasScale() const;
  /// Toggles the main canvas's group opacity: 1 becomes 0, anything else becomes 1.
  void HideOrUnhideAllGUI();
  /// Hides the garage's centre panels that exist, and the bottom bar when asked.
  void HideCenterPanels(bool hideBottomPanel);

  // Money checks -----------------------------------------------------------------------------
  /// One currency: short of `cost`, the not-enough-money dialog shows the shortfall and
  /// `onNotEnoughMoney` runs; otherwise `onEnoughMoney` runs.
  void TryToSpendMoney(int cost, bool isSoftMoney, std::function<void()> onEnoughMoney,
                       std::function<void()> onNotEnoughMoney);
  /// Two currencies: short of either, the not-enough-money screen shows both missing amounts.
  void TryToSpendMoneyV2(int softCost, int hardCost, std::function<void()> onEnoughMoney,
                         std::function<void()> onNotEnoughMoney);

  // Shared screens ---------------------------------------------------------------------------
  /// Money and cars of the prize parts on the reward screen, then the chest openings.
  void ShowEarnedPrizes(const PrizeParts& prizes);
  /// The store at a section (`StorePanel.StoreGUISection`) through the garage bottom bar.
  void ShowStore(int storeSection);
  void ShowSubscriptionInfoPanel();

  // Money icons ------------------------------------------------------------------------------
  std::shared_ptr<eng::Sprite> goldMoneySpriteSmall, goldMoneySpriteBig, cashMoneySpriteSmall, cashMoneySpriteBig;
  /// The big sprite when asked and set, else the small one.
  std::shared_ptr<eng::Sprite> GetGoldMoneyIconSprite(bool bigSized) const {
    return bigSized && goldMoneySpriteBig ? goldMoneySpriteBig : goldMoneySpriteSmall;
  }
  std::shared_ptr<eng::Sprite> GetCashMoneyIconSprite(bool bigSized) const {
    return bigSized && cashMoneySpriteBig ? cashMoneySpriteBig : cashMoneySpriteSmall;
  }

  /// The back-key walk (run when "Cancel" goes down).
  void ProcessGlobalCancelButtonClick();

  void Awake() override;
  void Start() override;
  void Update() override;
  /// Shows the store's purchase popup while the platform's desktop store waits for the player.
  void FollowStorePurchaseDialog();
  /// Shows the desktop ads' card while one shows (its countdown redrawn each frame), hides it after.
  void FollowAdCard();
  void OnDestroy() override;

 private:
  BaseGUIPanel* Find(const std::type_info& type) const;
  BaseGUIPanel* Load(const std::type_info& type, const std::string& path);
  void Register(BaseGUIPanel* panel) { panels_.emplace_back(panel); }
  void OnSceneLoaded(eng::Scene* scene, eng::LoadSceneMode mode);
  void OnConnectionLost(std::string reason);
  void SubscribeToConnection();

  std::vector<eng::Ref<BaseGUIPanel>> panels_;
  eng::Ref<eng::GameObject> mainCanvasGO_;
  eng::Ref<BaseCanvas> mainCanvas_;
  eng::Ref<eng::CanvasScaler> mainCanvasScaler_;
  bool subscribed_ = false;
};

template <class T>
T* GUIManager::GetPanel() {
  static_assert(std::is_base_of_v<BaseGUIPanel, T>, "panels derive from BaseGUIPanel");
  if (T* found = GetPanelFromInstances<T>()) return found;
  T* made = LoadFromResources<T>();
  Register(made);
  return made;
}

template <class T>
T* GUIManager::Show() {
  T* panel = GetPanel<T>();
  panel->transform()->SetAsLastSibling();
  panel->Show();
  return panel;
}

}  // namespace game
