/*
 * Lists the run-time listeners held by the interface controls of one object tree.
 * FindRuntimeListeners starts a recursive walk at the root; the walk tests each component against
 * the known control types and appends one record for each event whose listener count is above
 * zero. PathFrom names the object in each record by climbing its parents, so it also works alone
 * for an object outside the tree.
 */
#include "engine/ui/listener_audit.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/animator.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace eng {
namespace {

// `root` is passed down unchanged so that each recorded path starts there; only `go` moves. An
// object's own records come before those of its children.
void Walk(GameObject* root, GameObject* go, std::vector<RuntimeListenerUse>& out) {
  auto note = [&](const char* event, std::size_t count) {
    if (count > 0) out.push_back({PathFrom(root, go), event, int(count)});
  };
  for (const auto& c : go->components()) {
    Component* comp = c.get();
    // The tests are independent, not a chain of alternatives, so an object holding both a Button
    // and an Animator can give two records with the same path.
    if (auto* b = dynamic_cast<Button*>(comp)) note("Button.onClick", b->onClick.runtimeListenerCount());
    if (auto* t = dynamic_cast<Toggle*>(comp)) note("Toggle.onValueChanged", t->onValueChanged.runtimeListenerCount());
    if (auto* s = dynamic_cast<Slider*>(comp)) note("Slider.onValueChanged", s->onValueChanged.runtimeListenerCount());
    if (auto* s = dynamic_cast<Scrollbar*>(comp)) note("Scrollbar.onValueChanged", s->onValueChanged.runtimeListenerCount());
    if (auto* d = dynamic_cast<Dropdown*>(comp)) note("Dropdown.onValueChanged", d->onValueChanged.runtimeListenerCount());
    if (auto* r = dynamic_cast<ScrollRect*>(comp)) note("ScrollRect.onValueChanged", r->onValueChanged.runtimeListenerCount());
    if (auto* f = dynamic_cast<InputField*>(comp)) {
      note("InputField.onValueChanged", f->onValueChanged.runtimeListenerCount());
      note("InputField.onEndEdit", f->onEndEdit.runtimeListenerCount());
    }
    if (auto* a = dynamic_cast<Animator*>(comp)) note("Animator.onStateFinished", a->onStateFinished.runtimeListenerCount());
  }
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) Walk(root, t->GetChild(i)->gameObject(), out);
}

}  // namespace

std::string PathFrom(GameObject* root, GameObject* go) {
  if (!go) return {};
  std::vector<std::string> names;
  // The climb includes `root` itself and then stops; with a null `root`, or one that is not an
  // ancestor, it ends at the top of the tree.
  for (Transform* t = go->transform(); t; t = t->parent()) {
    names.push_back(t->gameObject()->name());
    if (root && t->gameObject() == root) break;
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

std::vector<RuntimeListenerUse> FindRuntimeListeners(GameObject* root) {
  std::vector<RuntimeListenerUse> out;
  if (root) Walk(root, root, out);
  return out;
}

}  // namespace eng
