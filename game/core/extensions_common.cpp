#include "game/core/extensions_common.h"

#include "engine/core/log.h"
#include "engine/data/text_case.h"
#include "game/core/localization_manager.h"

namespace game {

std::string ExtensionsCommon::TryFormatArgs(std::string_view format, std::span<const eng::FormatArg> parameters) {
  if (format.empty()) return {};
  eng::Outcome<std::string> formatted = eng::TryFormatComposite(format, parameters);
  if (!formatted) {
    eng::Log::Info("Cant format string \"" + std::string(format) + "\" whith parameters count = " +
                   std::to_string(parameters.size()));
    return std::string(format);
  }
  return std::move(formatted).value();
}

std::string ExtensionsCommon::ToUpperLocalized(std::string_view text) {
  // Reading the language does not create the manager, so before any language has been loaded this
  // sees the initial English and takes the invariant branch.
  if (LocalizationManager::currentLanguage() == SystemLanguage::Turkish) return eng::ToUpper(text, turkishCulture);
  return eng::ToUpperInvariant(text);
}

// 1500 gives about 1.5. A float holds whole numbers exactly only up to 16,777,216, so beyond
// roughly 4.6 hours single milliseconds start to be rounded away.
float ExtensionsCommon::MsToSecondsFloat(std::int64_t milliseconds) { return float(milliseconds) * 0.001f; }

// Not clamped: 25 gives about 0.25, 150 about 1.5, and a negative percent stays negative.
float ExtensionsCommon::IntPercentToFloatCoef(int percent) { return float(percent) * 0.01f; }

}  // namespace game
