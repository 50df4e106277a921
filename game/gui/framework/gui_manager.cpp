#include "game/gui/framework/gui_manager.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <typeindex>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/net/client_events.h"
#include "engine/platform/desktop_ads.h"
#include "engine/platform/desktop_store.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "game/core/dependency_injector.h"
#include "game/core/panel_names.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/shared_panels.h"
#include "game/online/connection/server_manager.h"

namespace game {
namespace {

/// The garage's centre panels, in the order they are hidden.
constexpr std::string_view kCenterPanels[] = {
    "MainChestPanel",   "CarsAndUpgradesPanel",     "SuperMainCustomizationPanel", "SelectRideModePanel",
    "SelectLeaguePanel", "StorePanel",              "CardInfoPanel",               "ChestInfoPanel",
    "ShopChestInfoPanel", "SelectTrainingTrackPanel", "FriendsPanel",              "CarMissionsPanel",
    "MainFreeRoamPanel", "BattlePassPanel",
};
// Exists for its initializer, which hands the names to `PanelNames` during static initialization;
// nothing reads the constant, hence `maybe_unused`. The names are plain strings, so the compiler
// does not notice when a panel class is renamed.
[[maybe_unused]] const int kCenterPanelsDeclared = PanelNames::Declare("GUIManager.HideCenterPanels", kCenterPanels);

/// Where an object is drawn: its root canvas's sort order, then the sibling indices from its scene
/// root down. A greater key (compared in order) is drawn later, so on top.
std::vector<int> DrawOrderKey(const eng::Component* c) {
  std::vector<int> path;
  for (const eng::Transform* t = c->transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
  const eng::Canvas* canvas = c->GetComponentInParent<eng::Canvas>(true);
  if (canvas) canvas = canvas->rootCanvas();
  path.push_back(canvas ? canvas->sortingOrder : 0);
  std::reverse(path.begin(), path.end());
  return path;
}

// How much of the cost the amount does not cover, 0 when it is covered: cost 500 with 320 gives
// 180, cost 300 with 320 gives 0. The subtraction runs in 64 bits because the difference of two
// ints can overflow an int.
int Missing(int cost, int amount) {
  const std::int64_t d = std::int64_t(cost) - std::int64_t(amount);
  return d > 0 ? int(d) : 0;
}

}  // namespace

// --- registry -----------------------------------------------------------------------------------

BaseGUIPanel* GUIManager::Find(const std::type_info& type) const {
  // `typeid(*p)` yields the runtime type, so a match is exact. The header's `static_cast<T*>` on
  // the result relies on that.
  for (const auto& ref : panels_) {
    BaseGUIPanel* p = ref.get();
    if (p && std::type_index(typeid(*p)) == std::type_index(type)) return p;
  }
  return nullptr;
}

BaseGUIPanel* GUIManager::FindByTypeName(std::string_view typeName) const {
  for (const auto& ref : panels_) {
    BaseGUIPanel* p = ref.get();
    // Compares bare class names, so two types that differ only by namespace would look alike here;
    // the one registered first wins.
    if (p && TypeSimpleName(typeid(*p)) == typeName) return p;
  }
  return nullptr;
}

BaseGUIPanel* GUIManager::ShowByTypeName(std::string_view typeName) {
  BaseGUIPanel* panel = FindByTypeName(typeName);
  if (!panel) {
    eng::World* world = gameObject()->world();
    eng::GameObject* original = world->GetTemplate(std::string(GUI_PANELS_RESOURCES_PATH) + std::string(typeName));
    if (!original) return nullptr;
    eng::GameObject* canvasGO = GetAnyCanvasGO();
    eng::GameObject* clone = world->Instantiate(original, canvasGO ? canvasGO->transform() : nullptr, false);
    for (const auto& c : clone->components()) {
      auto* p = dynamic_cast<BaseGUIPanel*>(c.get());
      if (p && TypeSimpleName(typeid(*p)) == typeName) {
        panel = p;
        break;
      }
    }
    if (!panel) {
      world->DestroyImmediate(clone);
      eng::Log::Error("Template of " + std::string(typeName) + " has no such panel on its root");
      return nullptr;
    }
    Register(panel);
  }
  panel->transform()->SetAsLastSibling();
  panel->Show();
  return panel;
}

// True means that the panel exists, not that it was visible: `Hide` also runs on a panel that is
// already hidden.
bool GUIManager::HideByTypeName(std::string_view typeName) {
  BaseGUIPanel* p = FindByTypeName(typeName);
  if (p) p->Hide();
  return p != nullptr;
}

std::vector<BaseGUIPanel*> GUIManager::panelsInstances() const {
  std::vector<BaseGUIPanel*> out;
  for (const auto& ref : panels_)
    if (BaseGUIPanel* p = ref.get()) out.push_back(p);
  return out;
}

std::vector<BaseGUIPanel*> GUIManager::panelsTopmostFirst() const {
  std::vector<std::pair<std::vector<int>, BaseGUIPanel*>> keyed;
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it)
    if (BaseGUIPanel* p = it->get()) keyed.emplace_back(DrawOrderKey(p), p);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<BaseGUIPanel*> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

// Makes an unregistered clone or throws `PanelLoadError`; registering is left to the caller. A
// missing canvas is logged but is no failure: the clone then gets no parent.
BaseGUIPanel* GUIManager::Load(const std::type_info& type, const std::string& path) {
  eng::World* world = gameObject()->world();
  eng::GameObject* original = world->GetTemplate(path);
  if (!original) {
    eng::Log::Error("Cant load panel template " + path);
    throw PanelLoadError("Cant load panel template " + path);
  }
  eng::GameObject* canvasGO = GetAnyCanvasGO();
  if (!canvasGO) eng::Log::Error("canvas == null!");
  eng::GameObject* clone = world->Instantiate(original, canvasGO ? canvasGO->transform() : nullptr, false);
  BaseGUIPanel* panel = nullptr;
  for (const auto& c : clone->components()) {
    auto* p = dynamic_cast<BaseGUIPanel*>(c.get());
    // The clone's own components are searched, not those of its children, and a subclass of the
    // requested type does not count.
    if (p && std::type_index(typeid(*p)) == std::type_index(type)) {
      panel = p;
      break;
    }
  }
  if (!panel) {
    // Destroyed at once, since the deferred `Destroy` would leave the useless clone in the scene
    // until the end of the frame.
    world->DestroyImmediate(clone);
    eng::Log::Error("Template " + path + " has no " + TypeSimpleName(type) + " on its root");
    throw PanelLoadError("Template " + path + " has no " + TypeSimpleName(type) + " on its root");
  }
  return panel;
}

void GUIManager::RemoveInstance(BaseGUIPanel* panel) {
  for (auto it = panels_.begin(); it != panels_.end(); ++it) {
    if (it->get() == panel) {
      // `erase` invalidates the iterator, so the loop has to end here; a panel type has one entry
      // at most.
      panels_.erase(it);
      return;
    }
  }
}

// --- canvases -----------------------------------------------------------------------------------

void GUIManager::SetMainCanvas(BaseCanvas* canvas) {
  if (!canvas) return;
  // The `Canvas` may sit on another object than the `BaseCanvas`, and panels must go under the
  // former; without one the component's own object serves.
  eng::Canvas* c = canvas->canvas.get();
  mainCanvasGO_ = c ? c->gameObject() : canvas->gameObject();
  mainCanvasScaler_ = canvas->canvasScaler.get();
  mainCanvas_ = canvas;
}

BaseCanvas* GUIManager::mainCanvas() const { return mainCanvas_.get(); }
eng::CanvasScaler* GUIManager::mainCanvasScaler() const { return mainCanvasScaler_.get(); }

void GUIManager::UpdateMainContextGO() {
  eng::World* world = gameObject()->world();
  int found = 0;
  // Each tagged canvas overwrites the one before, so the last wins. When none is tagged the cached
  // canvas stays as it was, which is why `GetAnyCanvasGO` checks it again after a rescan.
  for (BaseCanvas* canvas : world->FindObjectsOfType<BaseCanvas>()) {
    if (!canvas->gameObject()->CompareTag(MAIN_CANVAS_TAG)) continue;
    eng::Log::Info("Canvas founded: " + canvas->gameObject()->name());
    SetMainCanvas(canvas);
    ++found;
  }
  if (found > 1) eng::Log::Error("Founded more than 1 main canvases!!111");
}

eng::GameObject* GUIManager::GetAnyCanvasGO() {
  // An object marked for destruction still resolves until the end of the frame, so a live
  // reference alone does not prove that the canvas can take new children.
  if (!mainCanvasGO_ || mainCanvasGO_->destroyPending()) UpdateMainContextGO();
  eng::GameObject* go = mainCanvasGO_.get();
  return go && !go->destroyPending() ? go : nullptr;
}

float GUIManager::GetCanvasScale() const {
  eng::CanvasScaler* scaler = mainCanvasScaler_.get();
  // Guards the division below as well as the missing scaler. A 1080 pixel high screen with a
  // reference height of 720 gives 1.5.
  if (!scaler || scaler->referenceResolution.y <= 0) return 1.0f;
  return float(eng::Screen::height()) / scaler->referenceResolution.y;
}

void GUIManager::HideOrUnhideAllGUI() {
  eng::GameObject* go = mainCanvasGO_.get();
  if (!go) return;
  auto* group = go->GetComponent<eng::CanvasGroup>();
  if (!group) group = go->AddComponent<eng::CanvasGroup>();
  // The group's alpha is the toggle's whole state. The exact comparison means that a half-faded
  // 0.5 goes to 1 first, and to 0 on the next call.
  group->alpha = group->alpha == 1.0f ? 0.0f : 1.0f;
}

void GUIManager::HideCenterPanels(bool hideBottomPanel) {
  for (std::string_view name : kCenterPanels) HideByTypeName(name);
  if (hideBottomPanel) HideByTypeName("GarageBottomPanel");
}

// --- money checks -------------------------------------------------------------------------------

void GUIManager::TryToSpendMoney(int cost, bool isSoftMoney, std::function<void()> onEnoughMoney,
                                 std::function<void()> onNotEnoughMoney) {
  const IWallet& wallet = GuiNeighbours::wallet();
  const int amount = isSoftMoney ? wallet.softMoney() : wallet.hardMoney();
  const int shortfall = Missing(cost, amount);
  if (shortfall == 0) {
    eng::SafeCall(onEnoughMoney);
    return;
  }
  // The dialog may fail (a missing template, a broken translation); the check still answers.
  eng::GuardedCall([&] { GetPanel<BasePopupPanel>()->ShowNotEnoughMoneyWarning(shortfall, isSoftMoney, {}, {}, {}); });
  eng::SafeCall(onNotEnoughMoney);
}

// The currencies are judged apart; a surplus in one does not make up for the other. Costs of 100
// soft and 5 hard against 150 and 2 give missing amounts of 0 and 3, so the screen opens.
void GUIManager::TryToSpendMoneyV2(int softCost, int hardCost, std::function<void()> onEnoughMoney,
                                   std::function<void()> onNotEnoughMoney) {
  const IWallet& wallet = GuiNeighbours::wallet();
  const int missingSoft = Missing(softCost, wallet.softMoney());
  const int missingHard = Missing(hardCost, wallet.hardMoney());
  if (missingSoft == 0 && missingHard == 0) {
    eng::SafeCall(onEnoughMoney);
    return;
  }
  // The guard keeps a `PanelLoadError` from skipping the callback below.
  eng::GuardedCall([&] { Show<NotEnoughMoneyPanel>()->SetupData(missingSoft, missingHard); });
  eng::SafeCall(onNotEnoughMoney);
}

// --- shared screens -----------------------------------------------------------------------------

void GUIManager::ShowEarnedPrizes(const PrizeParts& prizes) {
  int soft = 0, hard = 0;
  std::vector<int> cars;
  PrizeParts chests;
  for (const auto& part : prizes) {
    if (!part) continue;
    // A chest part goes whole to the chest screens; the `continue` keeps its money and cars out of
    // the totals. Parts of 100 soft, a chest and a car give a reward screen with 100 and the car,
    // and a chest list of one.
    if (part->prize && part->prize->type == PrizeType::Chest) {
      chests.push_back(part);
      continue;
    }
    if (part->addedMoney) {
      soft += part->addedMoney->soft;
      hard += part->addedMoney->hard;
    }
    for (const auto& car : part->newCars)
      if (car) cars.push_back(car->dictId);
  }
  if (soft > 0 || hard > 0 || !cars.empty()) {
    // The list is captured by value because the callback may run after this function has returned.
    GetPanel<EarnedRewardPanel>()->ShowRewardPanel(soft, hard, cars, false, false, false, false, [chests] {
      GuiNeighbours::chestOpenings().ShowOpenChests(chests);
    });
    return;
  }
  GuiNeighbours::chestOpenings().ShowOpenChests(chests);
}

void GUIManager::ShowStore(int storeSection) {
  // The store page is the garage's: without the garage's store there is no bottom bar to open.
  if (IStoreScreens* store = GuiNeighbours::store()) store->ShowStore(*this, storeSection);
  else eng::Log::Error("Cant find GarageBottomPanel in instances!");
}

void GUIManager::ShowSubscriptionInfoPanel() { Show<SubscriptionInfoPanelV2>(); }

// --- back key -----------------------------------------------------------------------------------

void GUIManager::ProcessGlobalCancelButtonClick() {
  // A back action may hide, make or destroy panels: walk a snapshot, topmost first.
  std::vector<eng::Ref<BaseGUIPanel>> snapshot;
  for (BaseGUIPanel* p : panelsTopmostFirst()) snapshot.emplace_back(p);
  for (const auto& ref : snapshot) {
    BaseGUIPanel* p = ref.get();
    if (!p || !p->isActiveAndEnabled()) continue;
    if (p->ProcessGlobalBackButtonClick()) return;
  }
}

// --- lifecycle ----------------------------------------------------------------------------------

void GUIManager::Awake() {
  // A canvas that woke first may have cached "no registry"; from now on this one answers.
  DI::DependencyInjector::RemoveObject(this);
  gameObject()->world()->sceneLoaded.Add(this, &GUIManager::OnSceneLoaded);
}

void GUIManager::Start() { SubscribeToConnection(); }

void GUIManager::SubscribeToConnection() {
  // The flag is set once a source is found, and a source set in `GuiNeighbours` after that is not
  // picked up.
  if (subscribed_) return;
  eng::Event<std::string>* lost = nullptr;
  if (IConnectionEvents* events = GuiNeighbours::connectionEvents()) lost = &events->onConnectionLost();
  // Looked up without the injector, so that a run without a connection caches no "none" for it.
  else if (ServerManager* server = gameObject()->world()->FindObjectOfType<ServerManager>()) lost = &server->onConnectionLost();
  if (!lost) return;
  // Removing first keeps the handler from being attached twice.
  lost->Remove(this, &GUIManager::OnConnectionLost);
  lost->Add(this, &GUIManager::OnConnectionLost);
  subscribed_ = true;
}

void GUIManager::Update() {
  if (gameObject()->world()->input().GetButtonDown(CANCEL_BUTTON_NAME)) ProcessGlobalCancelButtonClick();
  FollowStorePurchaseDialog();
  FollowAdCard();
}

void GUIManager::FollowStorePurchaseDialog() {
  auto* store = dynamic_cast<eng::DesktopStore*>(&eng::Platform::store());
  if (!store) return;
  auto* panel = GetPanelFromInstances<StorePurchaseDialogPanel>();
  // `activeSelf` ignores the parents, so a panel under an inactive canvas still counts as shown
  // and is not opened again each frame.
  const bool shown = panel && panel->gameObject()->activeSelf();
  if (store->dialog().visible && !shown) {
    // Without a canvas the dialog waits for a later frame; `Show` would leave it at the scene
    // root.
    if (!GetAnyCanvasGO()) return;
    if ((panel = Show<StorePurchaseDialogPanel>())) panel->Setup(store->dialog());
  } else if (!store->dialog().visible && shown) {
    panel->Hide();
  }
}

void GUIManager::FollowAdCard() {
  auto* ads = dynamic_cast<eng::DesktopAds*>(&eng::Platform::ads());
  if (!ads) return;
  auto* panel = GetPanelFromInstances<AdCardPanel>();
  const bool shown = panel && panel->gameObject()->activeSelf();
  const eng::AdCard card = ads->card();
  if (card.visible) {
    if (!shown) {
      if (!GetAnyCanvasGO()) return;
      panel = Show<AdCardPanel>();
    }
    // Runs in the opening frame and in each one after it, unlike the purchase dialog, which is
    // filled once on opening.
    if (panel) panel->Setup(card);
  } else if (shown) {
    panel->Hide();
  }
}

void GUIManager::OnDestroy() {
  // The event belongs to the world and may outlive this component, so the handler must go with it.
  if (eng::World* world = gameObject()->world()) world->sceneLoaded.Remove(this, &GUIManager::OnSceneLoaded);
}

void GUIManager::OnSceneLoaded(eng::Scene*, eng::LoadSceneMode) { UpdateMainContextGO(); }

void GUIManager::OnConnectionLost(std::string reason) {
  // Other reasons open no screen from here.
  if (reason == eng::net::disconnect_reason::kIdle || reason == eng::net::disconnect_reason::kUnknown) Show<ReconnectPanel>();
}

}  // namespace game

KV_COMPONENT(game::GUIManager, "GUIManager");
