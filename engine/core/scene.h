#pragma once
// Scenes: named sets of root objects built by registered builders.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  /// Root objects of this scene, in creation order, templates excluded.
  std::vector<GameObject*> GetRootGameObjects() const;
  /// Build order index of the scene's registration, -1 for the kept-objects scene.
  int buildIndex() const { return buildIndex_; }

 private:
  friend class World;
  std::string name_;
  bool loaded_ = false;
  int buildIndex_ = -1;
  World* world_ = nullptr;
};

/// Builds the contents of a scene: create its objects with GameObject::Create (they land in the
/// scene being loaded).
using SceneBuilder = std::function<void(Scene&)>;

/// Progress of an asynchronous load or unload; a routine can wait on it.
class AsyncOperation : public Waitable {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool keepWaiting() const override { return !done_; }
  /// Called once when done.
  std::function<void(AsyncOperation&)> completed;

 private:
  friend class World;
  float progress_ = 0;
  bool done_ = false;
};

}  // namespace eng
