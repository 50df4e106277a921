/*
 * Turns a bundle's text entry into a template registered with the current world, then hands out
 * its root or one of its components as a resource. BuildBundleTemplate comes first and yields the
 * root that TemplateAs takes. Build failures are reported through the result's error text, and a
 * null root gives an empty resource.
 */
#include "game/content/resources/bundle_template.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_text.h"
#include "engine/core/world.h"
#include "engine/web/text_assets.h"

namespace game::resources {

bool IsTemplateName(std::string_view assetName) {
  // The strict comparison rejects a bare ".kvtemplate" (11 characters), which has no name before
  // the extension.
  return assetName.size() > kTemplateExtension.size() && assetName.ends_with(kTemplateExtension);
}

BundleTemplateResult BuildBundleTemplate(const std::string& assetName, const std::shared_ptr<eng::AssetObject>& entry) {
  BundleTemplateResult result;
  auto text = std::dynamic_pointer_cast<eng::BundleTextAsset>(entry);
  if (!text) {
    result.error = "Template " + assetName + " is not a text entry";
    return result;
  }
  eng::World& world = eng::World::current();
  // A name that is registered but yields no root is registered again, this time with the text of
  // the given entry.
  if (!world.HasTemplate(assetName) || !world.GetTemplate(assetName)) {
    // The builder runs inside GetTemplate, which marks what it creates as template objects.
    auto error = std::make_shared<std::string>();
    // The builder holds its own copy of the text, so it does not depend on the entry staying
    // alive.
    std::string source(text->text());
    world.RegisterTemplate(assetName, [&world, error, source]() -> eng::GameObject* {
      eng::SceneTextResult built = eng::LoadSceneText(world, source);
      if (!built.ok()) {
        *error = built.error;
        return nullptr;
      }
      if (built.roots.size() != 1) {
        for (eng::GameObject* r : built.roots) world.DestroyImmediate(r);
        *error = "a template text holds one root object, not " + std::to_string(built.roots.size());
        return nullptr;
      }
      return built.roots.front();
    });
    result.root = world.GetTemplate(assetName);
    if (!result.root) result.error = "Template " + assetName + ": " + *error;
    return result;
  }
  result.root = world.GetTemplate(assetName);
  return result;
}

AnyResource TemplateAs(std::type_index type, eng::GameObject* root, const std::shared_ptr<eng::AssetObject>& entry) {
  if (!root) return {};
  // The aliasing shared_ptr counts references on entry but yields root, so dropping the last one
  // never deletes an object the world owns.
  if (type == typeid(eng::GameObject)) return AnyResource::Of(std::shared_ptr<eng::GameObject>(entry, root));
  for (const std::unique_ptr<eng::Component>& c : root->components())
    if (c && std::type_index(typeid(*c)) == type) return AnyResource::OfType(type, std::shared_ptr<void>(entry, c.get()));
  return {};
}

}  // namespace game::resources
