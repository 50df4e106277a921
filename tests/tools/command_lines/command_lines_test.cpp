// Every executable refuses a bad command line with a message and exit code 2, and prints its usage
// for --help; run as a user runs them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts each program as a child process, catches its two output streams in files and checks exit
// code and text against a table. RunProgram forks, waits for the child to end, reads both files
// through Slurp and hands the result back in a ProgramRun. The test must take its rows one after
// another, because each run uses the same folder name and removes the folder before the next
// begins.
struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string and no error, so a child that failed before
// creating its files looks like one that printed nothing; the exit code tells them apart.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs `exe` with `args` in a fresh temporary folder.
ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  // The id is the test process's own, taken before the fork, so test binaries running side by side
  // get different folders.
  const fs::path dir = fs::temp_directory_path() / ("kv-cli-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "out", err = dir / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Relative names in the arguments, such as d.json, resolve inside this folder and vanish with
    // it; a relative `exe` would be looked up here too. On failure the child leaves through _exit,
    // so it never goes on to run the parent's tests or exit handlers, and no row expects 127.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    // With files instead of pipes the parent can wait first and read afterwards: a full pipe would
    // block the child.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramRun r;
  // The exit status is defined only for a normal exit. A child ended by a signal gives -1, which
  // no row expects, so a crash fails its row.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  fs::remove_all(dir);
  return r;
}

TEST(CommandLines, EveryExecutableRefusesBadArgumentsAndHelpsOnAsk) {
  struct Case {
    const char* exe;
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // start of stderr (or of stdout for exit code 0)
  };
  // A malformed number and one out of range have different messages: 'abc' is no whole number,
  // while 99999999999999 is one, too big even for 32 bits, and must be answered with the range.
  const std::vector<Case> cases = {
      {KV_GAME_EXE, {"--help"}, 0, "usage: korvessa [options]"},
      {KV_GAME_EXE, {"--bogus"}, 2, "korvessa: unknown option '--bogus'"},
      {KV_GAME_EXE, {"--frames", "abc"}, 2, "korvessa: --frames 'abc' is not a whole number"},
      {KV_GAME_EXE, {"--frames", "99999999999999"}, 2, "korvessa: --frames '99999999999999' must be from 1 to 10000000"},
      {KV_GAME_EXE, {"--quality", "MEDIUM"}, 2, "korvessa: --quality 'MEDIUM' must be LOW, HIGH or ULTRA"},
      {KV_GAME_EXE, {"--headless", "--window"}, 2, "korvessa: --headless and --window exclude each other"},
      {KV_GAME_EXE, {"--screenshot"}, 2, "korvessa: option '--screenshot' needs a value PATH"},
      {KV_GAME_EXE, {"--ride", "999"}, 2, "korvessa: --ride '999' is not a ride mode"},
      {KV_GAME_EXE, {"--ride", "-1"}, 2, "korvessa: --ride '-1' is not a ride mode"},
      {KV_GAME_EXE, {"--ride", "DRIFTING"}, 2, "korvessa: --ride 'DRIFTING' is not a ride mode"},
      {KV_GAME_EXE, {"--ride", "MULTIPLAYER_FREEROAM"}, 2, "korvessa: --ride MULTIPLAYER_FREEROAM joins a room"},
      {KV_GAME_EXE, {"--frames", "1", "--headless"}, 0, ""},
      {KV_GAME_EXE, {"--frames", "2", "--headless", "--dev-gui"}, 0, ""},
      {KV_BUNDLE_BUILDER_EXE, {"--help"}, 0, "usage: kv_bundle_builder <folder> <output file> [options]"},
      {KV_BUNDLE_BUILDER_EXE, {"in", "out", "--nmae", "x"}, 2, "kv_bundle_builder: unknown option '--nmae'"},
      {KV_BUNDLE_BUILDER_EXE, {"in"}, 2, "kv_bundle_builder: missing <output file>"},
      {KV_BUNDLE_BUILDER_EXE, {"in", "out", "--name", ""}, 2, "kv_bundle_builder: --name '' must not be empty"},
      {KV_DICT_GENERATOR_EXE, {"--help"}, 0, "usage: dict_generator <output file> [options]"},
      {KV_DICT_GENERATOR_EXE, {"d.json", "--cars", "1000000"}, 2, "dict_generator: --cars '1000000' must be from 1 to 20000"},
      {KV_DICT_GENERATOR_EXE, {"d.json", "--tracks", "-3"}, 2, "dict_generator: --tracks '-3' must be from 1 to 20000"},
      {KV_DICT_GENERATOR_EXE, {"d.json", "--seed", "x"}, 2, "dict_generator: --seed 'x' is not a whole number"},
      {KV_DICT_GENERATOR_EXE, {"d.json", "--cars", "3", "--tracks", "2"}, 0, "d.json: "},
      {KV_DRIVE_SCENARIO_EXE, {"--help"}, 0, "usage: kv_drive_scenario SCRIPT [options]"},
      {KV_DRIVE_SCENARIO_EXE, {"s.drive", "--vehicle", ""}, 2, "kv_drive_scenario: --vehicle '' must not be empty"},
      {KV_DRIVE_SCENARIO_EXE, {"s.drive", "--out"}, 2, "kv_drive_scenario: option '--out' needs a value FOLDER"},
      {KV_DRIVE_SCENARIO_EXE, {"s.drive", "--quiet"}, 2, "kv_drive_scenario: unknown option '--quiet'"},
      {KV_SERVER_LOAD_EXE, {"--help"}, 0, "usage: kv_server_load [options]"},
      {KV_SERVER_LOAD_EXE, {"--clients", "abc"}, 2, "kv_server_load: --clients 'abc' is not a whole number"},
      {KV_SERVER_LOAD_EXE, {"--requests", "0"}, 2, "kv_server_load: --requests '0' must be from 1 to 100000"},
      {KV_SERVER_LOAD_EXE, {"--client", "3"}, 2, "kv_server_load: unknown option '--client'"},
      {KV_SOUND_SYNTH_EXE, {"--help"}, 0, "usage: kv_sound_synth [options]"},
      {KV_SOUND_SYNTH_EXE, {"--out"}, 2, "kv_sound_synth: option '--out' needs a value DIR"},
      {KV_SOUND_SYNTH_EXE, {"--lst"}, 2, "kv_sound_synth: unknown option '--lst'"},
      {KV_UI_SAMPLE_EXE, {"--help"}, 0, "usage: kv_ui_sample [options]"},
      {KV_UI_SAMPLE_EXE, {"--frames", "0"}, 2, "kv_ui_sample: --frames '0' must be from 1 to 10000000"},
      {KV_UI_SAMPLE_EXE, {"--window"}, 2, "kv_ui_sample: unknown option '--window'"},
      {KV_UI_SAMPLE_EXE, {"--headless", "--frames", "1"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + " " + testing::PrintToString(c.args));
    const ProgramRun r = RunProgram(c.exe, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 0) {
      // Searching back from position 0 tests only the start: the result is 0 when the text begins
      // with the message. Output printed ahead of it fails the row, output after it does not.
      EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
    } else {
      EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
      EXPECT_NE(r.err.find("usage: "), std::string::npos);
    }
  }
}

}  // namespace
