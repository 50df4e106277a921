#pragma once
// Checked command lines for the executables and tools.
//
// Options are named ("--frames 60" or "--frames=60"); numbers are read whole and checked against
// their range, texts must not be empty, flags take no value. Positional arguments fill their
// slots in order. "--help" (or "-h") prints the usage and ends the run with exit code 0; an
// unknown option, a bad or missing value, a missing or extra positional argument prints
// "<program>: <what is wrong>" and the usage to the error stream and ends the run with exit
// code 2. Arguments shown in messages are escaped (EscapedText), so a terminal shows them as
// typed and never acts on control bytes.
//
//   CommandLine cl("korvessa", "Runs the game headless.");
//   int frames = 120;
//   cl.Integer("--frames", "N", 1, 10'000'000, &frames, "frames to run");
//   if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
//
// Single-threaded; the targets must outlive Parse.
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class CommandLine {
 public:
  /// `program` is the name in messages; `about` is printed under the usage by --help.
  CommandLine(std::string program, std::string about = {});

  CommandLine& Flag(std::string name, bool* out, std::string help);
  /// A whole number in [lo, hi].
  template <class Int>
  CommandLine& Integer(std::string name, std::string valueName, Int lo, Int hi, Int* out, std::string help) {
    static_assert(std::numeric_limits<Int>::is_integer);
    return AddInteger(std::move(name), std::move(valueName), static_cast<long long>(lo), static_cast<long long>(hi),
                      [out](long long v) { *out = static_cast<Int>(v); }, std::move(help));
  }
  /// A finite number in [lo, hi].
  CommandLine& Real(std::string name, std::string valueName, double lo, double hi, double* out, std::string help);
  /// A text that is not empty.
  CommandLine& Text(std::string name, std::string valueName, std::string* out, std::string help);
  /// The next positional argument; a required one must be given.
  CommandLine& Positional(std::string valueName, std::string* out, bool required = true);

  /// False when the program should end now with exitCode() (after --help or an error).
  bool Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
  int exitCode() const { return exitCode_; }
  /// "usage: <program> <positionals> [options]" and one line per option.
  std::string Usage() const;

 private:
  struct Option {
    std::string name;
    std::string valueName;  // empty: a flag
    std::string help;
    std::function<bool(std::string_view value, std::string& problem)> apply;
  };
  struct Slot {
    std::string valueName;
    std::string* out;
    bool required;
  };
  CommandLine& AddInteger(std::string name, std::string valueName, long long lo, long long hi,
                          std::function<void(long long)> store, std::string help);
  bool Fail(std::ostream& err, const std::string& problem);

  std::string program_;
  std::string about_;
  std::vector<Option> options_;
  std::vector<Slot> slots_;
  int exitCode_ = 0;
};

}  // namespace eng
