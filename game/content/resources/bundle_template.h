#pragma once
// Object templates inside asset bundles: an entry whose name ends in ".kvtemplate" holds the text
// of one object tree (engine/core/scene_text.h). It is built once per world through the scene-text
// loader as a registered template of the world under its full asset name ("Props/cone.kvtemplate"),
// so its objects are never woken or updated and World::Instantiate clones it; scene texts may
// refer to it by that name. The world owns the tree; the resources only point into it.
// Main thread only (the world's thread).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/asset_object.h"
#include "game/content/resources/any_resource.h"

namespace eng {
class GameObject;
}

namespace game::resources {

inline constexpr std::string_view kTemplateExtension = ".kvtemplate";

/// Whether the asset name names an object template.
bool IsTemplateName(std::string_view assetName);

struct BundleTemplateResult {
  eng::GameObject* root = nullptr;
  std::string error;  ///< empty on success
};

/// The template's root in the current world, building it from the entry's text on first use.
/// Fails when the entry is not a text, or with the scene-text loader's error for a faulty text,
/// or when the text has other than one root object (nothing is left built then).
BundleTemplateResult BuildBundleTemplate(const std::string& assetName, const std::shared_ptr<eng::AssetObject>& entry);

/// The template as a resource of type `type`: eng::GameObject gives the root, a component type
/// the root's first component of exactly that type; none otherwise. The resource keeps `entry`
/// alive and points into the world's tree.
AnyResource TemplateAs(std::type_index type, eng::GameObject* root, const std::shared_ptr<eng::AssetObject>& entry);

}  // namespace game::resources
