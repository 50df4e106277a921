#pragma once
// Localised texts on screen objects. `TextLocalization` sits next to a text component and shows the
// text of its `key` in the current language (upper-cased by `ExtensionsCommon.ToUpperLocalized`
// when `uppercase` is set), or a ready text set by `SetText` (shown unchanged, never upper-cased,
// kept across language changes). It applies again after every language change, also while its
// object is inactive.
//
// Lifecycle: nothing is shown until the component starts (its first frame), when it looks up the
// text component of its object, subscribes to `LocalizationManager.onLanguageChanged` and applies;
// `GetTextComponent` looks it up earlier, after which changes show at once. The handler dies with
// the component.
//
// `TextLocalizationWithParams` inserts format parameters ({0}, {1} ...); a format that does not fit
// them logs "Cant format text <text> whith parameters.Length=<n>" and shows the text unformatted.
// `TextLocalizationProjectDefined` shows the key `keyKV`. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {
class Text;
}

namespace game {

class TextLocalization : public eng::Component {
 public:
  std::string key;
  bool uppercase = false;

  /// Switches to a key: clears the ready text and applies.
  void SetKey(std::string newKey);
  /// Shows a ready text (at once when the text component is known).
  void SetText(std::string newText);
  /// The text component of this object, looked up on first use.
  eng::Text* GetTextComponent();
  /// Shows the current text; nothing before the text component is known.
  virtual void ApplyLocalization();

  const std::optional<std::string>& forcedText() const { return forcedText_; }

  void Start() override;
  void OnDestroy() override;

  template <class V>
  static void Fields(V& v) {
    v("key", &TextLocalization::key);
    v("uppercase", &TextLocalization::uppercase);
  }

 protected:
  /// The text component once looked up, else null.
  eng::Text* knownText() const { return lookedUp_ ? textComponent_.get() : nullptr; }
  void Display(const std::string& text);
  std::optional<std::string> forcedText_;

 private:
  void OnLanguageChanged() { ApplyLocalization(); }
  eng::Ref<eng::Text> textComponent_;
  bool lookedUp_ = false;
};

class TextLocalizationWithParams : public TextLocalization {
 public:
  std::optional<std::vector<std::string>> parameters;

  void SetParams(std::string p0);
  void SetParams(std::string p0, std::string p1);
  void SetParams(std::string p0, std::string p1, std::string p2);
  void SetParams(std::vector<std::string> values);
  void ApplyLocalization() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<TextLocalization>(v);
  }
};

class TextLocalizationProjectDefined : public TextLocalization {
 public:
  /// The key of another project; not read here.
  std::string keyZOR;
  /// The key this game shows.
  std::string keyKV;

  void ApplyLocalization() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<TextLocalization>(v);
    v("keyZOR", &TextLocalizationProjectDefined::keyZOR);
    v("keyKV", &TextLocalizationProjectDefined::keyKV);
  }
};

}  // namespace game
