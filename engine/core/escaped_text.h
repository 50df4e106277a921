#pragma once
// Text from outside (a file, a command line) made safe to show in a message or a terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

/// `text` with every byte outside printable ASCII written as "\xNN" (a backslash as "\\"), cut
/// after `maxBytes` input bytes with "..." appended. Escape sequences, NULs and bytes that are not
/// UTF-8 so never reach a terminal or cut a message short.
std::string EscapedText(std::string_view text, std::size_t maxBytes = 80);

}  // namespace eng
