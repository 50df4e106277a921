#pragma once
// Shared start-up of SDL's video subsystem: the window (engine/render) and the input pump
// (engine/input) both hold a reference; the subsystem starts with the first and stops with the
// last. Events are not touched here. Main thread only.
#include <string>

namespace eng {

class SdlVideo {
 public:
  /// Takes a reference, starting the video subsystem (and SDL) on the first one. False, with the
  /// reason in `error`, when SDL cannot start video (no display).
  static bool Acquire(std::string* error = nullptr);
  /// Gives a reference back; the subsystem stops when none is left.
  static void Release();
  static int references();
};

/// A reference held for a scope; ok() tells whether video started.
class SdlVideoRef {
 public:
  SdlVideoRef() : ok_(SdlVideo::Acquire(&error_)) {}
  ~SdlVideoRef() {
    if (ok_) SdlVideo::Release();
  }
  SdlVideoRef(const SdlVideoRef&) = delete;
  SdlVideoRef& operator=(const SdlVideoRef&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool ok_;
};

}  // namespace eng
