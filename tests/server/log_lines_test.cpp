// Every line the server program writes keeps its key=value form, also the lines of the game code
// it runs (the dictionary reader logs through the engine's shared log): a start that goes well and
// one that fails, each on a dictionary that makes that code log.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/unique_temp_dir.h"

extern char** environ;

namespace kvserver {
namespace {

/// Runs the server program with `args` (after the data folder and ephemeral ports, no web) and
/// returns its standard-error lines; it is stopped once it reports ready, or ends by itself.
std::vector<std::string> ServerLines(const std::filesystem::path& dataDir, std::vector<std::string> args, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> all = {KV_SERVER_EXE, "--data-dir", dataDir.string(), "--tcp-port", "0", "--udp-port", "0",
                                  "--no-web"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, KV_SERVER_EXE, &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::vector<std::string> lines;
  std::FILE* err = fdopen(fds[0], "r");
  std::string line;
  for (int c; spawned && (c = std::fgetc(err)) != EOF;) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    if (line.find("event=ready") != std::string::npos) kill(pid, SIGTERM);
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(err);
  if (spawned) waitpid(pid, status, 0);
  return lines;
}

TEST(ServerLogLines, EveryLineKeepsTheKeyValueFormEvenForTheSharedLog) {
  std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "assets/Dictionary/dictionaries_korvessa.json");
  const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(shipped.empty());
  const std::size_t firstString = shipped.find("\": \"");
  ASSERT_NE(firstString, std::string::npos);
  std::string lone = shipped;
  lone.insert(firstString + 4, "\\ud800");  // read as U+FFFD, with a warning
  struct Case {
    const char* name;
    std::string dictionary;
    bool starts;
    const char* engineText;  ///< a text of the shared log's entry
  };
  const Case cases[] = {
      {"a lone surrogate escape", lone, true, "lone surrogate escape"},
      {"a dictionary that does not parse", "{\"vehicles\": [", false, "Cant finish load dictionaries"},
  };
  const std::regex form(R"(ts=\d+ level=(debug|info|warn|error) event=[^ ="]+( [a-z_]+=("([^"\\]|\\.)*"|[^ "=\\]+))*)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path dir = kvtest::UniqueTempDir("kv_server_log_");
    const std::filesystem::path dictionary = dir / "dictionary.json";
    std::ofstream(dictionary, std::ios::binary) << c.dictionary;
    int status = 0;
    const std::vector<std::string> lines = ServerLines(dir / "data", {"--dictionary", dictionary.string()}, &status);
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(lines.empty());
    bool ready = false, engine = false;
    for (const std::string& l : lines) {
      EXPECT_TRUE(std::regex_match(l, form)) << l;
      ready |= l.find("event=ready") != std::string::npos;
      engine |= l.find("event=engine") != std::string::npos && l.find(c.engineText) != std::string::npos;
    }
    EXPECT_EQ(ready, c.starts);
    EXPECT_TRUE(engine) << "the shared log's entry is one of the lines";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.starts ? 0 : 1);
  }
}

}  // namespace
}  // namespace kvserver
