#pragma once
// Finding run-time listeners on the interface controls of a tree. A template's controls must be
// wired with persistent listeners (a target object and a method name): a clone copies those and
// remaps their targets, but copies no run-time listener (a lambda or a member callback added by
// code), so a template button wired with a lambda gets no click in the clone a screen shows.
// Screen registries run this over every template they build and report what it finds.
//
// Covered: Button.onClick, Toggle, Slider, Scrollbar, Dropdown, ScrollRect and InputField
// onValueChanged, InputField.onEndEdit, Animator.onStateFinished. Main thread only.
#include <string>
#include <vector>

namespace eng {

class GameObject;

struct RuntimeListenerUse {
  /// Names from the root down, "/"-joined ("StorePanel/Window/BuyButton").
  std::string path;
  /// "Button.onClick".
  std::string event;
  int count = 0;
};

/// Every control event under `root` (inactive objects too) that holds run-time listeners.
std::vector<RuntimeListenerUse> FindRuntimeListeners(GameObject* root);

/// The path of an object from `root` down ("Root/Child/Leaf"); from the top of its tree when it is
/// not under `root`.
std::string PathFrom(GameObject* root, GameObject* go);

}  // namespace eng
