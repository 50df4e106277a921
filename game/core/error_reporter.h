#pragma once
// Where the never-failing facades report what they swallow.
#include <exception>

namespace game {

class ErrorReporter {
 public:
  /// Writes the exception to the log as an exception entry; never raises, even when logging fails.
  static void ReportPrefsError(const std::exception& e) noexcept;
  static void ReportPrefsError(std::exception_ptr e) noexcept;
};

}  // namespace game
