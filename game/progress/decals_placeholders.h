#pragma once
// Decal types kept for the scenes and records that name them, with no behaviour:
//   * `DecalsRenderer`: RenderDecals does nothing and calls nothing back (bakes go through
//     DecalsRendererScript);
//   * `TmpDecalsData`: an empty record;
//   * `RendererToTextureManager`: a scene component with the game director and the dictionary
//     injected when it starts and two object templates (a car renderer and a rim renderer) that
//     nothing uses; its handler for loaded dictionaries is empty.
// Main thread only.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/image/texture2d.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/progress/decals_data.h"
#include "game/progress/gd_manager.h"

namespace game {

class DecalsRenderer {
 public:
  void RenderDecals(const std::shared_ptr<DecalsData>&, const std::function<void(std::shared_ptr<eng::Texture2D>)>&) {}
};

struct TmpDecalsData {};

class RendererToTextureManager : public eng::Component {
 public:
  DI::Dependency<GDManager> gdManager;
  DI::Dependency<DB> db;
  eng::Ref<eng::GameObject> carRendererTemplate;
  eng::Ref<eng::GameObject> rimRendererTemplate;

  template <class V>
  static void Fields(V& v) {
    v("gdManager", &RendererToTextureManager::gdManager);
    v("db", &RendererToTextureManager::db);
  }

  void Start() override { DI::DependencyInjector::MakeDependenciesInjected(this); }
  void OnLoadDictionaries() {}
};

}  // namespace game
