#pragma once
// Reading the localisation tables: comma-separated lines of key and text.
//
//   # a comment line
//   common_ok,OK
//   dialogs_buy_item,"Buy ""{0}"", really?"
//   message_disconnect_body,Connection lost.\nTrying again...
//
// Lines are separated by line feeds only (a carriage return stays part of the line). A line whose
// first character is '#' is a comment; an empty line is skipped. Fields are split at commas; a
// double quote starts a quoted section in which commas belong to the field and a pair of double
// quotes stands for one; a single double quote ends the section (text may continue after it). A
// double quote in the middle of an unquoted field logs the error "Looks like some error!" and
// starts a quoted section all the same. In every field a pair of double quotes then becomes one and
// the two characters backslash and n become a line break. Field 1 is the key (stored in lower
// case), field 2 the text, further fields are ignored; a line with fewer than two fields or an
// empty key adds nothing. A key already in the table logs the error
// "Cant add key={0} and value={1} Exception = {2}" and keeps the first text.
//
// Work is linear in the text's length; tables larger than kMaxTableBytes are refused (logged).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class LocaleTable {
 public:
  static constexpr std::size_t kMaxTableBytes = std::size_t(32) << 20;

  /// Adds every entry of the text to the table (keys already present keep their text).
  static void Parse(std::string_view text, std::map<std::string, std::string>& table);
  /// The fields of one line, after the quote and line-break rewriting.
  static std::vector<std::string> SplitLine(std::string_view line);
};

}  // namespace game
