/*
 * Both overloads hand the exception to the log inside a catch-all, so a failure while logging ends
 * here instead of terminating the program through noexcept.
 */
#include "game/core/error_reporter.h"

#include "engine/core/log.h"

namespace game {

void ErrorReporter::ReportPrefsError(const std::exception& e) noexcept {
  try {
    eng::Log::Exception(e);
  } catch (...) {
  }
}

void ErrorReporter::ReportPrefsError(std::exception_ptr e) noexcept {
  try {
    eng::Log::Exception(e);
  } catch (...) {
  }
}

}  // namespace game
