#pragma once
// The scene and template text format of our own (docs/scene-format.md): one writer and one loader.
//
// The loader is bounded (kMaxSceneTextBytes, kMaxSceneDepth, kMaxSceneObjects) and never trusts
// its input: every error names the line and the path of the object (and component and field) at
// fault, and a text with an error builds nothing. Objects are built in the current loading or
// active scene of `world` (or under `parent`); they are woken as CreateGameObject wakes them.
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;
class Transform;
class World;

inline constexpr std::size_t kMaxSceneTextBytes = std::size_t(8) << 20;
inline constexpr int kMaxSceneDepth = 64;
inline constexpr int kMaxSceneObjects = 100000;

/// The text of these root objects and their subtrees (registered component types only).
std::string WriteSceneText(const std::vector<const GameObject*>& roots);

struct SceneTextResult {
  std::vector<GameObject*> roots;
  std::string error;  ///< empty on success
  bool ok() const { return error.empty(); }
};

/// Builds the objects of a scene text.
SceneTextResult LoadSceneText(World& world, std::string_view text, Transform* parent = nullptr);

}  // namespace eng
