#pragma once
// Text form of the small math types for logs: "(1.00, 2.00, 3.00)", two decimals by default.
#include <string>

namespace eng::detail {

/// "(a, b, ...)" with `decimals` digits after the point (0..9).
std::string FormatComponents(const float* values, int count, int decimals = 2);

}  // namespace eng::detail
