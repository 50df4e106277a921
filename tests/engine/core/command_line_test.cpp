/*
 * Runs one sample tool's command line through the parser and compares the values, messages and
 * exit code that come out. ParseWith declares the options and collects everything in a Parsed, so
 * each test needs only a list of arguments and its expectations. A failed parse gives exit code 2
 * with a message and the usage on the error stream, while help gives 0 and writes to the output
 * stream. The last test covers the escaping that keeps control bytes out of printed text, which
 * the error messages show as well.
 */
#include "engine/core/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/escaped_text.h"

namespace eng {
namespace {

// The results of one parse. The options start from values of their own, and exitCode from -1,
// which is neither of the codes the tests expect.
struct Parsed {
  bool run = false;
  int exitCode = -1;
  std::string out, err;
  int frames = 120;
  std::uint32_t seed = 7;
  double scale = 1;
  bool fast = false;
  std::string name, input, output;
};

// The parser writes through pointers into p while it runs, so p has to outlive the Parse call; the
// streams are copied into it afterwards.
Parsed ParseWith(std::vector<std::string> args) {
  Parsed p;
  CommandLine cl("tool", "Does things.");
  // The false after OUTPUT makes it optional, which the usage shows as [OUTPUT]. The seed's bounds
  // are typed as unsigned 32-bit because its upper end doesn't fit an int.
  cl.Positional("INPUT", &p.input)
      .Positional("OUTPUT", &p.output, false)
      .Integer("--frames", "N", 1, 1000, &p.frames, "frames")
      .Integer("--seed", "N", std::uint32_t{0}, std::uint32_t{0xffffffff}, &p.seed, "seed")
      .Real("--scale", "X", 0.5, 4.0, &p.scale, "scale")
      .Flag("--fast", &p.fast, "go fast")
      .Text("--name", "NAME", &p.name, "a name");
  // The pointers borrow the text of args, which is a parameter by value and so stays alive until
  // the function returns. The first entry stands in the place of the program's name.
  std::vector<const char*> argv{"tool"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  p.run = cl.Parse(static_cast<int>(argv.size()), argv.data(), out, err);
  p.exitCode = cl.exitCode();
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, ChecksEveryNumberRangeAndNameAndExplainsWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: runs
  };
  // Whole numbers with too many digits are reported as out of range, even when no 64-bit type
  // could hold them, while trailing letters or a leading space make them no number at all. For
  // reals, 1e400 overflows and is refused as not a number, like nan.
  const std::vector<Case> cases = {
      {{"in"}, ""},
      {{"in", "out", "--frames", "1000", "--seed=4294967295", "--scale", "0.5", "--fast", "--name", "x"}, ""},
      {{"--", "-in"}, ""},
      {{"in", "--frames", "abc"}, "tool: --frames 'abc' is not a whole number"},
      {{"in", "--frames", "99999999999999"}, "tool: --frames '99999999999999' must be from 1 to 1000"},
      {{"in", "--frames", "99999999999999999999999"}, "tool: --frames '99999999999999999999999' must be from 1 to 1000"},
      {{"in", "--frames", "0"}, "tool: --frames '0' must be from 1 to 1000"},
      {{"in", "--frames", "12x"}, "tool: --frames '12x' is not a whole number"},
      {{"in", "--frames", ""}, "tool: --frames '' is not a whole number"},
      {{"in", "--frames", " 5"}, "tool: --frames ' 5' is not a whole number"},
      {{"in", "--seed", "-1"}, "tool: --seed '-1' must be from 0 to 4294967295"},
      {{"in", "--seed", "4294967296"}, "tool: --seed '4294967296' must be from 0 to 4294967295"},
      {{"in", "--scale", "nan"}, "tool: --scale 'nan' is not a number"},
      {{"in", "--scale", "1e400"}, "tool: --scale '1e400' is not a number"},
      {{"in", "--scale", "9"}, "tool: --scale '9' must be from"},
      {{"in", "--frames"}, "tool: option '--frames' needs a value N"},
      {{"in", "--name", ""}, "tool: --name '' must not be empty"},
      {{"in", "--name="}, "tool: --name '' must not be empty"},
      {{"in", "--fast=1"}, "tool: option '--fast' takes no value"},
      {{"in", "--bogus"}, "tool: unknown option '--bogus'"},
      {{"in", "-x"}, "tool: unknown option '-x'"},
      {{"in", "--\x1b[2Jevil"}, "tool: unknown option '--\\x1b[2Jevil'"},
      {{}, "tool: missing INPUT"},
      {{"in", "out", "more"}, "tool: unexpected argument 'more'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed p = ParseWith(c.args);
    if (c.error.empty()) {
      EXPECT_TRUE(p.run) << p.err;
      EXPECT_TRUE(p.err.empty());
      continue;
    }
    EXPECT_FALSE(p.run);
    EXPECT_EQ(p.exitCode, 2);
    // rfind with position 0 matches only at the start, so the table may give just the beginning of
    // a message, as it does for the range of --scale.
    EXPECT_EQ(p.err.rfind(c.error, 0), 0u) << p.err;
    EXPECT_NE(p.err.find("usage: tool INPUT [OUTPUT] [options]"), std::string::npos) << p.err;
    EXPECT_TRUE(p.out.empty());
  }
  // The table checks only that good arguments are accepted; this run checks that each value lands
  // in its own variable, in both the "=" and the separate form.
  const Parsed all = ParseWith({"in", "out", "--frames=12", "--seed", "4294967295", "--scale", "2.5", "--fast", "--name", "n"});
  EXPECT_EQ(all.input, "in");
  EXPECT_EQ(all.output, "out");
  EXPECT_EQ(all.frames, 12);
  EXPECT_EQ(all.seed, 4294967295u);
  EXPECT_EQ(all.scale, 2.5);
  EXPECT_TRUE(all.fast);
  EXPECT_EQ(all.name, "n");
  // After "--" a leading dash no longer marks an option, so the text is taken as INPUT.
  EXPECT_EQ(ParseWith({"--", "-in"}).input, "-in");
}

// The bad --frames after the help option and the missing INPUT must not matter: help ends the
// parse before either is reported.
TEST(CommandLine, HelpPrintsTheUsageAndEndsTheRunWithoutAnError) {
  for (const char* help : {"--help", "-h"}) {
    const Parsed p = ParseWith({help, "--frames", "abc"});
    EXPECT_FALSE(p.run);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_TRUE(p.err.empty());
    EXPECT_EQ(p.out.rfind("usage: tool INPUT [OUTPUT] [options]\nDoes things.\n", 0), 0u) << p.out;
    EXPECT_NE(p.out.find("--frames N"), std::string::npos);
  }
}

TEST(EscapedText, ShowsEveryByteOutsidePrintableAsciiAsItsCode) {
  const struct {
    std::string in;
    // Counts characters of the input that are shown; the "..." is added on top, so "abcdef" with 3
    // gives six characters.
    std::size_t max;
    std::string out;
  } cases[] = {
      {"plain text", 80, "plain text"},
      {"\x1b]0;owned\x07", 80, "\\x1b]0;owned\\x07"},
      {std::string("a\0b", 3), 80, "a\\x00b"},
      {"back\\slash", 80, "back\\\\slash"},
      {"caf\xc3\xa9\n", 80, "caf\\xc3\\xa9\\x0a"},
      {"abcdef", 3, "abc..."},
  };
  // A backslash is doubled as well, so a literal \x1b in the input can be told from an escaped
  // byte.
  for (const auto& c : cases) EXPECT_EQ(EscapedText(c.in, c.max), c.out);
}

}  // namespace
}  // namespace eng
