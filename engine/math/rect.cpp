/*
 * Holds the Rect code that is not constexpr: the allowInverse overloads turn negative sizes
 * positive, then hand over to the inline tests in the header.
 */
#include "engine/math/rect.h"

#include <ostream>

#include "engine/math/format.h"

namespace eng {
namespace {

// Same area with sizes made non-negative: x = 5, width = -3 becomes x = 2, width = 3.
Rect OrderedRect(const Rect& r) {
  Rect o = r;
  if (o.width < 0.0f) {
    // Shift x first, while width is still negative.
    o.x += o.width;
    o.width = -o.width;
  }
  if (o.height < 0.0f) {
    o.y += o.height;
    o.height = -o.height;
  }
  return o;
}

}  // namespace

bool Rect::Contains(const Vector2& p, bool allowInverse) const {
  return allowInverse ? OrderedRect(*this).Contains(p) : Contains(p);
}

bool Rect::Overlaps(const Rect& o, bool allowInverse) const {
  return allowInverse ? OrderedRect(*this).Overlaps(OrderedRect(o)) : Overlaps(o);
}

std::string Rect::ToString(int decimals) const {
  const float v[4] = {x, y, width, height};
  return detail::FormatComponents(v, 4, decimals);
}

std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << r.ToString(); }

}  // namespace eng
