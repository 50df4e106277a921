#pragma once
// The font chain the interface's texts are shaped with: one process-wide library (the Debian fonts
// of FontLibrary::DefaultChain), opened on first use and closed by the services reset. Main thread
// only.
#include "engine/render/text/font_library.h"

namespace eng {

class UiFonts {
 public:
  /// The shared library (opened on first use; throws std::runtime_error when no font opens).
  static FontLibrary& Default();
};

}  // namespace eng
