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

/// Input bytes of a LogSafeText before it is cut.
inline constexpr std::size_t kLogTextBytes = 200;

/// Text from a server or another outside sender made fit for one log line, keeping what a reader
/// needs: well-formed UTF-8 stays as it is (names in any script), control characters become
/// escapes ("\n", "\r", "\t", "\xNN"; C1 controls and the two Unicode line separators "\uNNNN"),
/// a backslash "\\", and a byte that is not UTF-8 "\xNN". A text of more than `maxBytes` bytes
/// is cut at a character boundary and ends with "... (N bytes)", N the whole text's size, so a
/// huge answer costs one short line. A sender cannot start a line of its own in the log.
std::string LogSafeText(std::string_view text, std::size_t maxBytes = kLogTextBytes);

}  // namespace eng
