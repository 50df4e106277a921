#pragma once
// Radio groups: `BaseSelectableButton` shows its active look while selected and its base look
// otherwise (either object may be missing); `SelectableButtonsList<T>` sets every button of its list
// by a predicate (any number may match). Derived buttons carry what they select. Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class BaseSelectableButton {
 public:
  virtual ~BaseSelectableButton() = default;
  /// Shown while not selected.
  eng::Ref<eng::GameObject> baseButtonGO;
  /// Shown while selected.
  eng::Ref<eng::GameObject> activeButtonGO;

  virtual void SetActive(bool active) {
    if (activeButtonGO) activeButtonGO->SetActive(active);
    if (baseButtonGO) baseButtonGO->SetActive(!active);
  }
};

template <class T>
class SelectableButtonsList {
 public:
  SelectableButtonsList() = default;
  explicit SelectableButtonsList(std::vector<T*> list) : buttons(std::move(list)) {}

  /// The buttons; none for a list made without them. Null entries are skipped.
  std::optional<std::vector<T*>> buttons;

  void SetActiveButton(const std::function<bool(const T&)>& match) {
    if (!buttons) return;
    for (T* b : *buttons)
      if (b) b->SetActive(match(*b));
  }
};

}  // namespace game
