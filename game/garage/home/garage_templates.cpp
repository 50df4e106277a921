#include "game/garage/home/garage_templates.h"

#include "game/garage/battlepass/battle_pass_panel.h"
#include "game/garage/cars/car_missions_panel.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/garage/store/special_offer_promo.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/animator.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/garage/cars/cars_templates.h"
#include "game/garage/customize/customization_templates.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/chests/chest_templates.h"
#include "game/garage/store/store_templates.h"
#include "game/garage/home/car_text_data_subpanel.h"
#include "game/garage/home/free_rewards_panels.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/home_subpanels.h"
#include "game/garage/home/season_play_subpanels.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/garage/home/rotation_helper_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/gui/widgets/animation_player.h"
#include "game/progress/tutorial_manager.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;

namespace S = GuiStyle;

// The garage's own colours, for roles the shared style has none for: clear backs that let the
// showroom through, the backs behind the centre screens, the selected tab, the profile button and
// the avatar's frame, the slot's back and the glow of a chest ready to collect, the free-money
// offer's green, the blue of the free-roam and cloud buttons, the badges' red.
const eng::Color kClear(0, 0, 0, 0), kMainBack(0.07f, 0.08f, 0.12f), kQueueBack(0.1f, 0.06f, 0.14f),
    kTabActive(0.22f, 0.26f, 0.36f), kProfile(0.16f, 0.18f, 0.26f), kAvatarBack(0.3f, 0.33f, 0.42f),
    kSlot(0.12f, 0.14f, 0.2f, 0.94f), kGlow(1.0f, 0.78f, 0.2f, 0.85f), kFreeMoney(0.2f, 0.55f, 0.3f, 0.95f),
    kBlue(0.22f, 0.5f, 0.92f), kBadge(0.9f, 0.2f, 0.2f), kWhite(1, 1, 1);

/// A rounded back over the whole parent.
eng::Image* Rounded(eng::Transform* parent, const std::string& name, const eng::Color& color, bool raycast = false) {
  // Backs are mostly decoration inside a button or panel, so by default they let the pointer
  // through to what lies behind. Pass true where the back itself has to receive the press.
  eng::RectTransform* rt = Stretch(parent, name);
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  S::Dress(*image, S::Role::Button, color);
  image->raycastTarget = raycast;
  return image;
}

eng::GameObject* Icon(eng::Transform* parent, const std::string& name, eng::LookIcon icon, Vector2 anchor, Vector2 position,
                      float size) {
  // One anchor serves as both minimum and maximum, so the icon keeps its size whatever the
  // parent's size, and the position is that of its centre.
  eng::RectTransform* rt = Box(parent, name, anchor, anchor, {.5f, .5f}, position, {size, size});
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, icon);
  image->raycastTarget = false;
  return rt->gameObject();
}

/// A rounded button bound to `method`, with an optional label key.
template <class T>
eng::RectTransform* ButtonBox(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                              const eng::Color& color, T* target, const char* methodName, void (T::*method)(),
                              const std::string& key = "", float fontSize = 36, const eng::Color& ink = S::kInk) {
  eng::RectTransform* rt = Box(parent, name, anchor, anchor, {.5f, .5f}, position, size);
  auto* image = rt->gameObject()->AddComponent<eng::Image>();
  S::Dress(*image, S::Role::Button, color);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(target, methodName, method);
  if (!key.empty()) {
    TextLocalization* label = LocalizedLabel(rt, "Label", key, fontSize, ink, true);
    // A small button keeps most of its width for its label (the kit's inset is for wide ones).
    if (size.x < 160)
      if (auto* box = label->GetComponent<eng::RectTransform>()) box->SetSizeDelta({-12, 0});
  }
  return rt;
}

eng::Text* TextBox(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size,
                   float fontSize, const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  // The text sits in a box of its own, named after it, and the inner text is what comes back. To
  // move or resize it later, change the parent box.
  eng::RectTransform* box = Box(parent, name + "Box", anchor, anchor, pivot, position, size);
  return Label(box, name, fontSize, color, alignment, {0, 0});
}

/// A marker the tutorial can highlight on its parent.
void Marker(eng::RectTransform* target, std::string_view id) {
  auto* aim = target->gameObject()->AddComponent<TutorialGUIPointerAim>();
  aim->elementID = std::string(id);
  aim->targetTransform = target;
  // The button is looked up once, on the target's own object, so a button has to be added before
  // its marker.
  aim->targetButton = target->gameObject()->GetComponent<eng::Button>();
}

/// The cups mark's animator: at rest, or a short pulse and shake when a cups price is not met.
eng::Animator* CupsAnimator(eng::GameObject* cup) {
  auto* animator = cup->AddComponent<eng::Animator>();
  // Idle has no clip, so the mark stands still there.
  animator->AddState("Idle", {});
  eng::AnimationClip pulse;
  // The scale rises from 1 to 1.45 in 0.12, holds until 0.36 and is back at 1 by 0.5, while the
  // rotation swings between 14 and -14 and ends at 0. Both curves end at their resting values, so
  // the return to Idle makes no jump.
  pulse.curves = {{eng::AnimatedProperty::Scale, {{0, 1}, {0.12f, 1.45f}, {0.36f, 1.45f}, {0.5f, 1}}},
                  {eng::AnimatedProperty::RotationZ, {{0, 0}, {0.12f, 14}, {0.2f, -14}, {0.28f, 14}, {0.36f, -14}, {0.5f, 0}}}};
  animator->AddState(MainTopPanel::kCupsNotEnoughState, pulse);
  eng::AnimatorTransition back;
  back.from = MainTopPanel::kCupsNotEnoughState;
  back.to = "Idle";
  // The return hangs on the end of the pulse, so code that plays the pulse does not have to reset
  // the animator.
  back.onFinish = true;
  animator->AddTransition(back);
  return animator;
}

/// The frames of a chest's blink: a soft white band sweeping across, lower left to upper right.
const std::vector<std::shared_ptr<eng::Sprite>>& BlinkFrames() {
  // The frames are drawn once, on first use, and shared by the chest slots, so a further slot
  // costs no new textures.
  static const std::vector<std::shared_ptr<eng::Sprite>> frames = [] {
    constexpr int kSize = 64, kFrames = 8;
    std::vector<std::shared_ptr<eng::Sprite>> out;
    for (int f = 0; f < kFrames; ++f) {
      auto texture = std::make_shared<eng::Texture2D>(kSize, kSize);
      std::vector<eng::Color32> pixels(std::size_t(kSize * kSize));
      // The band's centre runs along x + y = c, from before the picture to past it.
      const float c = -0.3f + 2.6f * float(f) / float(kFrames - 1);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          // The distance is measured on the sum of x and y over the size, which runs from 0 to
          // about 1.97. In the first frame c is -0.3 and in the last 2.3; both are more than 0.22
          // from that range, so these two frames are fully clear and the sweep starts and ends
          // without a visible cut.
          const float d = std::abs((float(x) + float(y)) / float(kSize) - c);
          // The band is strongest at its centre, with 0.7, and falls off evenly to nothing at
          // 0.22. At a distance of 0.11 the opacity is 0.35, stored as 89.
          const float a = d < 0.22f ? 0.7f * (1.0f - d / 0.22f) : 0.0f;
          // Adding 0.5 before the conversion rounds to the nearest step, since the conversion
          // itself cuts the fraction off.
          pixels[std::size_t(y * kSize + x)] = eng::Color32{255, 255, 255, std::uint8_t(a * 255.0f + 0.5f)};
        }
      texture->SetPixels32(pixels);
      out.push_back(std::make_shared<eng::Sprite>(
          eng::Sprite{texture, eng::Rect(0, 0, float(kSize), float(kSize)), eng::Vector4(0, 0, 0, 0)}));
    }
    return out;
  }();
  return frames;
}

// --- background, catcher, friends -----------------------------------------------------------------

eng::GameObject* BuildBackground(eng::World& world) {
  auto* panel = PanelRoot<MainBackgroundPanel>(world, kClear);
  // The root's image covers the screen even when clear, so it must not take the pointer; the two
  // backs below give it up for the same reason.
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  eng::RectTransform* main = Stretch(panel->transform(), "mainBackGO");
  Fill(main->gameObject(), kMainBack)->raycastTarget = false;
  panel->mainBackGO = main->gameObject();
  eng::RectTransform* queue = Stretch(panel->transform(), "battleQueueBackGO");
  Fill(queue->gameObject(), kQueueBack)->raycastTarget = false;
  panel->battleQueueBackGO = queue->gameObject();
  // The main back starts shown and the queue back hidden, so the two do not cover each other at
  // the start.
  queue->gameObject()->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildCatcher(eng::World& world) {
  // Clear but catching the pointer over the whole screen, behind the other garage screens.
  auto* panel = PanelRoot<RotationHelperPanel>(world, kClear);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- bottom bar -----------------------------------------------------------------------------------

eng::GameObject* BuildBottomBar(eng::World& world) {
  auto* panel = PanelRoot<GarageBottomPanel>(world, S::kBar);
  auto* rt = static_cast<eng::RectTransform*>(panel->transform());
  // The bar spans the bottom edge: with anchors at both sides a width of 0 means the parent's full
  // width, and the pivot at the bottom lets the 140 units of height grow upwards.
  rt->SetAnchors({0, 0}, {1, 0});
  rt->SetPivot({.5f, 0});
  rt->SetSizeDelta({0, 140});
  struct Entry {
    const char* name;
    const char* method;
    void (GarageBottomPanel::*click)();
    const char* key;
    eng::LookIcon icon;
  };
  // The order of the rows is the order of the button constants: row i fills mainButtons[i], and
  // the click handlers select by those constants. Moving a row without its constant would light
  // the wrong tab.
  const Entry entries[GarageBottomPanel::kButtonsCount] = {
      {"GarageButton", "OnGarageButtonClick", &GarageBottomPanel::OnGarageButtonClick, "garage_tab_customize", eng::LookIcon::Settings},
      {"UpgradesButton", "OnUpgradesButtonClick", &GarageBottomPanel::OnUpgradesButtonClick, "garage_tab_cars", eng::LookIcon::Car},
      {"MainScreenButton", "OnMainScreenButtonClick", &GarageBottomPanel::OnMainScreenButtonClick, "garage_tab_home", eng::LookIcon::Cups},
      {"MarketButton", "OnMarketButtonClick", &GarageBottomPanel::OnMarketButtonClick, "garage_tab_store", eng::LookIcon::Gems},
      {"SingleplayerButton", "OnSingleplayerButtonClick", &GarageBottomPanel::OnSingleplayerButtonClick, "garage_tab_single", eng::LookIcon::ArrowRight},
  };
  for (int i = 0; i < GarageBottomPanel::kButtonsCount; ++i) {
    const Entry& e = entries[i];
    // The anchors fall in the middle of five equal columns: 0.1, 0.3, 0.5, 0.7 and 0.9. The tabs
    // therefore spread with the screen's width while their own size stays fixed.
    const float x = (i + 0.5f) / GarageBottomPanel::kButtonsCount;
    eng::RectTransform* b = Box(rt, e.name, {x, .5f}, {x, .5f}, {.5f, .5f}, {0, 0}, {250, 124});
    // This clear image is the tab's press area over the full 250 by 124 units; the highlight, line
    // and icon added below let the pointer through to it.
    auto* hit = Fill(b->gameObject(), kClear);
    (void)hit;
    auto* button = b->gameObject()->AddComponent<eng::Button>();
    button->onClick.AddPersistentListener(panel, e.method, e.click);
    eng::Image* active = Rounded(b, "activeImage", kTabActive);
    // The line stretches along the top edge of the tab, and the size of -40 takes 20 off each end:
    // 250 - 40 leaves 210 units, 8 high.
    eng::RectTransform* line = Box(b, "activeLineImage", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {-40, 8});
    Fill(line->gameObject(), S::kCancel)->raycastTarget = false;
    Icon(b, "Icon", e.icon, {.5f, .5f}, {0, 16}, 56);
    LocalizedLabel(Box(b, "LabelBox", {0, 0}, {1, 0}, {.5f, 0}, {0, 6}, {0, 40}), "Label", e.key, 26, S::kBodyText, true);
    // SetSelect switches these two images by the stored references, so they have to belong to the
    // same tab as the button.
    auto& slot = panel->mainButtons[i];
    slot.button = button;
    slot.activeImage = active->gameObject();
    slot.activeLineImage = line->gameObject();
    // Both images start hidden to match the initial flag of an unselected button.
    active->gameObject()->SetActive(false);
    line->gameObject()->SetActive(false);
    if (i == GarageBottomPanel::kUpgradesButton || i == GarageBottomPanel::kStoreButton) {
      // The badge hangs on the tab's upper right corner, and being added last it is drawn over the
      // icon and the label.
      eng::RectTransform* badge = Box(b, i == 1 ? "upgradesBadgeGO" : "offersBadgeGO", {1, 1}, {1, 1}, {.5f, .5f}, {-46, -18}, {44, 44});
      Rounded(badge, "Back", kBadge);
      eng::Text* count = Label(badge, "Count", 26, kWhite, eng::TextAnchor::MiddleCenter, {0, 0});
      // It stays hidden until a refresh finds a count above 0.
      badge->gameObject()->SetActive(false);
      if (i == 1) {
        panel->upgradesBadgeGO = badge->gameObject();
        panel->upgradesBadgeText = count;
      } else {
        panel->offersBadgeGO = badge->gameObject();
        panel->offersBadgeText = count;
      }
    }
  }
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- top bar --------------------------------------------------------------------------------------

eng::GameObject* BuildTopBar(eng::World& world) {
  auto* panel = PanelRoot<MainTopPanel>(world, S::kBar);
  auto* rt = static_cast<eng::RectTransform*>(panel->transform());
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({.5f, 1});
  rt->SetSizeDelta({0, 120});
  // The profile: avatar, name and rating, one button.
  eng::RectTransform* profile = ButtonBox(rt, "ProfileButton", {0, .5f}, {250, 0}, {460, 104}, kProfile,
                                          panel, "OnPlayerNameOrAvatarClick", &MainTopPanel::OnPlayerNameOrAvatarClick);
  eng::RectTransform* avatar = Box(profile, "Avatar", {0, .5f}, {0, .5f}, {0, .5f}, {8, 0}, {88, 88});
  Fill(avatar->gameObject(), kAvatarBack)->raycastTarget = false;
  eng::RectTransform* picture = Stretch(avatar, "avatarImage", {4, 4});
  panel->avatarImage = picture->gameObject()->AddComponent<eng::RawImage>();
  panel->avatarImage->SetColor(kClear);
  panel->avatarImage->raycastTarget = false;
  panel->userNameText = TextBox(profile, "userNameText", {0, .5f}, {0, 0}, {112, 0}, {330, 50}, 36, S::kBodyText, eng::TextAnchor::MiddleLeft);
  eng::GameObject* cup = Icon(profile, "CupIcon", eng::LookIcon::Cups, {0, .5f}, {130, -24}, 34);
  panel->cupAnimator = CupsAnimator(cup);
  panel->ratingText = TextBox(profile, "ratingText", {0, .5f}, {0, 1}, {154, 0}, {280, 44}, 30, S::kHeaderText, eng::TextAnchor::MiddleLeft);
  // The membership marks beside the profile.
  eng::RectTransform* verified = Box(profile, "membershipIndicator", {1, 0}, {1, 0}, {1, 0}, {-6, 6}, {140, 36});
  Rounded(verified, "Back", S::kHeaderText);
  LocalizedLabel(verified, "Label", "common_membership", 18, S::kInk, true);
  verified->gameObject()->SetActive(false);
  panel->membershipIndicatorsGO.emplace_back(verified->gameObject());
  eng::RectTransform* unverified = ButtonBox(profile, "membershipNotVerifyedIndicator", {1, 0}, {-76, 24}, {140, 36}, S::kNeutral,
                                             panel, "OnMembershipVerificationButtonClick",
                                             &MainTopPanel::OnMembershipVerificationButtonClick, "common_membership", 18);
  unverified->gameObject()->SetActive(false);
  panel->membershipNotVerifyedIndicatorsGO.emplace_back(unverified->gameObject());
  // The battle pass: its level and experience, opening the pass.
  eng::RectTransform* pass = ButtonBox(rt, "BattlePassButton", {0, .5f}, {540, 0}, {90, 96}, kBlue, panel, "OnBattlePassButtonClick",
                                       &MainTopPanel::OnBattlePassButtonClick);
  auto* mini = pass->gameObject()->AddComponent<BattlePassTopMiniPanel>();
  mini->battlePassLevelValue = TextBox(pass, "battlePassLevelValue", {.5f, 1}, {.5f, 1}, {0, -2}, {86, 54}, 32, S::kBodyText);
  mini->battlePassExpValue = TextBox(pass, "battlePassExpValue", {.5f, 0}, {.5f, 0}, {0, 18}, {86, 24}, 16, S::kBodyText);
  mini->progressBack = Box(pass, "progressBack", {0, 0}, {0, 0}, {0, 0}, {6, 6}, {78, 10});
  Fill(mini->progressBack->gameObject(), S::kInset)->raycastTarget = false;
  mini->progressActive = Box(mini->progressBack.get(), "progressActive", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {0, 10});
  Fill(mini->progressActive->gameObject(), S::kHeaderText)->raycastTarget = false;
  // Right: the settings, coins, gems with the store's plus, free money, cloud, network, cheats.
  eng::RectTransform* settings = ButtonBox(rt, "SettingsButton", {1, .5f}, {-46, 0}, {72, 72}, S::kNeutral, panel,
                                           "OnSettingsButtonClick", &MainTopPanel::OnSettingsButtonClick);
  Icon(settings, "Icon", eng::LookIcon::Settings, {.5f, .5f}, {0, 0}, 52);
  auto money = [&](const char* name, eng::LookIcon icon, float x, const eng::Color& color, eng::Ref<eng::Text>& text) {
    eng::RectTransform* box = ButtonBox(rt, name, {1, .5f}, {x, 0}, {250, 72}, S::kInset, panel,
                                        "OnBuyIAPsButtonClick", &MainTopPanel::OnBuyIAPsButtonClick);
    Icon(box, "Icon", icon, {0, .5f}, {36, 0}, 52);
    text = TextBox(box, "Value", {0, .5f}, {0, .5f}, {70, 0}, {130, 60}, 34, color, eng::TextAnchor::MiddleLeft);
    eng::RectTransform* plus = Box(box, "Plus", {1, .5f}, {1, .5f}, {.5f, .5f}, {-26, 0}, {40, 40});
    Rounded(plus, "Back", S::kConfirm);
    Label(plus, "Label", 32, S::kInk, eng::TextAnchor::MiddleCenter, {0, 0})->SetText("+");
  };
  money("SoftMoney", eng::LookIcon::Coins, -473, S::kCoins, panel->softCurrencyText);
  money("HardMoney", eng::LookIcon::Gems, -215, S::kGems, panel->hardCurrencyText);
  eng::RectTransform* free = ButtonBox(rt, "FreeMoneyButton", {1, .5f}, {-676, 0}, {140, 72}, S::kCancel, panel, "OnFreeMoneyButtonClick",
                                       &MainTopPanel::OnFreeMoneyButtonClick, "garage_free_coins", 24);
  (void)free;
  eng::RectTransform* cloud = ButtonBox(rt, "cloudPanelGO", {1, .5f}, {-802, 0}, {96, 72}, kBlue, panel, "OnCloudButtonClick",
                                        &MainTopPanel::OnCloudButtonClick, "garage_cloud", 22);
  cloud->gameObject()->SetActive(false);
  panel->cloudPanelGO = cloud->gameObject();
  eng::RectTransform* network = ButtonBox(rt, "networkButtonGO", {1, .5f}, {-901, 0}, {90, 72}, S::kNeutral, panel, "OnNetworkButtonClick",
                                          &MainTopPanel::OnNetworkButtonClick, "garage_network", 22);
  network->gameObject()->SetActive(false);
  panel->networkButtonGO = network->gameObject();
  eng::RectTransform* cheats = Box(rt, "cheatsButtonGO", {1, .5f}, {1, .5f}, {.5f, .5f}, {-966, 0}, {60, 60});
  cheats->gameObject()->SetActive(false);
  panel->cheatsButtonGO = cheats->gameObject();
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- chest slot -----------------------------------------------------------------------------------

eng::GameObject* BuildChestSlot(eng::Transform* parent, int index) {
  eng::RectTransform* rt = Box(parent, "ChestSlot" + std::to_string(index), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 230});
  auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
  // Minimum and preferred size are equal, so the row's layout group can neither shrink nor grow
  // the slot. Four slots of 300 with three gaps of 20 fill the row's 1260 exactly.
  size->preferredWidth = size->minWidth = 300;
  size->preferredHeight = size->minHeight = 230;
  auto* item = rt->gameObject()->AddComponent<ChestGUIItem>();
  // The empty slot.
  eng::RectTransform* empty = Stretch(rt, "chestNotAvailableGO");
  Rounded(empty, "Back", S::kInset);
  LocalizedLabel(empty, "Label", "chest_slot_empty", 28, S::kNeutral, true);
  // The slot has two faces, empty and occupied. The empty one starts visible and the other is
  // switched off at the end, so a slot without a chest shows correctly from the start.
  item->chestNotAvailableGO = empty->gameObject();
  // The chest: back, picture, name, then the controls of each state.
  eng::RectTransform* chest = Stretch(rt, "chestAvailableGO");
  item->chestAvailableGO = chest->gameObject();
  // This back takes the pointer because it is the large press area of the chest. The smaller
  // buttons are added after it, lie above it and so get their own presses first.
  eng::Image* back = Rounded(chest, "MainButton", kSlot, true);
  back->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(item, "OnMainChestButtonClick",
                                                                                &ChestGUIItem::OnMainChestButtonClick);
  eng::RectTransform* glow = Stretch(chest, "openNowBackGO", {-6, -6});
  Rounded(glow, "Glow", kGlow);
  // The glow is 6 units larger on each side and was created after the back. Moved to the front of
  // the sibling order it is drawn behind the back, so just its rim shows; without this step it
  // would cover the slot.
  glow->SetAsFirstSibling();
  item->openNowBackGO = glow->gameObject();
  Icon(chest, "ChestShape", eng::LookIcon::Chest, {.5f, 1}, {0, -96}, 110);
  eng::RectTransform* picture = Box(chest, "chestIconImage", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -96}, {130, 110});
  item->chestIconImage = picture->gameObject()->AddComponent<eng::RawImage>();
  // The picture lies exactly over the drawn chest shape and starts clear, so the shape stands in
  // for it until a picture is shown.
  item->chestIconImage->SetColor(kClear);
  item->chestIconImage->raycastTarget = false;
  eng::RectTransform* blink = Box(chest, "blinkAnimationTargetImage", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -96}, {130, 110});
  // The blink's image covers the same spot as the picture, above it. Its opacity of 0 keeps it
  // unseen while no blink is running.
  item->blinkAnimationTargetImage = Fill(blink->gameObject(), eng::Color(1, 1, 1, 0));
  item->blinkAnimationTargetImage->raycastTarget = false;
  // The blink's frames, played on that image by the slot's animation player.
  eng::RectTransform* holder = Box(rt, "BlinkFrames", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0});
  auto* frames = holder->gameObject()->AddComponent<AnimationHolder>();
  frames->sprites = BlinkFrames();
  frames->frameDelay = 0.05f;
  holder->gameObject()->SetActive(false);
  auto* player = rt->gameObject()->AddComponent<AnimationPlayer>();
  player->animationHolderTemplate = holder->gameObject();
  item->animationPlayer = player;
  eng::Text* name = TextBox(chest, "chestNameValueTextLoc", {.5f, 1}, {.5f, 1}, {0, -6}, {284, 36}, 26, S::kBodyText);
  auto* nameLoc = name->gameObject()->AddComponent<TextLocalization>();
  nameLoc->uppercase = true;
  // The item keeps the localisation component and not the text, so the name is set by key and put
  // in upper case there.
  item->chestNameValueTextLoc = nameLoc;
  item->chestLeagueValueText = TextBox(chest, "chestLeagueValueText", {.5f, 1}, {.5f, 1}, {0, -40}, {284, 26}, 20, S::kNeutral);
  item->debugStateValueText = TextBox(chest, "debugStateValueText", {0, 0}, {0, 0}, {0, 0}, {10, 10}, 1, kClear);
  item->debugStateValueText->gameObject()->SetActive(false);
  // Closed: the lock and the whole unlock time, the unlock button.
  eng::GameObject* lock = Icon(chest, "lockIcon", eng::LookIcon::Lock, {0, 1}, {34, -78}, 40);
  item->lockIcon = lock->GetComponent<eng::Image>();
  // The time's lower edge is at 66, just clear of the unlock button, which is centred at 34 with a
  // height of 52 and so ends at 60.
  eng::RectTransform* total = Box(chest, "totalOpenTimeGO", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 66}, {284, 32});
  item->totalOpenTimeValueText = Label(total, "totalOpenTimeValueText", 26, S::kBodyText, eng::TextAnchor::MiddleCenter, {0, 0});
  item->totalOpenTimeGO = total->gameObject();
  eng::RectTransform* unlock = ButtonBox(chest, "startUnlockButtonGO", {.5f, 0}, {0, 34}, {220, 52}, S::kConfirm, item,
                                         "OnStartUnlockChestButtonClick", &ChestGUIItem::OnStartUnlockChestButtonClick,
                                         "chest_unlock", 28);
  item->startUnlockButtonGO = unlock->gameObject();
  // Opening: the time left and the two ways to open at once.
  eng::RectTransform* timer = Box(chest, "openingTimerGO", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 62}, {284, 44});
  item->timerValueText = Label(timer, "timerValueText", 30, S::kHeaderText, eng::TextAnchor::MiddleCenter, {0, 0});
  item->openingTimerGO = timer->gameObject();
  // The unlock, instant-open and video buttons have the same centre and size, and the collect
  // button overlaps that place too. The item therefore has to show one of them at a time; two at
  // once would hide each other and the topmost would take the press.
  eng::RectTransform* instant = ButtonBox(chest, "instantOpenButtonGO", {.5f, 0}, {0, 34}, {220, 52}, kBlue, item,
                                          "OnInstantOpenChestButtonClick", &ChestGUIItem::OnInstantOpenChestButtonClick);
  // This button has no label key, because its content is a gem icon and the price, which the item
  // writes as a plain number text.
  Icon(instant, "GemsIcon", eng::LookIcon::Gems, {0, .5f}, {34, 0}, 36);
  item->instantOpenCostValueText = TextBox(instant, "instantOpenCostValueText", {.5f, .5f}, {.5f, .5f}, {20, 0}, {140, 48}, 30, S::kInk);
  item->instantOpenButtonGO = instant->gameObject();
  eng::RectTransform* ad = ButtonBox(chest, "adsInstantOpenButtonGO", {.5f, 0}, {0, 34}, {220, 52}, S::kCancel, item,
                                     "OnAdsInstantOpenChestButtonClick", &ChestGUIItem::OnAdsInstantOpenChestButtonClick,
                                     "chest_open_by_video", 24);
  item->adsInstantOpenButtonGO = ad->gameObject();
  // Finished: collect.
  eng::RectTransform* open = ButtonBox(chest, "openNowButtonGO", {.5f, 0}, {0, 40}, {240, 64}, S::kCancel, item,
                                       "OnOpenNowChestButtonClick", &ChestGUIItem::OnOpenNowChestButtonClick,
                                       "chestinfo_open_now", 30);
  item->openNowButtonGO = open->gameObject();
  // The controls that depend on the chest's state start hidden, so the item has to switch on what
  // its state needs. A new state control belongs in this list as well, or it would show from the
  // start.
  for (eng::GameObject* go : {instant->gameObject(), ad->gameObject(), open->gameObject(), glow->gameObject(),
                              timer->gameObject(), total->gameObject(), unlock->gameObject()})
    go->SetActive(false);
  chest->gameObject()->SetActive(false);
  return rt->gameObject();
}

// --- home screen ----------------------------------------------------------------------------------

eng::GameObject* BuildHome(eng::World& world) {
  // Clear and letting the pointer through to the drag catcher, except on its controls.
  auto* panel = PanelRoot<MainChestPanel>(world, kClear);
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  eng::Transform* root = panel->transform();
  // The four slots in a row above the bottom bar.
  eng::RectTransform* row = Box(root, "centralChestsParent", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 156}, {1260, 230});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 20;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  panel->centralChestsParent = row->gameObject();
  for (int i = 0; i < MainChestPanel::CENTER_SLOTS_COUNT; ++i) {
    eng::GameObject* slot = BuildChestSlot(row, i);
    if (i == 0) Marker(static_cast<eng::RectTransform*>(slot->transform()), TutorialManager::kStarterChest);
  }
  // The play button on the right, the free-roam button above the slots.
  eng::RectTransform* play = ButtonBox(root, "PlayButton", {1, 0}, {-220, 490}, {340, 130}, S::kCancel, panel, "OnPlayButtonClick",
                                       &MainChestPanel::OnPlayButtonClick, "main_play", 52);
  Marker(play, TutorialManager::kMainPlayButton);
  // Above it the player's league and rating, and the season box.
  auto* playBox = play->gameObject()->AddComponent<ButtonPlaySubpanel>();
  playBox->playButton = play->gameObject()->GetComponent<eng::Button>();
  eng::Text* leagueType = TextBox(root, "leagueTypeName", {1, 0}, {.5f, .5f}, {-220, 586}, {340, 44}, 32, S::kHeaderText);
  auto* leagueKey = leagueType->gameObject()->AddComponent<TextLocalization>();
  leagueKey->key = "league_type_0";
  leagueKey->uppercase = true;
  playBox->leagueTypeName = leagueKey;
  playBox->ratingValue = TextBox(root, "ratingValue", {1, 0}, {.5f, .5f}, {-220, 626}, {340, 40}, 30, S::kBodyText);
  eng::RectTransform* season = Box(root, "SeasonSubpanel", {1, 0}, {1, 0}, {.5f, .5f}, {-220, 730}, {340, 110});
  Rounded(season, "Back", kSlot, true);
  auto* seasonBox = season->gameObject()->AddComponent<SeasonSubpanel>();
  season->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(seasonBox, "OnMainButtonClick",
                                                                                  &SeasonSubpanel::OnMainButtonClick);
  eng::Text* seasonLabel = TextBox(season, "SeasonLabel", {0, 1}, {0, 1}, {20, -8}, {200, 44}, 30, S::kNeutral, eng::TextAnchor::MiddleLeft);
  auto* seasonKey = seasonLabel->gameObject()->AddComponent<TextLocalization>();
  seasonKey->key = "season_header";
  seasonKey->uppercase = true;
  seasonBox->seasonNumText = TextBox(season, "seasonNumText", {1, 1}, {1, 1}, {-20, -8}, {100, 44}, 34, S::kHeaderText, eng::TextAnchor::MiddleRight);
  eng::Text* left = TextBox(season, "seasenTimeLeftText", {.5f, 0}, {.5f, 0}, {0, 10}, {300, 44}, 28, S::kBodyText);
  auto* leftLoc = left->gameObject()->AddComponent<TextLocalizationWithParams>();
  leftLoc->key = "season_time_left_days";
  leftLoc->SetParams("0");
  seasonBox->seasenTimeLeftText = leftLoc;
  eng::RectTransform* area = Box(root, "FreeroamArea", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 366}, {0, 0});
  eng::RectTransform* holder = Box(area, "freeroamButtonPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {336, -268}, {300, 100});
  panel->freeroamButtonPanel = holder;
  ButtonBox(holder, "FreeroamButton", {.5f, .5f}, {0, 0}, {300, 100}, kBlue, panel, "OnFreeroamButtonClick",
            &MainChestPanel::OnFreeroamButtonClick, "main_freeroam", 34, S::kBodyText);
  eng::GameObject* pointer = Icon(holder, "freeroamPointerGO", eng::LookIcon::ArrowDown, {.5f, 1}, {0, 40}, 56);
  pointer->GetComponent<eng::Image>()->SetColor(S::kHeaderText);
  panel->freeroamPointerGO = pointer;
  // The free-money offer on the left: the free-coins widget, its bottom form (the button in the
  // offer's place) and its larger middle form, each opening the free-money screen.
  eng::RectTransform* freeMoney = Box(root, "freeSoftCurrencyPanelGO", {0, 0}, {0, 0}, {.5f, .5f}, {200, 490}, {300, 110});
  auto* widget = freeMoney->gameObject()->AddComponent<FreeSoftCurrencyPanel>();
  auto freeForm = [&](const char* name, Vector2 position, Vector2 size, float iconSize, float fontSize) {
    eng::RectTransform* form = Box(freeMoney, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
    eng::RectTransform* button = ButtonBox(form, "FreeCoinsButton", {.5f, .5f}, {0, 0}, size, kFreeMoney, widget,
                                           "OnFreeSoftCurrencyButtonClick", &FreeSoftCurrencyPanel::OnFreeSoftCurrencyButtonClick);
    Icon(button, "CoinsIcon", eng::LookIcon::Coins, {0, .5f}, {iconSize * .5f + 18, 0}, iconSize);
    LocalizedLabel(Box(button, "LabelBox", {0, 0}, {1, 1}, {.5f, .5f}, {iconSize * .5f + 8, 0}, {-iconSize - 26, 0}), "Label",
                   "garage_free_coins", fontSize, S::kBodyText, true);
    return form->gameObject();
  };
  widget->bottomPanel = freeForm("bottomPanel", {0, 0}, {300, 110}, 64, 30);
  widget->middlePanel = freeForm("middlePanel", {80, 160}, {460, 150}, 96, 40);
  widget->middlePanel->SetActive(false);
  freeMoney->gameObject()->SetActive(false);
  panel->freeSoftCurrencyPanelGO = freeMoney->gameObject();
  // The selected car's texts, top left under the top bar.
  eng::RectTransform* texts = Box(root, "carTextDataSubpanel", {0, 1}, {0, 1}, {0, 1}, {40, -140}, {560, 200});
  auto* car = texts->gameObject()->AddComponent<CarTextDataSubpanel>();
  car->carNameText = TextBox(texts, "carNameText", {0, 1}, {0, 1}, {0, 0}, {560, 64}, 52, S::kBodyText, eng::TextAnchor::MiddleLeft);
  car->carNameText->transform()->parent()->GetComponent<eng::RectTransform>()->SetPivot({0, 1});
  car->carRarityText = TextBox(texts, "carRarityText", {0, 1}, {0, 1}, {0, -70}, {560, 40}, 30, S::kHeaderText, eng::TextAnchor::MiddleLeft);
  eng::Text* level = TextBox(texts, "carLevelText", {0, 1}, {0, 1}, {0, -114}, {560, 40}, 30, S::kBodyText, eng::TextAnchor::MiddleLeft);
  auto* levelLoc = level->gameObject()->AddComponent<TextLocalizationWithParams>();
  levelLoc->key = "common_level_param";
  car->carLevelText = levelLoc;
  car->driftPointsBonusText = TextBox(texts, "driftPointsBonusText", {0, 1}, {0, 1}, {0, -158}, {560, 40}, 30, S::kGems,
                                      eng::TextAnchor::MiddleLeft);
  panel->carTextDataSubpanel = car;
  // The rating leaderboard's button under them (it hides itself where the leaderboards are off).
  eng::RectTransform* board = Box(root, "LeaderboardButton", {0, 1}, {0, 1}, {0, 1}, {40, -360}, {240, 72});
  S::Dress(*board->gameObject()->AddComponent<eng::Image>(), S::Role::Button, S::kNeutral);
  auto* leaderboard = board->gameObject()->AddComponent<LeaderboardButtonSubpanel>();
  board->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(
      leaderboard, "OnLeaderboardButtonClick", &LeaderboardButtonSubpanel::OnLeaderboardButtonClick);
  Icon(board, "CupIcon", eng::LookIcon::Cups, {0, .5f}, {40, 0}, 44);
  LocalizedLabel(Box(board, "LabelBox", {0, 0}, {1, 1}, {.5f, .5f}, {30, 0}, {-70, 0}), "Label", "garage_leaderboard",
                 S::kCaptionFontSize, S::kInk, true);
  // The place held for a chat box; nothing shows it.
  eng::RectTransform* chatBox = Box(root, "ChatSubPanel", {0, 0}, {0, 0}, {0, 0}, {40, 400}, {520, 160});
  auto* chat = chatBox->gameObject()->AddComponent<ChatSubPanel>();
  chat->messageText = TextBox(chatBox, "messageText", {0, 1}, {0, 1}, {0, 0}, {520, 100}, S::kCaptionFontSize, S::kBodyText,
                              eng::TextAnchor::UpperLeft);
  eng::RectTransform* chatField = Box(chatBox, "inputField", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 56});
  Fill(chatField->gameObject(), S::kInset);
  chat->inputField = chatField->gameObject()->AddComponent<eng::InputField>();
  chat->inputField->textComponent = Label(chatField, "Text", S::kCaptionFontSize, S::kBodyText, eng::TextAnchor::MiddleLeft, {12, 0});
  chatBox->gameObject()->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- player name ----------------------------------------------------------------------------------

eng::GameObject* BuildAvatarCell(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "UserIconCell", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {150, 150});
  auto* size = rt->gameObject()->AddComponent<eng::LayoutElement>();
  // The fixed size of 150 holds in the row, because minimum and preferred size are the same.
  size->preferredWidth = size->minWidth = 150;
  size->preferredHeight = size->minHeight = 150;
  auto* cell = rt->gameObject()->AddComponent<UserIconGUIItem>();
  // The back doubles as the cell's press area; the border and the picture above it let the pointer
  // through.
  Fill(rt->gameObject(), kAvatarBack);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnSelectButtonClick",
                                                                              &UserIconGUIItem::OnSelectButtonClick);
  eng::RectTransform* border = Stretch(rt, "selectedBorderGO", {-6, -6});
  Fill(border->gameObject(), S::kCancel)->raycastTarget = false;
  // The border is drawn over the cell's own back, as a child, but under the picture. It reaches 6
  // beyond the cell and the picture starts 8 inside it, so a selected cell shows a rim of 14.
  border->SetAsFirstSibling();
  border->gameObject()->SetActive(false);
  cell->selectedBorderGO = border->gameObject();
  eng::RectTransform* picture = Stretch(rt, "userIconImage", {8, 8});
  cell->userIconImage = picture->gameObject()->AddComponent<eng::RawImage>();
  cell->userIconImage->raycastTarget = false;
  return rt->gameObject();
}

eng::GameObject* BuildPlayerName(eng::World& world) {
  auto* panel = PanelRoot<PlayerNamePanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1240, 860});
  LocalizedLabel(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -30}, {-80, 90}), "Text", "player_name_header", 60, S::kHeaderText, true);
  // The name field with its rules, and the save button.
  eng::RectTransform* fieldBox = Box(window, "userNameInputField", {.5f, 1}, {.5f, 1}, {.5f, 1}, {-130, -150}, {760, 100});
  // A dark well: the name's colours (white, yellow, red) are read against it.
  Fill(fieldBox->gameObject(), S::kInset);
  auto* field = fieldBox->gameObject()->AddComponent<eng::InputField>();
  eng::Text* text = Label(fieldBox, "inputText", 48, kWhite, eng::TextAnchor::MiddleLeft, {24, 0});
  field->textComponent = text;
  // Each change of the text goes to the panel, which holds both the field and its text component
  // and can react while the player is typing.
  field->onValueChanged.AddPersistentListener(panel, "OnNameFieldChanged", &PlayerNamePanel::OnNameFieldChanged);
  panel->userNameInputField = field;
  panel->inputText = text;
  eng::RectTransform* save = ButtonBox(window, "saveButton", {.5f, 1}, {400, -200}, {300, 100}, S::kConfirm, panel,
                                       "OnChangeNameButtonClick", &PlayerNamePanel::OnChangeNameButtonClick, "common_save", 40);
  panel->saveButton = save->GetComponent<eng::Button>();
  // Saving starts disabled, as no new name has been entered when the panel is built.
  panel->saveButton->SetInteractable(false);
  LocalizedLabel(Box(window, "Rules", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -262}, {1100, 50}), "Text", "player_name_rules", 30, S::kNeutral);
  // The avatars: three a row.
  LocalizedLabel(Box(window, "AvatarsHeader", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -320}, {1100, 56}), "Text", "player_name_avatar", 40,
                 S::kBodyText, true);
  // Six cells of 150 with five gaps of 24 fill the width of 1020 exactly; a seventh would run past
  // it.
  eng::RectTransform* grid = Box(window, "AvatarsSubpanel", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -390}, {1020, 170});
  auto* avatars = grid->gameObject()->AddComponent<AvatarsSubpanel>();
  eng::RectTransform* cells = Stretch(grid, "cellsParent");
  auto* layout = cells->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  layout->spacing = 24;
  layout->childForceExpandWidth = layout->childForceExpandHeight = false;
  avatars->cellsParent = cells->gameObject();
  // The template is a child of the grid and not of the cells' parent, so the layout group leaves
  // no gap for it. It is kept inactive and serves as the pattern for the real cells.
  avatars->cellTemplate = BuildAvatarCell(grid);
  avatars->cellTemplate->SetActive(false);
  ButtonBox(window, "CloseButton", {.5f, 0}, {0, 90}, {320, 100}, S::kCancel, panel, "OnCloseButtonClick",
            &PlayerNamePanel::OnCloseButtonClick, "common_ok", 40);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

/// The cross-promotion screen: the other game, its gem reward, "get it" and close.
eng::GameObject* BuildMarrowquestPromo(eng::World& world) {
  auto* panel = PanelRoot<MarrowquestPromoPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1100, 600});
  Header(window, "marrowquest_promo_header");
  LocalizedLabel(Row(window, "BodyBox", 70, 110), "Body", "marrowquest_promo_body", S::kBodyFontSize, S::kBodyText);
  eng::RectTransform* reward = Box(window, "RewardRow", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -40}, {400, 100});
  Icon(reward, "GemsIcon", eng::LookIcon::Gems, {0, .5f}, {60, 0}, 80);
  panel->rewardCoinsCountText = TextBox(reward, "rewardCoinsCountText", {0, .5f}, {0, .5f}, {120, 0}, {260, 100}, 64, S::kGems,
                                        eng::TextAnchor::MiddleLeft);
  LocalizedButton(window, "CloseButton", "common_cancel", S::kNeutral, {-210, S::kButtonBottom}, {340, 110})
      .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &MarrowquestPromoPanel::OnCloseButtonClick);
  LocalizedButton(window, "GetItButton", "marrowquest_promo_get_it", S::kConfirm, {210, S::kButtonBottom}, {340, 110})
      .button->onClick.AddPersistentListener(panel, "OnGetItButtonClick", &MarrowquestPromoPanel::OnGetItButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterGaragePanelTemplates(eng::World& world) {
  RegisterChestPanelTemplates(world);
  RegisterStorePanelTemplates(world);
  RegisterDailyBonusPanelTemplate(world);
  RegisterCarMissionsPanelTemplate(world);
  RegisterBattlePassPanelTemplates(world);
  RegisterSpecialOfferPromoPanelTemplate(world);
  RegisterPanelTemplate<MainBackgroundPanel>(world, [&world] { return BuildBackground(world); });
  RegisterPanelTemplate<RotationHelperPanel>(world, [&world] { return BuildCatcher(world); });
  RegisterPanelTemplate<GarageBottomPanel>(world, [&world] { return BuildBottomBar(world); });
  RegisterPanelTemplate<MainTopPanel>(world, [&world] { return BuildTopBar(world); });
  RegisterPanelTemplate<MainChestPanel>(world, [&world] { return BuildHome(world); });
  RegisterPanelTemplate<PlayerNamePanel>(world, [&world] { return BuildPlayerName(world); });
  RegisterPanelTemplate<MarrowquestPromoPanel>(world, [&world] { return BuildMarrowquestPromo(world); });
  RegisterCarsPanelTemplates(world);
  RegisterCustomizationPanelTemplates(world);
  RegisterPanelTemplate<FriendsPanel>(world, [&world] {
    auto* panel = PanelRoot<FriendsPanel>(world, kClear);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game
