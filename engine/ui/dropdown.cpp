#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scrollbar.h"
#include "engine/render/camera.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace eng {
namespace {

RectTransform* NewBox(World& world, const std::string& name, Transform* parent) {
  GameObject* go = world.CreateGameObject<RectTransform>(name, parent);
  return static_cast<RectTransform*>(go->transform());
}

}  // namespace

void Dropdown::Set(int v, bool notify) {
  int n = int(options.size());
  // The empty case comes first because std::clamp needs its lower bound not above its upper one.
  // With three options, 5 becomes 2 and -4 becomes 0.
  v = n == 0 ? -1 : std::clamp(v, 0, n - 1);
  bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  // The value and caption are already updated, so a listener that reads value() sees the new
  // choice.
  if (changed && notify) onValueChanged.SafeInvoke(v);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::RefreshShownValue() {
  // An index left out of range by a change to the options shows an empty caption.
  if (Text* t = captionText.get())
    t->SetText(value_ >= 0 && value_ < int(options.size()) ? options[std::size_t(value_)] : std::string());
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
  if (IsInteractable()) Show();
}

void Dropdown::Show() {
  // Returning while a list is open prevents a second one from replacing the references Hide needs.
  if (isExpanded() || options.empty()) return;
  auto* self = dynamic_cast<RectTransform*>(transform());
  Canvas* canvas = GetComponentInParent<Canvas>();
  World* world = gameObject()->world();
  if (!self || !canvas || !world) return;
  Transform* root = canvas->rootCanvas() ? canvas->rootCanvas()->transform() : canvas->transform();
  auto* rootRt = dynamic_cast<RectTransform*>(root);
  if (!rootRt) return;

  // The blocker covers the whole canvas behind the list and closes it.
  RectTransform* blocker = NewBox(*world, "Blocker", root);
  blocker->SetAnchors(Vector2(0, 0), Vector2(1, 1));
  blocker->SetSizeDelta(Vector2(0, 0));
  blocker->gameObject()->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0));
  // The handlers hold a Ref and test it on each click, as the dropdown may be gone by then.
  Ref<Dropdown> me(this);
  blocker->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("dropdown"), [me] {
    if (Dropdown* d = me.get()) d->Hide();
  });

  // The list hangs below the box, as wide as it, in the root canvas's units.
  auto corners = self->GetWorldCorners();
  Vector3 bl = root->InverseTransformPoint(corners[0]), br = root->InverseTransformPoint(corners[3]);
  Rect rr = rootRt->rect();
  RectTransform* list = NewBox(*world, "Dropdown List", root);
  list->SetAnchors(Vector2(0, 0), Vector2(0, 0));
  list->SetPivot(Vector2(0, 1));
  // Local points are measured from the canvas pivot, anchored ones from its bottom-left corner.
  // With rr.x = -640, a box at local x = -540 lands at 100.
  list->SetAnchoredPosition(Vector2(bl.x - rr.x, bl.y - rr.y));
  list->SetSizeDelta(Vector2(br.x - bl.x, itemHeight * float(options.size())));
  list->gameObject()->AddComponent<Image>()->SetColor(listColor);
  for (std::size_t i = 0; i < options.size(); ++i) {
    RectTransform* item = NewBox(*world, "Item " + std::to_string(i), list);
    item->SetAnchors(Vector2(0, 1), Vector2(1, 1));
    item->SetPivot(Vector2(0.5f, 1));
    // Rows hang from the top edge of the list: at a height of 30, row 2 starts at -60.
    item->SetAnchoredPosition(Vector2(0, -itemHeight * float(i)));
    item->SetSizeDelta(Vector2(0, itemHeight));
    auto* bg = item->gameObject()->AddComponent<Image>();
    bg->SetColor(int(i) == value_ ? Color(0.85f, 0.9f, 1, 1) : listColor);
    int index = int(i);
    item->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("dropdown"), [me, index] {
      if (Dropdown* d = me.get()) {
        // The list closes before the event is raised, so a listener finds the dropdown collapsed
        // and may show it again.
        d->Hide();
        d->SetValue(index);
      }
    });
    RectTransform* label = NewBox(*world, "Label", item);
    label->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    label->SetSizeDelta(Vector2(-12, 0));
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText(options[i]);
    text->fontSize = fontSize;
    text->alignment = TextAnchor::MiddleLeft;
    text->SetColor(textColor);
    text->raycastTarget = false;
  }
  blocker_ = blocker->gameObject();
  list_ = list->gameObject();
}

void Dropdown::Hide() {
  if (GameObject* l = list_.get()) Destroy(l);
  if (GameObject* b = blocker_.get()) Destroy(b);
  // Cleared at once, so isExpanded() is false straight away and a repeated Hide() does nothing.
  list_ = nullptr;
  blocker_ = nullptr;
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace eng

KV_COMPONENT(eng::Dropdown, "Dropdown");
