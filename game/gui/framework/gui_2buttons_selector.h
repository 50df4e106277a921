#pragma once
// `GUI2ButtonsSelector<T>`: a value picker stepped by a left and a right button over a list of
// values, optionally wrapping around at both ends. `onValueChanged` is raised only when the current
// index really changes. The list given to `Initialize` is read in place (the caller keeps it alive);
// `SetValuesList` switches to a copy held by the selector.
//
// Beyond the defined cases: `currentValue` with no value at the current index is T's default, and
// `SetValuesList` with a list too short for the current index clamps the index to the new list.
// Main thread only.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "game/core/utils_common.h"

namespace game {

template <class T>
class GUI2ButtonsSelector {
 public:
  eng::Ref<eng::Button> leftButton;
  eng::Ref<eng::Button> rightButton;
  /// Raised with the new current value.
  eng::Event<T> onValueChanged;

  bool circle() const { return circle_; }
  void SetCircle(bool c) { circle_ = c; }
  int currentValueIndex() const { return currentValueIndex_; }
  void SetCurrentValueIndex(int i) { currentValueIndex_ = i; }
  /// The values (none before Initialize).
  const std::vector<T>* values() const { return values_; }

  /// The value at the current index; T's default when there is none.
  T currentValue() const {
    if (!values_ || currentValueIndex_ < 0 || currentValueIndex_ >= static_cast<int>(values_->size())) return T{};
    return (*values_)[currentValueIndex_];
  }

  /// Binds the buttons, the values (read in place) and the change handler (added once per key).
  void Initialize(eng::Button* left, eng::Button* right, const std::vector<T>* values, eng::Callback<T> handler,
                  bool circle) {
    leftButton = left;
    rightButton = right;
    values_ = values;
    if (handler) {
      onValueChanged.Remove(handler);
      onValueChanged.Add(handler);
    }
    circle_ = circle;
    const auto leftKey = eng::HandlerKey::Of(1, this), rightKey = eng::HandlerKey::Of(2, this);
    if (left) {
      left->onClick.RemoveListener(leftKey);
      left->onClick.AddListener(leftKey, [this] { OnLeftButtonClick(); });
    }
    if (right) {
      right->onClick.RemoveListener(rightKey);
      right->onClick.AddListener(rightKey, [this] { OnRightButtonClick(); });
    }
    if (values_ && !values_->empty()) currentValueIndex_ = 0;
  }

  /// Selects the first element equal to the value; nothing when it is missing or already current.
  void TrySetCurrentValue(const T& value) {
    if (!values_) return;
    auto it = std::find(values_->begin(), values_->end(), value);
    if (it == values_->end()) return;
    const int index = static_cast<int>(it - values_->begin());
    if (index == currentValueIndex_) return;
    currentValueIndex_ = index;
    onValueChanged.SafeInvoke(currentValue());
  }

  /// Wraps (with circle) or clamps the index, then selects it; raises only on a change.
  void SetCurrentValueByIndex(int index) {
    if (!values_ || values_->empty()) return;
    const int count = static_cast<int>(values_->size());
    index = circle_ ? UtilsCommon::RoundClamp(index, 0, count) : std::clamp(index, 0, count - 1);
    if (index == currentValueIndex_) return;
    currentValueIndex_ = index;
    onValueChanged.SafeInvoke(currentValue());
  }

  void OnLeftButtonClick() { SetCurrentValueByIndex(currentValueIndex_ - 1); }
  void OnRightButtonClick() { SetCurrentValueByIndex(currentValueIndex_ + 1); }

  /// Replaces the values by a copy, keeping the index (clamped to the new list); raises when the
  /// value at the index differs from the one before.
  void SetValuesList(const std::vector<T>& list) {
    const T before = currentValue();
    own_ = std::make_unique<std::vector<T>>(list);
    values_ = own_.get();
    if (!own_->empty()) currentValueIndex_ = std::clamp(currentValueIndex_, 0, static_cast<int>(own_->size()) - 1);
    if (!(currentValue() == before)) onValueChanged.SafeInvoke(currentValue());
  }

 private:
  const std::vector<T>* values_ = nullptr;
  std::unique_ptr<std::vector<T>> own_;
  bool circle_ = false;
  int currentValueIndex_ = 0;
};

}  // namespace game
