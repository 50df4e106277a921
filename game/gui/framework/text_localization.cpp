/*
 * Works out the string a text component shows, from a localization key, optional parameters or a
 * forced text, and subscribes to language changes. SetKey and SetParams change the stored state
 * and then apply it. A forced text wins over the key until one of those two drops it, and it is
 * shown as given, without upper-casing.
 */
#include "game/gui/framework/text_localization.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/data/text_format.h"
#include "engine/ui/text.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"

namespace game {

// The flag records that the search was made even if it found nothing, so a missing component is
// not searched for again.
eng::Text* TextLocalization::GetTextComponent() {
  if (!lookedUp_) {
    textComponent_ = gameObject()->GetComponent<eng::Text>();
    lookedUp_ = true;
  }
  return textComponent_.get();
}

// The lookup comes first because applying needs a known text component. Removing before adding
// keeps a single registration, and the final call shows a key or text set earlier.
void TextLocalization::Start() {
  GetTextComponent();
  auto& changed = LocalizationManager::onLanguageChanged();
  changed.Remove(this, &TextLocalization::OnLanguageChanged);
  changed.Add(this, &TextLocalization::OnLanguageChanged);
  ApplyLocalization();
}

// The event is not owned by the component, so without this it would keep a handler to a destroyed
// object.
void TextLocalization::OnDestroy() { LocalizationManager::onLanguageChanged().Remove(this, &TextLocalization::OnLanguageChanged); }

void TextLocalization::SetKey(std::string newKey) {
  key = std::move(newKey);
  // Without this reset a text forced earlier would hide the new key.
  forcedText_.reset();
  ApplyLocalization();
}

void TextLocalization::SetText(std::string newText) {
  // Stored as well as shown, so applying the localization again keeps this text.
  forcedText_ = std::move(newText);
  Display(*forcedText_);
}

void TextLocalization::Display(const std::string& text) {
  if (eng::Text* t = knownText()) t->SetText(text);
}

void TextLocalization::ApplyLocalization() {
  if (!knownText()) return;
  if (forcedText_) return Display(*forcedText_);
  std::string text = key.empty() ? std::string() : LocalizationManager::GetLocale(key);
  Display(uppercase ? ExtensionsCommon::ToUpperLocalized(text) : text);
}

void TextLocalizationWithParams::SetParams(std::string p0) { SetParams(std::vector<std::string>{std::move(p0)}); }
void TextLocalizationWithParams::SetParams(std::string p0, std::string p1) {
  SetParams(std::vector<std::string>{std::move(p0), std::move(p1)});
}
void TextLocalizationWithParams::SetParams(std::string p0, std::string p1, std::string p2) {
  SetParams(std::vector<std::string>{std::move(p0), std::move(p1), std::move(p2)});
}
// Keeps the key and replaces only the values: a locale text "{0}/{1}" with "3" and "10" shows
// "3/10".
void TextLocalizationWithParams::SetParams(std::vector<std::string> values) {
  parameters = std::move(values);
  forcedText_.reset();
  ApplyLocalization();
}

void TextLocalizationWithParams::ApplyLocalization() {
  if (!knownText()) return;
  if (forcedText_) return Display(*forcedText_);
  std::string text = key.empty() ? std::string() : LocalizationManager::GetLocale(key);
  // Without parameters the text skips formatting, so any braces in it are shown as they are.
  if (parameters && !parameters->empty()) {
    std::vector<eng::FormatArg> args;
    args.reserve(parameters->size());
    for (const std::string& p : *parameters) args.emplace_back(p);
    eng::Outcome<std::string> formatted = eng::TryFormatComposite(text, args);
    if (formatted) {
      text = std::move(formatted).value();
    } else {
      // A text that does not fit its parameters is logged and still shown, with its placeholders
      // unfilled.
      eng::Log::Error(eng::Format("Cant format text {0} whith parameters.Length={1}", text,
                                  static_cast<int>(parameters->size())));
    }
  }
  // Upper-casing follows formatting, so it covers the inserted values too.
  Display(uppercase ? ExtensionsCommon::ToUpperLocalized(text) : text);
}

// Takes the same steps with `keyKV` as the source; `key` is not read here.
void TextLocalizationProjectDefined::ApplyLocalization() {
  if (!knownText()) return;
  if (forcedText_) return Display(*forcedText_);
  std::string text = keyKV.empty() ? std::string() : LocalizationManager::GetLocale(keyKV);
  Display(uppercase ? ExtensionsCommon::ToUpperLocalized(text) : text);
}

}  // namespace game

KV_COMPONENT(game::TextLocalization, "TextLocalization");
KV_COMPONENT(game::TextLocalizationWithParams, "TextLocalizationWithParams");
KV_COMPONENT(game::TextLocalizationProjectDefined, "TextLocalizationProjectDefined");
