#pragma once
// `GUIList<T>`: one cell per element, each a clone of a hidden cell template placed under a
// container, kept in list order; `ListableGUIItem<T>`: the base of every cell, which receives its
// element through `SetupItem`.
//
// A cell is cloned without a parent and activated before `SetupItem` runs (so its own Awake and
// OnEnable come first), then made the container's last child keeping the template's local layout.
// Destroyed cells disappear at the end of the frame (the world's deferred destroy); a cell that is
// already gone is skipped. The list order is the container's sibling order after `MoveItem`.
// Main thread only.
#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/extensions_common.h"

namespace game {

/// The base of a list cell showing one element of type T.
template <class T>
class ListableGUIItem : public eng::Component {
 public:
  const T& dataItem() const { return dataItem_; }
  void SetDataItem(T item) { dataItem_ = std::move(item); }

  /// Stores the element; derived cells call the base first, then draw it.
  virtual void SetupItem(const T& item) { dataItem_ = item; }

 private:
  T dataItem_{};
};

template <class T>
class GUIList {
 public:
  using Item = ListableGUIItem<T>;

  eng::GameObject* itemTemplate() const { return itemTemplate_.get(); }
  void SetItemTemplate(eng::GameObject* go) { itemTemplate_ = go; }
  eng::GameObject* itemsParent() const { return itemsParent_.get(); }
  void SetItemsParent(eng::GameObject* go) { itemsParent_ = go; }

  /// The cells in list order (entries may be gone once their objects were destroyed elsewhere).
  std::vector<eng::Ref<Item>> items;

  /// Stores the template (and hides it) and the container; builds the cells when elements are given.
  void Initialize(eng::GameObject* templ, eng::GameObject* parent, const std::vector<T>* elements,
                  bool trySetScrollToZero) {
    itemTemplate_ = templ;
    itemsParent_ = parent;
    if (templ) templ->SetActive(false);
    if (elements) UpdateItems(*elements, trySetScrollToZero);
    if (trySetScrollToZero) TryToSetScrollToZero();
  }
  void Initialize(eng::GameObject* templ, eng::GameObject* parent, const std::vector<T>& elements,
                  bool trySetScrollToZero) {
    Initialize(templ, parent, &elements, trySetScrollToZero);
  }

  /// Destroys every cell and builds one per element.
  void UpdateItems(const std::vector<T>& elements, bool trySetScrollToZero) {
    ClearAllItems();
    CreateItems(elements);
    if (trySetScrollToZero) TryToSetScrollToZero();
  }

  void CreateItems(const std::vector<T>& elements) {
    for (const T& e : elements) AddItem(e);
  }

  /// A new cell for the element as the container's last child; null without a template or when
  /// the template's root carries no cell of this element type.
  Item* AddItem(const T& element) {
    if (!itemTemplate_) return nullptr;
    eng::GameObject* clone = eng::World::current().Instantiate(itemTemplate_.get());
    clone->SetActive(true);
    Item* cell = clone->GetComponent<Item>();
    if (!cell) {
      eng::World::current().Destroy(clone);
      return nullptr;
    }
    items.emplace_back(cell);
    cell->SetupItem(element);
    if (itemsParent_) {
      clone->transform()->SetParent(itemsParent_->transform(), false);
      clone->transform()->SetAsLastSibling();
    }
    return cell;
  }

  /// Destroys every cell that still exists, last first, and empties the list.
  void ClearAllItems() {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (Exists(*it)) eng::World::current().Destroy((*it)->gameObject());
    items.clear();
  }

  /// Destroys one cell of the list; nothing for a cell that is gone or not in the list.
  void RemoveItem(Item* cell) {
    if (!cell || !Exists(eng::Ref<Item>(cell))) return;
    auto it = std::find_if(items.begin(), items.end(), [cell](const eng::Ref<Item>& r) { return r.get() == cell; });
    if (it == items.end()) return;
    items.erase(it);
    eng::World::current().Destroy(cell->gameObject());
  }

  /// Moves a cell by a signed number of places (clamped to the list) and gives every cell the
  /// sibling index of its list index.
  void MoveItem(Item* cell, int delta) {
    std::vector<Item*> raw;
    for (auto& r : items) raw.push_back(r.get());
    if (std::find(raw.begin(), raw.end(), cell) == raw.end()) return;
    ExtensionsCommon::Move(raw, cell, delta);
    items.assign(raw.begin(), raw.end());
    for (std::size_t i = 0; i < items.size(); ++i)
      if (Exists(items[i])) items[i]->transform()->SetSiblingIndex(static_cast<int>(i));
  }

  /// A container anchored at the top-left point (0, 1)-(0, 1) goes back to anchored position 0.
  void TryToSetScrollToZero() {
    if (!itemsParent_) return;
    auto* rect = dynamic_cast<eng::RectTransform*>(itemsParent_->transform());
    if (!rect) return;
    const eng::Vector2 topLeft{0, 1};
    if ((rect->anchorMin() - topLeft).sqrMagnitude() < 1e-10f && (rect->anchorMax() - topLeft).sqrMagnitude() < 1e-10f)
      rect->SetAnchoredPosition({0, 0});
  }

 private:
  static bool Exists(const eng::Ref<Item>& r) { return r && !r->gameObject()->destroyPending(); }

  eng::Ref<eng::GameObject> itemTemplate_;
  eng::Ref<eng::GameObject> itemsParent_;
};

}  // namespace game
