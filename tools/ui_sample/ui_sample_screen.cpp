/*
 * Builds a small interactive screen from code: a tab bar, a scrolling list and a popup that the
 * list's items open. Box creates the placed rectangles, and Dress and Label add images and text to
 * them. Build makes the popup before the list, because the item listeners capture its objects,
 * then moves it to the end and hides it. After that the listeners drive everything: tabs record
 * the one shown, items fill and open the popup, and the close button or CloseOnCancel hides it.
 */
#include "tools/ui_sample/ui_sample_screen.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace sample {
namespace {

using namespace eng;

const Color kPanel(0.16f, 0.18f, 0.26f), kRow(0.26f, 0.3f, 0.42f), kTabOn(0.95f, 0.65f, 0.1f), kTabOff(0.3f, 0.32f, 0.4f);

/// The back key (Escape, the device's back, pad B) closes the open popup: the sample's own back
/// path, as the game's panel registry is the game's.
class CloseOnCancel : public Component {
 public:
  // Set by Build right after the component is added; Update checks it, so an empty reference does
  // nothing.
  Ref<GameObject> popup;
  void Update() override {
    const InputState& in = gameObject()->world()->input();
    // Either the mapped button or the raw key is enough, so Escape works even if "Cancel" is not
    // bound to it.
    if (!in.GetButtonDown("Cancel") && !in.GetKeyDown("escape")) return;
    if (GameObject* p = popup.get()) p->SetActive(false);
  }
};

// The cast relies on the object having been created with a RectTransform. Where the anchors are
// apart, `sizeDelta` is added to the span between them, so negative values inset the box; where
// they coincide it is the size itself.
RectTransform* Box(World& world, Transform* parent, const std::string& name, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                   Vector2 pos, Vector2 sizeDelta) {
  GameObject* go = world.CreateGameObject<RectTransform>(name, parent);
  auto* rt = static_cast<RectTransform*>(go->transform());
  rt->SetAnchors(aMin, aMax);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(sizeDelta);
  return rt;
}

Image* Dress(Transform* t, LookSprite sprite, const Color& tint) {
  auto* img = t->gameObject()->AddComponent<Image>();
  // The look is applied before the colour, so the caller's tint is the one that stays.
  BuiltinLook::Apply(*img, sprite);
  img->SetColor(tint);
  return img;
}

Text* Label(World& world, Transform* parent, const std::string& s, float size,
            TextAnchor align = TextAnchor::MiddleCenter) {
  // Fills the parent but 12 narrower, which leaves 6 free on each side.
  auto* t = Box(world, parent, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-12, 0})->gameObject()->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->alignment = align;
  // Text covers its button or tab, so it must not take the pointer events meant for the control
  // beneath.
  t->raycastTarget = false;
  return t;
}

}  // namespace

UiSampleScreen UiSampleScreen::Build(World& world) {
  UiSampleScreen s;
  GameObject* canvasGo = world.CreateGameObject<RectTransform>("Canvas");
  canvasGo->AddComponent<Canvas>()->Place();
  Transform* root = canvasGo->transform();
  Box(world, root, "Background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>()->SetColor(kPanel);

  // Tabs: three toggles in a row along the top, one always on.
  RectTransform* bar = Box(world, root, "Tabs", {0, 1}, {1, 1}, {.5f, 1}, {0, -8}, {-16, 40});
  bar->gameObject()->AddComponent<HorizontalLayoutGroup>()->spacing = 6;
  auto* group = bar->gameObject()->AddComponent<ToggleGroup>();
  const char* names[] = {"Cars", "Parts", "Paint"};
  // The listeners capture this copy of the pointer, not `s`, which is a local and is gone once
  // Build returns.
  std::shared_ptr<int> shown = s.shownTab;
  for (int i = 0; i < 3; ++i) {
    // Position and size are only starting values; the bar's layout group arranges the tabs.
    RectTransform* tab = Box(world, bar, names[i], {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    Image* img = Dress(tab, LookSprite::Button, i == 0 ? kTabOn : kTabOff);
    Label(world, tab, names[i], 18);
    auto* toggle = tab->gameObject()->AddComponent<Toggle>();
    toggle->SetGroup(group);
    // Set without notifying, so the starting state has to agree by hand with the tint above and
    // with shownTab's initial 0.
    toggle->SetIsOnWithoutNotify(i == 0);
    toggle->onValueChanged.AddListener(HandlerKey::Of("tab"), [shown, img, i](bool on) {
      img->SetColor(on ? kTabOn : kTabOff);
      // Switching tabs notifies both the one going off and the one going on. Only the latter
      // writes, so the order of the two calls does not matter.
      if (on) *shown = i;
    });
    s.tabs[std::size_t(i)] = toggle;
  }

  // The popup first, so the items can open it: a dimmer over everything that blocks clicks, a
  // panel, a title and a close button. It moves to the end (drawn on top) below.
  RectTransform* dim = Box(world, root, "Popup", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  dim->gameObject()->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.55f));
  RectTransform* panel = Box(world, dim, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {260, 150});
  Dress(panel, LookSprite::InputField, Color(0.93f, 0.93f, 0.96f));
  s.popupText = Label(world, panel, "", 26);
  s.popupText->SetColor(Color(0.1f, 0.1f, 0.15f));
  RectTransform* close = Box(world, panel, "Close", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 12}, {110, 34});
  Dress(close, LookSprite::Button, kTabOn);
  Label(world, close, "Close", 18);
  GameObject* popup = dim->gameObject();
  close->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("close"), [popup] { popup->SetActive(false); });
  close->gameObject()->AddComponent<CloseOnCancel>()->popup = popup;

  // The list: rows in a column that grows with them, inside a masked view with a scrollbar.
  RectTransform* view = Box(world, root, "List", {0, 0}, {1, 1}, {0, 0}, {8, 8}, {-40, -64});
  view->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.11f, 0.16f));
  view->gameObject()->AddComponent<RectMask>();
  // Anchored and pivoted at the top, so the column grows downwards. Twelve rows of 36, eleven gaps
  // of 4 and 6 of padding at each end make 488, more than the 256 visible on a 320-high canvas.
  RectTransform* content = Box(world, view, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->padding = {6, 6, 6, 6};
  column->spacing = 4;
  // Rows keep their preferred height instead of being stretched to share spare space.
  column->childForceExpandHeight = false;
  content->gameObject()->AddComponent<ContentSizeFitter>();
  for (int i = 0; i < 12; ++i) {
    RectTransform* item = Box(world, content, "Item " + std::to_string(i + 1), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    item->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 36;
    Dress(item, LookSprite::Button, kRow);
    // Items 1, 4, 7 and 10 carry the coloured mark; the popup title is built separately and leaves
    // it out.
    std::string name = "Item " + std::to_string(i + 1) + (i % 3 == 0 ? "   <color=#ffcc33>new</color>" : "");
    Label(world, item, name, 16, TextAnchor::MiddleLeft);
    Text* title = s.popupText;
    item->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("item"), [popup, title, close, i] {
      title->SetText("Item " + std::to_string(i + 1));
      // Shown before the selection moves, so the close button is already active when it is
      // selected.
      popup->SetActive(true);
      // The keyboard goes to the popup: Enter or Escape closes it.
      if (UiSystem* ui = UiSystem::Current()) ui->eventSystem().SetSelected(close->gameObject());
    });
  }
  s.scroll = view->gameObject()->AddComponent<ScrollRect>();
  s.scroll->content = content;
  s.scroll->movementType = MovementType::Elastic;
  s.scroll->inertia = true;
  // The same bottom offset and height inset as the list keep the bar level with it.
  RectTransform* track = Box(world, root, "Scrollbar", {1, 0}, {1, 1}, {1, 0}, {-8, 8}, {16, -64});
  Dress(track, LookSprite::ScrollbarTrack, Color::white);
  // Four narrower than the 16-wide track, so 2 of the track show on each side.
  RectTransform* handle = Box(world, track, "Handle", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-4, 0});
  Dress(handle, LookSprite::ScrollbarHandle, Color(0.75f, 0.77f, 0.85f));
  auto* bar2 = track->gameObject()->AddComponent<Scrollbar>();
  bar2->handleRect = handle;
  s.scroll->verticalScrollbar = bar2;

  // The list and scrollbar were created after the popup, so without this they would draw over it
  // and its dimmer would not cover them.
  dim->SetAsLastSibling();
  s.popup = popup;
  s.popup->SetActive(false);
  return s;
}

}  // namespace sample
