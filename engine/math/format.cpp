/*
 * Builds the parenthesised text one value at a time through a fixed buffer.
 */
#include "engine/math/format.h"

#include <cstdio>

namespace eng::detail {

std::string FormatComponents(const float* values, int count, int decimals) {
  if (decimals < 0) decimals = 0;
  // Nine decimals keep the largest float, with 39 integer digits, sign and point, at 50
  // characters, within buf.
  if (decimals > 9) decimals = 9;
  std::string out = "(";
  char buf[64];
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    std::snprintf(buf, sizeof buf, "%.*f", decimals, double(values[i]));
    out += buf;
  }
  out += ')';
  return out;
}

}  // namespace eng::detail
