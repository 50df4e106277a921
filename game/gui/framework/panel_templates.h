#pragma once
// The screen templates of the framework, built in code and registered on a world by resource path
// ("GUI/Panels/<PanelType>"), and the small layout helpers that build them (later screens use the
// same helpers for their own templates). The objects a panel field refers to are named after the
// field ("headerTextLocale", "buttonsParent", "softText"). Sizes are canvas units against the
// 1920x1080 reference resolution of the scene canvases. Main thread only.
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_checks.h"
#include "game/gui/framework/gui_style.h"

namespace eng {
class Button;
class GameObject;
class Image;
class ScrollRect;
class RectTransform;
class Transform;
class World;
}  // namespace eng

namespace game {

class TextLocalization;

namespace PanelLayout {

/// The reference resolution of the scene canvases, canvas units.
inline constexpr eng::Vector2 kReferenceResolution{1920, 1080};

/// A child box: anchors, pivot, anchored position and size delta.
eng::RectTransform* Box(eng::Transform* parent, const std::string& name, eng::Vector2 anchorMin, eng::Vector2 anchorMax,
                        eng::Vector2 pivot, eng::Vector2 position, eng::Vector2 sizeDelta);
/// A box stretched over its parent.
eng::RectTransform* Stretch(eng::Transform* parent, const std::string& name, eng::Vector2 inset = {0, 0});
/// A plain-colour image on the object.
eng::Image* Fill(eng::GameObject* go, const eng::Color& color);
/// A text over the whole parent box (inset at the sides) that does not catch clicks; a text too long
/// for the box is drawn smaller to fit (best fit, down to half the size).
eng::Text* Label(eng::Transform* parent, const std::string& name, float fontSize, const eng::Color& color,
                 eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter, eng::Vector2 inset = {24, 0});
/// A label showing a localisation key.
TextLocalization* LocalizedLabel(eng::Transform* parent, const std::string& name, const std::string& key,
                                 float fontSize, const eng::Color& color, bool uppercase = false);

/// A panel root stretched over the canvas with a click-blocking dimmer, carrying panel T.
template <class T>
T* PanelRoot(eng::World& world, const eng::Color& dim = GuiStyle::kDim);
/// A centred window of the given size under a panel root, dressed as the style's window.
eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const eng::Color& color = GuiStyle::kWindow);

/// A window's header line: a box at the top (inset at the sides) holding a localised title named
/// `name`.
TextLocalization* Header(eng::Transform* window, const std::string& key, const std::string& name = "Text",
                         float fontSize = GuiStyle::kTitleFontSize, const eng::Color& color = GuiStyle::kHeaderText);
/// A line across the parent: a box named `name` + "Box", centred `y` above the parent's middle,
/// `height` high, inset `inset` at each side.
eng::RectTransform* Row(eng::Transform* parent, const std::string& name, float y, float height,
                        float inset = GuiStyle::kWindowInset);
/// A text line across the parent (a Row holding a Label named `name`).
eng::Text* TextRow(eng::Transform* parent, const std::string& name, float y, float height,
                   float fontSize = GuiStyle::kBodyFontSize, const eng::Color& color = GuiStyle::kBodyText);
/// A rounded box of the style (role Box) over the whole parent, in a colour; does not catch clicks.
eng::Image* BoxBack(eng::Transform* parent, const std::string& name, const eng::Color& color);
/// An icon of the built-in look, centred in the parent at `position`, `size` square; no clicks.
eng::Image* Icon(eng::Transform* parent, const std::string& name, eng::LookIcon icon, eng::Vector2 position, float size);

/// The parts of a button made by LabelledButton or LocalizedButton.
struct ButtonParts {
  eng::Button* button = nullptr;
  eng::Image* image = nullptr;
  eng::Text* label = nullptr;
  /// The label's localisation (LocalizedButton only).
  TextLocalization* localized = nullptr;
  eng::GameObject* gameObject() const;
};
/// A button of the style in a colour, with a plain label over it (set its text later). The box is
/// anchored and pivoted at `anchor` of the parent (bottom centre by default) at `position`.
ButtonParts LabelledButton(eng::Transform* parent, const std::string& name, const eng::Color& color,
                           eng::Vector2 position, eng::Vector2 size = GuiStyle::kButtonSize,
                           eng::Vector2 anchor = {.5f, 0}, float fontSize = GuiStyle::kButtonFontSize);
/// The same with a localised label showing `labelKey`.
ButtonParts LocalizedButton(eng::Transform* parent, const std::string& name, const std::string& labelKey,
                            const eng::Color& color, eng::Vector2 position, eng::Vector2 size = GuiStyle::kButtonSize,
                            eng::Vector2 anchor = {.5f, 0}, float fontSize = GuiStyle::kButtonFontSize);

/// The parts of a scrolling list made by ScrollList.
struct ScrollListParts {
  eng::ScrollRect* scroll = nullptr;
  /// The masked viewport (the box placed in the parent).
  eng::RectTransform* view = nullptr;
  /// The row (horizontal) or column (vertical) of cells, growing with them.
  eng::RectTransform* content = nullptr;
};
/// A masked list over an inset back, centred in the parent at `position`, `size` large: a content
/// box laid out in a row (`horizontal`) or a column with the style's spacing and padding, sized to
/// its cells, and a scroll rect moving it along that axis only. A horizontal row starts at the left
/// end and is `size.y` - 2 × spacing high; a vertical column starts at the top and is as wide as
/// the view.
ScrollListParts ScrollList(eng::Transform* parent, const std::string& name, eng::Vector2 position, eng::Vector2 size,
                           bool horizontal, const std::string& contentName = "Content");

/// The loot cell of the reward displays (a ChestLootGUIItem, 200 x 290, left-anchored), active.
eng::GameObject* LootCell(eng::Transform* parent);

}  // namespace PanelLayout

/// Registers the framework's templates (the dialog and the shared screens) on the world. The
/// free-money overlay's comes from its scene file, kFreeMoneyPanelFile.
void RegisterFrameworkPanelTemplates(eng::World& world);

/// The free-money overlay's template file (scene text, docs/scene-format.md) in the data folder.
inline constexpr std::string_view kFreeMoneyPanelFile = "GUI/Panels/FreeMoneyPanel.kvscene";
/// The free-money overlay's template built in code: the same objects as its file holds (the file
/// is this tree written as scene text; tests compare the two).
eng::GameObject* BuildFreeMoney(eng::World& world);

/// Reads a panel template from a scene text file of the data folder (a resource path with its
/// extension, "GUI/Panels/FreeMoneyPanel.kvscene"): its one root, built as a template object tree.
/// A missing or faulty file, or one with another count of roots, logs an error naming the file (and
/// the loader's line and path) and gives null.
eng::GameObject* LoadPanelTemplateFile(eng::World& world, std::string_view file);

/// Registers a template for panel type T under "GUI/Panels/<T>". The template is audited when it is
/// built: a control wired with a run-time listener (which no clone copies) is reported with its
/// object path (panel_checks.h).
template <class T, class Builder>
void RegisterPanelTemplate(eng::World& world, Builder builder) {
  const std::string path = GUIManager::TemplatePath<T>();
  PanelChecks::NoteTemplate(path);
  world.RegisterTemplate(path, [path, builder = std::move(builder)]() mutable -> eng::GameObject* {
    eng::GameObject* root = builder();
    PanelChecks::AuditTemplate(path, root);
    return root;
  });
}

/// Registers a template for panel type T under "GUI/Panels/<T>" read from a scene text file of the
/// data folder on first use (LoadPanelTemplateFile); its root carries T. It is audited as the
/// templates built in code are, and a file that fails to load leaves the template missing (a
/// `PanelLoadError` when the panel is asked for).
template <class T>
void RegisterPanelTemplateFile(eng::World& world, std::string_view file) {
  RegisterPanelTemplate<T>(world, [&world, file = std::string(file)] { return LoadPanelTemplateFile(world, file); });
}

}  // namespace game

#include "game/gui/framework/panel_templates_impl.h"
