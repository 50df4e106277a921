/*
 * The option methods store a name, help text and a closure that checks one value and writes it to
 * the caller's target; Parse walks argv, finds the option and runs its closure. Positional
 * arguments go to the slots in the order these were added, so the order of the Positional calls
 * matters. Targets are written as arguments are read, so those read before an error keep their new
 * values. Errors go through Fail, which prints the problem with the usage and sets the exit code.
 */
#include "engine/core/command_line.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/escaped_text.h"

namespace eng {

CommandLine::CommandLine(std::string program, std::string about)
    : program_(std::move(program)), about_(std::move(about)) {}

CommandLine& CommandLine::Flag(std::string name, bool* out, std::string help) {
  // The empty value name marks a flag: Parse then takes no value and calls this with an empty
  // view.
  options_.push_back({std::move(name), {}, std::move(help), [out](std::string_view, std::string&) {
                        *out = true;
                        return true;
                      }});
  return *this;
}

CommandLine& CommandLine::AddInteger(std::string name, std::string valueName, long long lo, long long hi,
                                     std::function<void(long long)> store, std::string help) {
  auto apply = [lo, hi, store = std::move(store)](std::string_view value, std::string& problem) {
    long long v = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, v);
    // Overflowing digits get the range message, as does a parsed 200 for 1 to 100; "12x" parses to
    // 12 with ptr before end and falls to the next check.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && (v < lo || v > hi))) {
      problem = "must be from " + std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    if (ec != std::errc() || ptr != end) {
      problem = "is not a whole number";
      return false;
    }
    store(v);
    return true;
  };
  options_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(apply)});
  return *this;
}

CommandLine& CommandLine::Real(std::string name, std::string valueName, double lo, double hi, double* out,
                               std::string help) {
  auto apply = [lo, hi, out](std::string_view value, std::string& problem) {
    double v = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, v);
    // from_chars also accepts "inf" and "nan". NaN would pass the range test below, since both
    // comparisons are false for it.
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) {
      problem = "is not a number";
      return false;
    }
    if (v < lo || v > hi) {
      problem = "must be from " + std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    *out = v;
    return true;
  };
  options_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(apply)});
  return *this;
}

CommandLine& CommandLine::Text(std::string name, std::string valueName, std::string* out, std::string help) {
  auto apply = [out](std::string_view value, std::string& problem) {
    if (value.empty()) {
      problem = "must not be empty";
      return false;
    }
    *out = std::string(value);
    return true;
  };
  options_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(apply)});
  return *this;
}

CommandLine& CommandLine::Positional(std::string valueName, std::string* out, bool required) {
  slots_.push_back({std::move(valueName), out, required});
  return *this;
}

std::string CommandLine::Usage() const {
  std::string text = "usage: " + program_;
  for (const Slot& s : slots_) text += s.required ? " " + s.valueName : " [" + s.valueName + "]";
  if (!options_.empty()) text += " [options]";
  text += "\n";
  if (!about_.empty()) text += about_ + "\n";
  for (const Option& o : options_) {
    std::string left = "  " + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
    // Help starts at column 24, as in the --help line: "  --frames N" is 12 characters and gets 12
    // spaces, while a left part of 24 or more gets two.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    text += left + o.help + "\n";
  }
  text += "  --help                print this and exit\n";
  return text;
}

bool CommandLine::Fail(std::ostream& err, const std::string& problem) {
  err << program_ << ": " << problem << "\n" << Usage();
  exitCode_ = 2;
  return false;
}

bool CommandLine::Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::size_t nextSlot = 0;
  bool onlyPositionals = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!onlyPositionals && arg == "--") {
      onlyPositionals = true;
      continue;
    }
    // A lone "-" is positional. After "--" everything is, so a file named "-x" can be passed.
    if (!onlyPositionals && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        out << Usage();
        exitCode_ = 0;
        return false;
      }
      const std::size_t eq = arg.find('=');
      const std::string_view name = arg.substr(0, eq);
      const Option* option = nullptr;
      // The scan runs to the end, so of two options with one name the later registered wins.
      for (const Option& o : options_)
        if (o.name == name) option = &o;
      if (!option) return Fail(err, "unknown option '" + EscapedText(name) + "'");
      std::string_view value;
      if (option->valueName.empty()) {
        if (eq != std::string_view::npos) return Fail(err, "option '" + option->name + "' takes no value");
      } else if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, so "--x -5" gives -5; the increment
        // keeps the loop from reading it again.
        value = argv[++i];
      } else {
        return Fail(err, "option '" + option->name + "' needs a value " + option->valueName);
      }
      std::string problem;
      if (!option->apply(value, problem))
        return Fail(err, option->name + " '" + EscapedText(value) + "' " + problem);
      continue;
    }
    if (nextSlot >= slots_.size()) return Fail(err, "unexpected argument '" + EscapedText(arg) + "'");
    *slots_[nextSlot++].out = std::string(arg);
  }
  // Slots fill from the front, so those from nextSlot on got nothing; optional ones keep the
  // target's earlier value.
  for (; nextSlot < slots_.size(); ++nextSlot)
    if (slots_[nextSlot].required) return Fail(err, "missing " + slots_[nextSlot].valueName);
  return true;
}

}  // namespace eng
