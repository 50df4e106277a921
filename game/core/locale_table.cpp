/*
 * Turns table text into map entries in two passes per line. SplitLine walks the characters with a
 * quoted flag to find the field borders, then Rewrite resolves the escapes of each finished field.
 * Parse cuts the text into lines, drops those without a usable key and text, and adds the rest to
 * the caller's map, which it never clears.
 */
#include "game/core/locale_table.h"

#include "engine/core/log.h"
#include "engine/data/text_case.h"
#include "engine/data/text_format.h"

namespace game {
namespace {

std::string Rewrite(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    // Both characters of a pair are consumed at once, so three quotes in a row come out as two:
    // one for the pair, one for the leftover.
    if (c == '"' && i + 1 < field.size() && field[i + 1] == '"') {
      out += '"';
      ++i;
    } else if (c == '\\' && i + 1 < field.size() && field[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> LocaleTable::SplitLine(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          // Kept as a pair because Rewrite later runs over the whole field: were one quote stored
          // here, two escaped quotes in a row would collapse into one.
          field += "\"\"";  // one double quote, written back by the rewrite below
          ++i;
        } else {
          quoted = false;  // the closing quote is dropped
        }
      } else {
        field += c;
      }
    } else if (c == ',') {
      fields.push_back(Rewrite(field));
      field.clear();
    } else if (c == '"') {
      if (!field.empty()) eng::Log::Error("Looks like some error!");
      quoted = true;
    } else {
      field += c;
    }
  }
  // The last field has no comma after it, so it is added here, even when empty or when its quoted
  // section was never closed. "a," therefore gives two fields.
  fields.push_back(Rewrite(field));
  return fields;
}

void LocaleTable::Parse(std::string_view text, std::map<std::string, std::string>& table) {
  if (text.size() > kMaxTableBytes) {
    eng::Log::Error("Locale table of " + std::to_string(text.size()) + " bytes is too large");
    return;
  }
  std::size_t pos = 0;
  // Reaching exactly text.size() is allowed: after a final line feed it yields one empty line,
  // which is skipped, and then pos passes the end and the loop stops.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields = SplitLine(line);
    if (fields.size() < 2 || fields[0].empty()) continue;
    // GetLocale lowers its key with the same function; the two must stay in step or lookups miss.
    std::string key = eng::ToLowerInvariant(fields[0]);
    auto [it, added] = table.emplace(key, fields[1]);
    if (!added) {
      eng::Log::Error(eng::Format("Cant add key={0} and value={1} Exception = {2}", key, fields[1],
                                  "An item with the same key has already been added. Key: " + key));
    }
  }
}

}  // namespace game
