#pragma once
// Asking the system for large (2 MiB) pages under a big buffer that is about to be filled.
//
// A fresh buffer of many megabytes is faulted in page by page as it is first written, and for a
// buffer filled once (an unpacked download, a parser's tape) that costs as much as filling it.
// Large pages for its aligned inside take a few hundred faults instead of tens of thousands where
// the system offers them on request; elsewhere, and for buffers under a large page, this is a no-op.
#include <cstddef>

namespace eng {

inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

/// Advises large pages for the whole large pages inside [at, at + bytes).
void PreferLargePages(void* at, std::size_t bytes);

}  // namespace eng
