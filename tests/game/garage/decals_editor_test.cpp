// The decal editor on a showroom car built by the game's car factory, with a recorded account:
// opening from the server and from the cache, the layer limit rule, picks, the layer order at its
// ends, copies at the limit, the slot bar and slot switches, the handles' gestures and the pinch,
// the palette, the save flow with its purchase screen, the layer-pack screen, and how the screens
// look at both sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/layers.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/ui/selectable.h"
#include "engine/ui/event_system.h"
#include "engine/core/input.h"
#include "game/content/db.h"
#include "game/content/track/content_bundles.h"
#include "game/customisation/customization_controller.h"
#include "game/garage/customize/customization_panels.h"
#include "game/garage/customize/decal_colors.h"
#include "game/garage/customize/decal_handles.h"
#include "game/garage/customize/decal_purchase_panels.h"
#include "game/garage/customize/decals_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/showroom/garage_orbit_rotator.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_neighbours.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using P = ProtocolPayloads;
constexpr int kCar = 1;

std::shared_ptr<DecalData> Layer(int itemId, eng::Color32 colour = {255, 255, 255, 255}) {
  auto layer = std::make_shared<DecalData>();
  layer->customizationItemId = itemId;
  layer->decalColor32 = colour;
  return layer;
}

std::shared_ptr<DecalsData> Design(std::vector<std::shared_ptr<DecalData>> layers, int slots = 1) {
  auto d = std::make_shared<DecalsData>();
  d->slots->resize(std::size_t(slots));
  for (auto& l : layers) d->slots->at(0).decals->push_back(l);
  return d;
}

class DecalsEditorScreenTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::PhysicsWorld::Of(*world);
    GlobalOverallSettings();
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());  // as the game's start-up does
    // The garage as the game builds it: the showroom scene with its camera, the orbit camera on it.
    world->RegisterScene("Garage", [](eng::Scene&) {
      ASSERT_TRUE(ContentBundles::BuildScene("Garage"));
      AddShowroomToGarageScene();
      GarageCanvas::Spawn();
    });
  }
  void TearDown() override {
    RideNeighbours::SetCarCustomizer(nullptr);
    GarageTest::TearDown();
    eng::Files::SetDataPath("");
  }
  /// Logs in with the car's record, enters the garage with its showroom and the customisation
  /// screen, and opens the editor from its decals section. `owned`: item ids owned for the car.
  DecalsPanel* Open(int layersCount = 10, int slotsCount = 1, std::vector<int> owned = {}, int packsSoft = 0,
                    int packsHard = 0) {
    auto state = UserState();
    state->moneyState = Money(100000, 1000, 30);
    wallet.soft = 100000;
    wallet.hard = 1000;
    auto car = Car(kCar);
    car->layersCount = layersCount;
    car->slotsCount = slotsCount;
    car->layerPacksSoft = packsSoft;
    car->layerPacksHard = packsHard;
    state->cars = {car};
    for (int id : owned) state->customizations.push_back(std::make_shared<Protocol::CustomizationProxy>(id, kCar));
    Login(state);
    decals()->OnLogin(gd->userDataController()->innerServerUserId);
    gd->SetLastSelectedCarId(kCar);
    EnterGarage();
    StepSeconds(0.02f, 5);
    manager->GetPanelFromInstances<GarageBottomPanel>()->OnGarageButtonClick();
    Step();
    manager->GetPanelFromInstances<MainCustomizationPanel>()->OnDecalsSectionButtonClick();
    Step();
    return editor();
  }
  /// The editor on a design for a car record with these values: the first call logs in and opens
  /// it; later calls close it, change the record (and its decal version, so the cache misses) and
  /// open it again.
  DecalsPanel* OpenWith(std::shared_ptr<DecalsData> design, int layersCount = 10, int slotsCount = 1, std::vector<int> owned = {},
                        int packsSoft = 0, int packsHard = 0) {
    if (!opened_) {
      opened_ = true;
      Open(layersCount, slotsCount, owned, packsSoft, packsHard);
    } else {
      manager->Hide<BuyDecalsLayersPanel>();
      manager->Hide<SelectDecalsToBuyPanel>();
      manager->Hide<BasePopupPanel>();
      manager->GetPanelFromInstances<SuperMainCustomizationPanel>()->ShowMainCustomizationPanel();
      Step();
      auto car = gd->carsController()->GetCarData(kCar);
      car->layersCount = layersCount;
      car->slotsCount = slotsCount;
      car->layerPacksSoft = packsSoft;
      car->layerPacksHard = packsHard;
      car->decalsVersion = ++version_;
      CustomizationManager* customization = DI::DependencyInjector::Resolve<CustomizationManager>();
      customization->customizationItems.clear();
      for (int id : owned) customization->customizationItems.push_back(std::make_shared<Protocol::CustomizationProxy>(id, kCar));
      manager->GetPanelFromInstances<MainCustomizationPanel>()->OnDecalsSectionButtonClick();
      Step();
    }
    AnswerDecals(design, version_);
    Step(2);
    return editor();
  }
  void AnswerDecals(const std::shared_ptr<DecalsData>& design, int version = 0) {
    Answer("gdecal_resp", P::FullDecalDataProxy(gd->userDataController()->innerServerUserId, kCar, version,
                                                 design->SerializeCompressed()));
  }
  DecalsPanel* editor() const { return manager->GetPanelFromInstances<DecalsPanel>(); }
  DecalsManager* decals() const { return DI::DependencyInjector::Resolve<DecalsManager>(); }
  int Layers() const { return int(decals()->decalsInstances().size()); }
  DecalCustomizationGUIItem* PickerCell(int itemId) const {
    for (const auto& c : editor()->decalCells())
      if (c && c->dataItem() && c->dataItem()->id == itemId) return dynamic_cast<DecalCustomizationGUIItem*>(c.get());
    return nullptr;
  }
  DecalEditorInstanceGUIItem* LayerCell(int index) const {
    return editor()->CellOf(decals()->decalsInstances().at(std::size_t(index)));
  }
  std::vector<int> LayerItems() const {
    std::vector<int> out;
    for (const auto& i : decals()->decalsInstances()) out.push_back(i->decalData->customizationItemId);
    return out;
  }
  std::vector<eng::net::TypedObject> Sent(const std::string& command) const {
    std::vector<eng::net::TypedObject> out;
    for (const auto& r : requests)
      if (r.first == command) out.push_back(r.second);
    return out;
  }
  void Record() {
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("decal editor test sends"),
                                    [this](const std::string& command, const eng::net::TypedObject& body, bool) {
                                      sent.push_back(command);
                                      requests.emplace_back(command, body);
                                    }};
  }
  bool PopupShows(const std::string& headerKey) const {
    auto* popup = manager->GetPanelFromInstances<BasePopupPanel>();
    if (!popup || !popup->gameObject()->activeSelf()) return false;
    for (auto* t : popup->gameObject()->GetComponentsInChildren<TextLocalization>(false))
      if (t->key == headerKey) return true;
    return false;
  }
  bool Shown(const char* panel) const {
    if (std::string(panel) == "BuyDecalsLayersPanel") return manager->IsActive<BuyDecalsLayersPanel>();
    if (std::string(panel) == "SelectDecalsToBuyPanel") return manager->IsActive<SelectDecalsToBuyPanel>();
    return false;
  }

  std::vector<std::pair<std::string, eng::net::TypedObject>> requests;
  bool opened_ = false;
  int version_ = 0;
};

TEST_F(DecalsEditorScreenTest, OpensFromTheServerAndNextTimeFromTheCacheAndClosingDropsEdits) {
  Record();
  DecalsPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(manager->IsActive<DecalsPanel>());
  EXPECT_FALSE(manager->IsActive<MainCustomizationPanel>());
  EXPECT_FALSE(panel->editorReady()) << "waits for the server";
  EXPECT_GE(SentCount("gdecal_req"), 1);
  EXPECT_EQ(panel->groupCells().size(), 2u) << "groups that hold decals";
  EXPECT_EQ(panel->decalCells().size(), 4u) << "the first group's decals";
  AnswerDecals(Design({Layer(401), Layer(404)}));
  Step(2);
  ASSERT_TRUE(panel->editorReady());
  EXPECT_EQ(panel->layerCells().size(), 2u);
  EXPECT_EQ(panel->layersCountTexts[0]->text(), "2 / 10");
  EXPECT_FALSE(panel->centerSubpanel->gameObject()->activeSelf());

  // An unsaved layer is gone after closing; the design comes back from the cache at once.
  panel->OnDecalItemButtonClick(PickerCell(401));
  EXPECT_EQ(Layers(), 3);
  manager->GetPanelFromInstances<SuperMainCustomizationPanel>()->ShowMainCustomizationPanel();
  Step();
  EXPECT_FALSE(manager->IsActive<DecalsPanel>());
  EXPECT_EQ(decals()->decalsMeshGOInstance(), nullptr);
  const int asked = SentCount("gdecal_req");
  manager->GetPanelFromInstances<MainCustomizationPanel>()->OnDecalsSectionButtonClick();
  Step();
  ASSERT_TRUE(editor()->editorReady()) << "from the cache";
  EXPECT_EQ(Layers(), 2);
  EXPECT_EQ(SentCount("gdecal_req"), asked);
}

TEST_F(DecalsEditorScreenTest, TheLayerLimitRuleAddsOffersPacksOrSaysTheLimitIsReached) {
  struct Case {
    const char* name;
    int layersCount, used, packsSoft, packsHard;
    bool added, packScreen, maxMessage;
  } cases[] = {
      {"below the car's count", 10, 9, 0, 0, true, false, false},
      {"at the car's count, packs left", 10, 10, 0, 0, false, true, false},
      {"at the dictionary's highest count", 25, 25, 2, 1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<DecalData>> layers;
    for (int i = 0; i < c.used; ++i) layers.push_back(Layer(401));
    DecalsPanel* panel = OpenWith(Design(layers), c.layersCount, 1, {401}, c.packsSoft, c.packsHard);
    ASSERT_TRUE(panel->editorReady());
    panel->OnDecalItemButtonClick(PickerCell(404));
    EXPECT_EQ(Layers(), c.used + (c.added ? 1 : 0));
    EXPECT_EQ(Shown("BuyDecalsLayersPanel"), c.packScreen);
    EXPECT_EQ(PopupShows("decals_max_layers_count_reached_header"), c.maxMessage);
    // Copying at the limit copies nothing and opens the same screens.
    if (!c.added) {
      manager->Hide<BuyDecalsLayersPanel>();
      manager->Hide<BasePopupPanel>();
      panel->OnDecalInstanceItemClick(LayerCell(0));
      panel->OnCopyLayerButtonClick();
      EXPECT_EQ(Layers(), c.used);
      EXPECT_EQ(Shown("BuyDecalsLayersPanel"), c.packScreen);
    }
  }
}

TEST_F(DecalsEditorScreenTest, PicksTheLayerOrderCopiesAndRemoval) {
  DecalsPanel* panel = OpenWith(Design({Layer(401), Layer(404)}));
  // A pick without a selection adds a selected layer with that decal; with one it changes it.
  panel->OnDecalItemButtonClick(PickerCell(402));
  ASSERT_EQ(Layers(), 3);
  EXPECT_EQ(LayerItems(), (std::vector<int>{401, 404, 402}));
  ASSERT_NE(panel->selectedDecalInstanceItem.get(), nullptr);
  EXPECT_TRUE(panel->centerSubpanel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->buyDecalButtonGO->activeSelf()) << "402 is not owned";
  EXPECT_EQ(panel->buyDecalCostText->text(), "1000");
  panel->OnDecalItemButtonClick(PickerCell(403));
  EXPECT_EQ(LayerItems(), (std::vector<int>{401, 404, 403}));

  // Up at the top and down at the bottom change nothing.
  panel->OnLayerUpButtonClick();
  EXPECT_EQ(LayerItems(), (std::vector<int>{401, 404, 403}));
  panel->OnDecalInstanceItemClick(LayerCell(0));
  panel->OnLayerDownButtonClick();
  EXPECT_EQ(LayerItems(), (std::vector<int>{401, 404, 403}));
  panel->OnLayerUpButtonClick();
  EXPECT_EQ(LayerItems(), (std::vector<int>{404, 401, 403}));
  EXPECT_EQ(panel->layerCells()[1]->dataItem(), decals()->decalsInstances()[1]) << "cells follow their layers";

  // A copy is selected, above its original; removing unselects.
  panel->OnCopyLayerButtonClick();
  EXPECT_EQ(LayerItems(), (std::vector<int>{404, 401, 401, 403}));
  EXPECT_EQ(panel->selectedDecalInstanceItem->dataItem(), decals()->decalsInstances()[2]);
  EXPECT_EQ(panel->layersCountTexts[0]->text(), "4 / 10");
  panel->OnRemoveLayerButtonClick();
  EXPECT_EQ(LayerItems(), (std::vector<int>{404, 401, 403}));
  EXPECT_EQ(panel->selectedDecalInstanceItem.get(), nullptr);
  EXPECT_FALSE(panel->centerSubpanel->gameObject()->activeSelf());

  // Mirror, reflect and the scale mode cycle.
  panel->OnDecalInstanceItemClick(LayerCell(0));
  panel->OnMirrorButtonClick();
  EXPECT_TRUE(decals()->decalsInstances()[0]->decalData->mirrored);
  EXPECT_TRUE(panel->mirrorOnIconGO->activeSelf());
  panel->OnReflectButtonClick();
  EXPECT_TRUE(decals()->decalsInstances()[0]->decalData->reflected);
  using M = DecalsPanel::DecalScaleMode;
  for (M expected : {M::X, M::Y, M::XY}) {
    panel->OnScaleModeButtonClick();
    EXPECT_EQ(panel->decalScaleMode, expected);
  }
  EXPECT_TRUE(panel->scaleXYIconGO->activeSelf());
  EXPECT_FALSE(panel->scaleXIconGO->activeSelf());
}

TEST_F(DecalsEditorScreenTest, TheSlotBarShowsTheCarsSlotsAndASwitchDropsTheSelection) {
  // Decals with four slots, the last selected, on a car that owns one: one cell, marked.
  auto design = Design({Layer(401)}, 4);
  design->lastSelectedSlot = 3;
  DecalsPanel* panel = OpenWith(design, 10, 1);
  ASSERT_EQ(panel->slotsSubpanel->cells().size(), 1u);
  auto* only = dynamic_cast<DecalsSlotGUIItem*>(panel->slotsSubpanel->cells()[0].get());
  EXPECT_FALSE(only->buttonGO->activeSelf()) << "marked";
  EXPECT_EQ(only->nameText->text(), "SLOT 1");
  EXPECT_TRUE(panel->slotsSubpanel->addSlotButtonGO->activeSelf()) << "the car may have three";

  // A car with two slots: switching with a layer selected unselects, so no layer button reaches
  // a layer of the new slot.
  panel = OpenWith(Design({Layer(401), Layer(404)}), 10, 2);
  ASSERT_EQ(panel->slotsSubpanel->cells().size(), 2u);
  panel->OnDecalInstanceItemClick(LayerCell(1));
  panel->SelectSlot(1);
  EXPECT_EQ(panel->selectedDecalInstanceItem.get(), nullptr);
  EXPECT_FALSE(panel->centerSubpanel->gameObject()->activeSelf());
  EXPECT_EQ(Layers(), 0);
  panel->OnRemoveLayerButtonClick();
  panel->OnDecalItemButtonClick(PickerCell(404));
  EXPECT_EQ(LayerItems(), std::vector<int>{404}) << "a new layer, nothing changed elsewhere";
  panel->SelectSlot(0);
  EXPECT_EQ(LayerItems(), (std::vector<int>{401, 404})) << "the first slot kept its layers";
  EXPECT_EQ(decals()->currentDecalsData()->slots->at(1).layers().size(), 1u);
}

TEST(DecalGestureTest, ScaleTurnPinchAndCameraOrder) {
  const eng::Vector3 rest{100, 0, 0};
  // Straight outwards to twice the rest distance: +0.7 of scale; back in: -0.7.
  EXPECT_NEAR(DecalGesture::ScaleDelta({200, 0, 0}, rest, rest, 0.7f), 0.7f, 1e-6f);
  EXPECT_NEAR(DecalGesture::ScaleDelta(rest, {200, 0, 0}, rest, 0.7f), -0.7f, 1e-6f);
  EXPECT_EQ(DecalGesture::ScaleDelta({200, 0, 0}, rest, {0, 0, 0}, 0.7f), 0.0f);
  // A quarter turn clockwise on screen (y up): +90 from the grab; counter-clockwise: -90.
  EXPECT_NEAR(DecalGesture::TurnedRotation(30, rest, {0, -100, 0}), 120.0f, 1e-3f);
  EXPECT_NEAR(DecalGesture::TurnedRotation(30, rest, {0, 100, 0}), -60.0f, 1e-3f);
  EXPECT_NEAR(DecalGesture::TurnedRotation(30, rest, {0, 0, 0}), 30.0f, 1e-6f) << "no direction, no turn";
  // Spreading by an eighth of a 1920 screen: one metre closer, within 4.5 .. 9.
  struct Pinch {
    float distance, d, last, expected;
  } pinches[] = {{6, 440, 200, 5}, {6, 200, 440, 7}, {5, 2000, 0, 4.5f}, {8.5f, 0, 480, 9}, {6, 300, 300, 6}};
  for (const Pinch& p : pinches)
    EXPECT_NEAR(DecalGesture::PinchDistance(p.distance, p.d, p.last, 1920, 4.5f, 9), p.expected, 1e-5f);
  // Entries without a centre offset cycle; one with an offset is followed by the first.
  EXPECT_EQ(DecalGesture::NextCameraIndex(0, 3, 0), 1);
  EXPECT_EQ(DecalGesture::NextCameraIndex(2, 3, 0), 0);
  EXPECT_EQ(DecalGesture::NextCameraIndex(1, 3, 0.5f), 0);
  EXPECT_EQ(DecalGesture::NextCameraIndex(-1, 3, 0), 1);
}

TEST_F(DecalsEditorScreenTest, TheCarStaysOnItsStandWhileTheEditorsTouchMeshFollowsIt) {
  // The touch mesh copy stands where the car's body is: rays meet it, bodies do not. Long frames,
  // as a window drawn in software has, step the physics many times each.
  DecalsPanel* panel = OpenWith(Design({Layer(401)}));
  ASSERT_TRUE(panel->editorReady());
  ASSERT_NE(decals()->decalsMeshGOInstance(), nullptr);
  const eng::Vector3 before = panel->vehInstance->transform()->position();
  StepSeconds(2.0f, 20);
  const eng::Vector3 after = panel->vehInstance->transform()->position();
  EXPECT_LT((after - before).magnitude(), 0.05f) << "from " << before.y << " to " << after.y;
  // The aim still finds the car through the middle of the screen.
  eng::Camera* camera = eng::Camera::main();
  ASSERT_NE(camera, nullptr);
  const auto hit = eng::Physics::Raycast(
      camera->ScreenPointToRay({eng::Screen::width() / 2.0f, eng::Screen::height() / 2.0f, 0}), 200.0f,
      eng::Layers::Bit(eng::Layers::NameToLayer(DecalsManager::DECALS_EDITOR_LAYER)));
  EXPECT_TRUE(hit.has_value());
}

TEST_F(DecalsEditorScreenTest, TurningTheCameraSlidesTheSelectedLayerAlongTheCarAndNoOther) {
  DecalsPanel* panel = OpenWith(Design({Layer(401), Layer(404)}));
  StepSeconds(0.05f, 60);  // at the opening camera position
  GarageOrbitRotator* orbit = GarageCanvas::orbitCamera();
  auto at = [&](int i) {
    const auto& layer = decals()->decalsInstances().at(std::size_t(i))->decalData;
    return std::pair{layer->decalPosition.x, layer->decalPosition.y};
  };
  auto turn = [&](float degrees) {
    orbit->SetTargetXAndY(orbit->XRotation() + degrees, orbit->YRotation());
    StepSeconds(0.05f, 12);
  };
  panel->OnDecalInstanceItemClick(LayerCell(0));  // the camera eases to the layer
  StepSeconds(0.05f, 60);
  ASSERT_FALSE(panel->updatingCameraAfterDecalDrag);
  const auto first = at(0), second = at(1);
  turn(25);
  EXPECT_NE(at(0), first) << "the selected layer stays under the aim";
  EXPECT_EQ(at(1), second);
  const auto moved = at(0);
  panel->OnUnselectButtonClick();
  turn(-25);
  EXPECT_EQ(at(0), moved) << "unselected, it stays where it is";
  EXPECT_EQ(at(1), second);
}

TEST_F(DecalsEditorScreenTest, HandlesTurnAndScaleTheSelectedLayerAndAPinchStartsWithoutAJump) {
  DecalsPanel* panel = OpenWith(Design({Layer(401)}));
  GarageOrbitRotator* orbit = GarageCanvas::orbitCamera();
  ASSERT_NE(orbit, nullptr);
  // Without a selection the rotate handle does nothing.
  const auto layer = decals()->decalsInstances()[0]->decalData;
  panel->OnRotateHandleDragState(true);
  panel->OnRotateHandleDragPosition({200, 0, 0}, {100, 0, 0}, {100, 0, 0}, {0, 0, 0});
  EXPECT_EQ(layer->decalScale.x, 1.0f);
  panel->OnDecalInstanceItemClick(LayerCell(0));
  layer->decalRotation = 10;
  panel->OnRotateHandleDragState(true);
  EXPECT_EQ(panel->decalAngleBeforeStartDrag, 10.0f);
  panel->OnRotateHandleDragPosition({0, -200, 0}, {100, 0, 0}, {100, 0, 0}, {0, 0, 0});
  EXPECT_NEAR(layer->decalRotation, 100.0f, 1e-3f);
  EXPECT_NEAR(layer->decalScale.x, 1.7f, 1e-5f);
  EXPECT_NEAR(layer->decalScale.y, 1.7f, 1e-5f);

  // Pinch: the first two-finger frame only remembers; a third finger ends it; the next two-finger
  // frame starts afresh.
  orbit->targetDistance = 6;
  const float w = float(eng::Screen::width() / 8);
  panel->PinchStep({{0, 0}, {100, 0}});
  EXPECT_EQ(orbit->targetDistance, 6.0f);
  panel->PinchStep({{0, 0}, {100 + w, 0}});
  EXPECT_NEAR(orbit->targetDistance, 5.0f, 1e-4f);
  panel->PinchStep({{0, 0}, {100, 0}, {50, 50}});
  EXPECT_FALSE(panel->doubleTouching);
  panel->PinchStep({{0, 0}, {900, 0}});
  EXPECT_NEAR(orbit->targetDistance, 5.0f, 1e-4f) << "no jump";
}

TEST_F(DecalsEditorScreenTest, TwoFingersAndTheMouseWheelZoomTheCameraWithinItsLimits) {
  OpenWith(Design({Layer(401)}));
  GarageOrbitRotator* orbit = GarageCanvas::orbitCamera();
  ASSERT_NE(orbit, nullptr);
  orbit->targetDistance = 6;
  eng::InputState& in = world->input();
  const float w = float(eng::Screen::width() / 8);
  // Fingers over the car, clear of the editor's controls (pixels from the bottom left).
  const eng::Vector2 a{300, 560}, b{500, 560};
  auto finger = [&](int id, eng::PointerPhase phase, eng::Vector2 at) { in.PushPointer(id, phase, at); };
  struct Move {
    const char* what;
    std::function<void()> push;
    float distance;
  } moves[] = {
      {"two fingers down: the pinch only starts", [&] { finger(0, eng::PointerPhase::Down, a), finger(1, eng::PointerPhase::Down, b); }, 6},
      {"spread by an eighth of the width: one unit closer", [&] { finger(1, eng::PointerPhase::Move, b + eng::Vector2{w, 0}); }, 5},
      {"a third finger ends the pinch", [&] { finger(2, eng::PointerPhase::Down, {800, 560}); }, 5},
      {"it lifts: two fingers start afresh", [&] { finger(2, eng::PointerPhase::Up, {800, 560}); }, 5},
      {"no jump from where they are now", [] {}, 5},
      {"closed by an eighth: one unit back", [&] { finger(1, eng::PointerPhase::Move, b); }, 6},
      {"spread wide: no nearer than 4.5", [&] { finger(1, eng::PointerPhase::Move, b + eng::Vector2{10 * w, 0}); }, 4.5f},
      {"both lift", [&] { finger(0, eng::PointerPhase::Up, a), finger(1, eng::PointerPhase::Up, b + eng::Vector2{10 * w, 0}); }, 4.5f},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.push();
    Step(2);
    EXPECT_NEAR(orbit->targetDistance, m.distance, 1e-4f);
  }
  EXPECT_FALSE(editor()->doubleTouching);

  // The wheel over the car: a step towards the car is a finger spread of an eighth of the width.
  orbit->targetDistance = 6;
  const eng::Vector2 overCar{float(eng::Screen::width()) * 0.78f, float(eng::Screen::height()) * 0.55f};
  ui().Scroll(overCar, 1);
  EXPECT_NEAR(orbit->targetDistance, 5.0f, 1e-4f);
  ui().Scroll(overCar, -20);
  EXPECT_NEAR(orbit->targetDistance, 9.0f, 1e-4f) << "no farther than 9";
  // Over a list the wheel scrolls the list only.
  ui().Scroll(ui().ScreenCenter(editor()->layersScroll->gameObject()), 1);
  EXPECT_NEAR(orbit->targetDistance, 9.0f, 1e-4f);
}

TEST_F(DecalsEditorScreenTest, TabReachesEveryButtonOfTheEditorAndEnterPressesIt) {
  DecalsPanel* panel = OpenWith(Design({Layer(401), Layer(404)}), 10, 2);
  panel->OnLayersViewButtonClick();
  panel->OnDecalInstanceItemClick(LayerCell(0));
  panel->OnDecalItemButtonClick(PickerCell(402));  // not owned: the buy-decal button shows
  Step();
  std::vector<eng::GameObject*> buttons;
  for (auto* button : panel->gameObject()->GetComponentsInChildren<eng::Button>(false))
    if (button->IsInteractable()) buttons.push_back(button->gameObject());
  ASSERT_GE(buttons.size(), 15u);
  eng::EventSystem& events = world->GetSystem<eng::UiSystem>()->eventSystem();
  std::set<eng::GameObject*> reached;
  for (std::size_t i = 0; i < 3 * buttons.size() + 20; ++i) {
    ui().PressKey("tab");
    reached.insert(events.currentSelected());
  }
  std::string missed;
  for (eng::GameObject* go : buttons)
    if (!reached.count(go)) missed += " " + go->name();
  EXPECT_EQ(missed, "") << "not reached by Tab";

  // Enter presses what Tab reached: the scale mode goes from XY to X.
  eng::GameObject* scaleMode = eng::UiTestDriver::FindByName(panel->gameObject(), "ScaleModeButton");
  for (int i = 0; i < 200 && events.currentSelected() != scaleMode; ++i) ui().PressKey("tab");
  ASSERT_EQ(events.currentSelected(), scaleMode);
  ui().PressKey("return");
  EXPECT_EQ(panel->decalScaleMode, DecalsPanel::DecalScaleMode::X);
}

TEST_F(DecalsEditorScreenTest, ThePaletteListsEachColourOnceAndGivesItsExactBytes) {
  EXPECT_EQ(DecalColorsSubpanel::PaletteOf({eng::Color(1, 1, 1, 1), eng::Color(1, 1, 1, 1)}).size(), 1u);
  const eng::Color32 red{200, 10, 10, 255}, redSeeThrough{200, 10, 10, 254};
  DecalsPanel* panel = OpenWith(Design({Layer(401), Layer(404, red), Layer(401, redSeeThrough)}));
  panel->OnDecalInstanceItemClick(LayerCell(0));
  panel->OnChangeColorButtonClick();
  Step();
  DecalColorsSubpanel* colours = panel->colorsSubpanel.get();
  ASSERT_TRUE(colours->gameObject()->activeInHierarchy());
  EXPECT_FALSE(panel->decalPanelGO->activeSelf());
  ASSERT_EQ(colours->paletteCells().size(), 3u) << "one byte of alpha is another colour";
  auto cell = [&](int i) { return dynamic_cast<DecalColorGUIItem*>(colours->paletteCells()[std::size_t(i)].get()); };
  EXPECT_TRUE(cell(0)->selected()) << "white, the layer's colour";
  EXPECT_FALSE(cell(1)->selected());
  EXPECT_EQ(cell(2)->indexText->text(), "3");
  colours->OnPalleteColorItemClick(cell(2));
  const eng::Color32 got = decals()->decalsInstances()[0]->decalData->decalColor32;
  EXPECT_EQ((std::array<int, 4>{got.r, got.g, got.b, got.a}), (std::array<int, 4>{200, 10, 10, 254}));
  EXPECT_NEAR(colours->colorAValue->value(), 254.0f / 255.0f, 1e-6f);
  // The sliders: saturation 0 keeps the layer grey while the bars follow the hue.
  colours->colorSValue->SetValue(0);
  colours->colorHValue->SetValue(0.5f);
  const eng::Color32 grey = decals()->decalsInstances()[0]->decalData->decalColor32;
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_GT(colours->coloredBarSaturation->color().b, 0.9f);
  panel->OnApplyColorButtonClick();
  EXPECT_TRUE(panel->decalPanelGO->activeSelf());
  EXPECT_FALSE(panel->colorsPanelGO->activeSelf());
}

/// The save flow's outcomes: what the purchase screen offers, what is bought, what is sent.
TEST_F(DecalsEditorScreenTest, TheSaveFlowBuysOrStripsUnownedDecalsThenSends) {
  struct Case {
    const char* name;
    std::vector<int> layers, owned;
    std::vector<int> offered;          // the purchase screen's cells; empty: no screen
    std::vector<int> removedCells;     // cells taken off on the screen
    std::vector<int> granted;          // the server's grant (when bought)
    std::vector<int> sentLayers;       // the layers of the saved slot
  } cases[] = {
      {"everything owned", {401, 404}, {401, 404}, {}, {}, {}, {401, 404}},
      {"one decal on two layers", {402, 401, 402}, {401}, {402}, {}, {402}, {402, 401, 402}},
      {"a partial grant", {402, 403, 405}, {}, {402, 403, 405}, {}, {402, 403}, {402, 403}},
      {"every cell removed", {402, 401, 403}, {401}, {402, 403}, {402, 403}, {}, {401}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record();
    std::vector<std::shared_ptr<DecalData>> layers;
    for (int id : c.layers) layers.push_back(Layer(id));
    DecalsPanel* panel = OpenWith(Design(layers), 10, 1, c.owned);
    int saved = 0, cancelled = 0;
    panel->TrySaveCurrentDecalsState([&] { ++saved; }, [&] { ++cancelled; });
    Step();
    if (!c.offered.empty()) {
      ASSERT_TRUE(Shown("SelectDecalsToBuyPanel"));
      auto* screen = manager->GetPanelFromInstances<SelectDecalsToBuyPanel>();
      std::vector<int> offered;
      for (const auto& cell : screen->cells()) offered.push_back(cell->dataItem()->customizationItemId);
      EXPECT_EQ(offered, c.offered);
      for (int id : c.removedCells)
        for (const auto& cell : screen->cells())
          if (cell && cell->dataItem()->customizationItemId == id) {
            screen->OnRemoveItemButton(dynamic_cast<DecalToBuyGUIItem*>(cell.get()));
            break;
          }
      if (!c.removedCells.empty() && c.removedCells.size() == c.offered.size()) {
        EXPECT_FALSE(Shown("SelectDecalsToBuyPanel")) << "the last removal acts as buy";
      } else {
        screen->OnBuyButtonClick();
        ASSERT_EQ(Sent("buy_cusarr_request").size(), 1u);
        P::BuyCustomizationArrayResultProxy answer;
        answer.success = true;
        for (int id : c.granted) answer.customization.push_back(std::make_shared<Protocol::CustomizationProxy>(id, kCar));
        answer.moneyState = Money(90000, 1000, 30);
        Answer("buy_cusarr_response", answer);
      }
    } else {
      EXPECT_FALSE(Shown("SelectDecalsToBuyPanel"));
    }
    ASSERT_EQ(Sent("sdecal_req").size(), 1u);
    EXPECT_EQ(LayerItems(), c.sentLayers);
    Answer("sdecal_resp", P::DecalUpdateResultProxy(true, kCar, 100 + n));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(decals()->decalsCacheController()->HasCachedVersionForPlayerCar(gd->userDataController()->innerServerUserId, kCar,
                                                                                 100 + n));
    ++n;
    requests.clear();
  }
}

TEST_F(DecalsEditorScreenTest, AFailedSaveRunsTheCancelActionAndTheCloseButtonKeepsTheEditorOpen) {
  Record();
  DecalsPanel* panel = OpenWith(Design({Layer(401)}), 10, 1, {401});
  int saved = 0, cancelled = 0;
  panel->TrySaveCurrentDecalsState([&] { ++saved; }, [&] { ++cancelled; });
  Answer("sdecal_resp", P::DecalUpdateResultProxy(false, kCar, 0));
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(cancelled, 1);
  panel->OnCloseButtonClick();
  Answer("sdecal_resp", P::DecalUpdateResultProxy(false, kCar, 0));
  Step();
  EXPECT_TRUE(manager->IsActive<DecalsPanel>()) << "a refused save leaves the editor open";
  panel->OnCloseButtonClick();
  Answer("sdecal_resp", P::DecalUpdateResultProxy(true, kCar, 1));
  Step();
  EXPECT_FALSE(manager->IsActive<DecalsPanel>());
  EXPECT_TRUE(manager->IsActive<MainCustomizationPanel>());
}

TEST_F(DecalsEditorScreenTest, ThePackScreenShowsPricesChecksAndMax) {
  struct Case {
    const char* name;
    int soft, hard;
    const char* softHeader;
    const char* softCost;
    int softFilled;
    bool hardMax;
    const char* selected;  // "hard", "soft" or "none"
  } cases[] = {
      {"nothing bought", 0, 0, "5 LAYERS", "2000", 0, false, "hard"},
      {"one soft, the hard one bought", 1, 1, "5 LAYERS", "5000", 1, true, "soft"},
      {"everything bought", 2, 1, "MAX", nullptr, 2, true, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record();
    DecalsPanel* panel = OpenWith(Design({}), 10 + 5 * (c.soft + c.hard), 1, {}, c.soft, c.hard);
    panel->OnBuyLayersButtonClick();
    Step();
    auto* packs = manager->GetPanelFromInstances<BuyDecalsLayersPanel>();
    ASSERT_TRUE(packs && packs->gameObject()->activeSelf());
    DecalsLayersPackGUIItem* soft = packs->packForSoft.get();
    DecalsLayersPackGUIItem* hard = packs->packForHard.get();
    EXPECT_EQ(soft->header->GetComponent<eng::Text>()->text(), c.softHeader);
    if (c.softCost) {
      EXPECT_EQ(soft->packCostText->text(), c.softCost);
    }
    EXPECT_EQ(soft->packCostPanel->activeSelf(), c.softCost != nullptr);
    EXPECT_EQ(soft->checkCount(), 2);
    EXPECT_EQ(soft->filledCheckCount(), c.softFilled);
    EXPECT_EQ(hard->maximumReached, c.hardMax);
    EXPECT_EQ(hard->button->interactable(), !c.hardMax);
    EXPECT_EQ(hard->selected, std::string(c.selected) == "hard");
    EXPECT_EQ(soft->selected, std::string(c.selected) == "soft");
    eng::LogCapture log;
    packs->OnBuyButtonClick();
    if (std::string(c.selected) == "none") {
      EXPECT_TRUE(log.Contains("OnBuyButtonClick no pack is selected!"));
      EXPECT_TRUE(Sent("buydeclay_req").empty());
    } else {
      ASSERT_EQ(Sent("buydeclay_req").size(), 1u);
      EXPECT_EQ(Sent("buydeclay_req")[0].GetBool("buyForHard"), std::string(c.selected) == "hard");
    }
    requests.clear();
  }
}

TEST_F(DecalsEditorScreenTest, PurchaseRowsAreCentredUpToSixAndLeftAlignedFromSeven) {
  for (int count : {6, 7}) {
    SCOPED_TRACE(count);
    std::vector<std::shared_ptr<DecalData>> layers;
    for (int i = 0; i < count; ++i) layers.push_back(Layer(402 + i));
    DecalsPanel* panel = OpenWith(Design(layers));
    panel->TrySaveCurrentDecalsState(nullptr, nullptr);
    Step();
    auto* screen = manager->GetPanelFromInstances<SelectDecalsToBuyPanel>();
    ASSERT_TRUE(screen && screen->gameObject()->activeSelf());
    EXPECT_EQ(int(screen->cells().size()), count);
    EXPECT_EQ(screen->itemsParent->pivot().x, count <= 6 ? 0.5f : 0.0f);
    EXPECT_EQ(screen->GetTotalPrice(), (std::pair<int, int>{count == 6 ? 6000 : 7000, 0}));
  }
}

TEST_F(DecalsEditorScreenTest, ADictionaryWithoutDecalGroupsOpensAnEmptyPicker) {
  std::string text = SampleDictionaryText();
  text = std::regex_replace(text, std::regex("\"groupId\"\\s*:\\s*\"grp_[a-z]+\""), "\"groupId\": \"\"");
  ASSERT_TRUE(db->FinishLoadDictionaries(text));
  DecalsPanel* panel = OpenWith(Design({Layer(401)}));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->groupCells().empty());
  EXPECT_TRUE(panel->decalCells().empty());
  EXPECT_TRUE(panel->editorReady());
  EXPECT_EQ(Layers(), 1);
}

/// A white star on a clear ground: the web pictures of the decals stand in for it in the captures.
std::shared_ptr<eng::Texture2D> StarPicture() {
  constexpr int n = 64;
  auto texture = std::make_shared<eng::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      const bool inside = r < 0.22f + 0.2f * std::cos(5 * a) * 0.5f + 0.1f;
      texture->SetPixel(x, y, inside ? eng::Color32(255, 255, 255, 255) : eng::Color32(255, 255, 255, 0));
    }
  return texture;
}

TEST_F(DecalsEditorScreenTest, HowTheEditorAndItsScreensLook) {
  auto first = Layer(401, {250, 200, 20, 255});
  first->decalPosition = {-4, 2};
  first->decalScale = {2.5f, 2.5f};
  auto second = Layer(405, {30, 120, 240, 255});
  second->decalPosition = {4, 1};
  second->decalScale = {2, 2};
  DecalsPanel* panel = OpenWith(Design({first, second}), 10, 2);
  const auto star = StarPicture();
  auto dress = [&] {
    // As when the pictures arrive: the image, then the layer's depth.
    for (const auto& instance : decals()->decalsInstances()) {
      instance->SetImage(star);
      instance->UpdateDecalPosition();
    }
    for (const auto& c : panel->decalCells())
      if (auto* cell = dynamic_cast<DecalCustomizationGUIItem*>(c.get())) {
        cell->iconImage->SetTexture(star);
        cell->iconImage->SetColor(eng::Color(1, 1, 1, 1));
      }
    for (const auto& c : panel->layerCells())
      if (auto* cell = dynamic_cast<DecalEditorInstanceGUIItem*>(c.get())) {
        cell->iconImage->SetTexture(star);
        cell->iconImage->SetColor(cell->dataItem()->decalData->decalColor());
      }
  };
  dress();
  panel->OnDecalInstanceItemClick(LayerCell(1));
  panel->OnLayersViewButtonClick();
  StepSeconds(0.05f, 20);
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
  CaptureScreens("decals_editor", panel->gameObject());
  panel->OnChangeColorButtonClick();
  Step();
  CaptureScreens("decals_colours", panel->gameObject());
  panel->OnApplyColorButtonClick();
  panel->OnBuyLayersButtonClick();
  Step();
  auto* packs = manager->GetPanelFromInstances<BuyDecalsLayersPanel>();
  EXPECT_TRUE(AllTextKeysInEnglishTable(packs->gameObject()));
  CaptureScreens("decals_layer_packs");
  packs->OnCloseButtonClick();
  panel->OnDecalItemButtonClick(PickerCell(402));
  dress();
  panel->TrySaveCurrentDecalsState(nullptr, nullptr);
  Step();
  auto* buy = manager->GetPanelFromInstances<SelectDecalsToBuyPanel>();
  ASSERT_TRUE(buy && buy->gameObject()->activeSelf());
  for (const auto& c : buy->cells())
    if (auto* cell = dynamic_cast<DecalToBuyGUIItem*>(c.get())) {
      cell->iconImage->SetTexture(star);
      cell->iconImage->SetColor(c->dataItem()->decalColor());
    }
  Step();
  EXPECT_TRUE(AllTextKeysInEnglishTable(buy->gameObject()));
  CaptureScreens("decals_purchase");
}

}  // namespace
}  // namespace game::test
