#include "engine/web/web_clock.h"

namespace eng {

WebClock SteadyWebClock() {
  return [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  };
}

}  // namespace eng
