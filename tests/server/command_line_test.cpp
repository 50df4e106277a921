#include <gtest/gtest.h>

#include <fstream>

#include "server/server_settings.h"
#include "tests/support/unique_temp_dir.h"

namespace kvserver {
namespace {

TEST(ServerCommandLineTest, ChecksEveryNumberAndOption) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string errorPart;
  };
  const Case cases[] = {
      {{"--data-dir", "d"}, true, ""},
      {{"--data-dir", "d", "--tcp-port", "0", "--udp-port", "65535", "--seed", "18446744073709551615"}, true, ""},
      {{"--tcp-port", "9000"}, false, "--data-dir is required"},
      {{"--data-dir", "d", "--tcp-port", "65536"}, false, "bad number for --tcp-port"},
      {{"--data-dir", "d", "--udp-port", "-1"}, false, "bad number for --udp-port"},
      {{"--data-dir", "d", "--seed", "12x"}, false, "bad number for --seed"},
      {{"--data-dir", "d", "--dict-version", "0"}, false, "bad number for --dict-version"},
      {{"--data-dir", "d", "--min-client-build", "-2"}, false, "bad number for --min-client-build"},
      {{"--data-dir", "d", "--bot-wait-ms", "600001"}, false, "bad number for --bot-wait-ms"},
      {{"--data-dir", "d", "--max-sessions", ""}, false, "bad number for --max-sessions"},
      {{"--data-dir"}, false, "missing value after --data-dir"},
      {{"--data-dir", "d", "--frobnicate", "1"}, false, "unknown option --frobnicate"},
      {{"--help"}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto r = ParseServerCommandLine(c.args, "/assets");
    EXPECT_EQ(r.settings.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
    if (c.errorPart.empty()) {
      EXPECT_TRUE(r.error.empty());
    }
  }
  auto r = ParseServerCommandLine({"--data-dir", "d", "--seed", "7", "--tcp-port", "1234", "--no-web"}, "/assets");
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->seed, 7u);
  EXPECT_EQ(r.settings->tcpPort, 1234);
  EXPECT_FALSE(r.settings->web);
  EXPECT_EQ(r.settings->minClientBuildVersion, 0);
  r = ParseServerCommandLine({"--data-dir", "d", "--min-client-build", "-1"}, "/assets");
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->minClientBuildVersion, -1);
  EXPECT_EQ(r.settings->dictionaryFile, std::filesystem::path("/assets/Dictionary/dictionaries_korvessa.json"));
}

TEST(ServerCommandLineTest, TheStoreReceiptKeyComesFromItsFile) {
  const auto dir = kvtest::UniqueTempDir("kv_cmdline_key");
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  struct Case {
    std::string file;
    std::optional<std::string> key;  ///< none: refused
  };
  const Case cases[] = {
      {write("line", "s3cret key\n"), "s3cret key"},
      {write("crlf", "k\r\n"), "k"},
      {write("empty", "\n"), std::nullopt},
      {write("long", std::string(1025, 'k')), std::nullopt},
      {(dir / "missing").string(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = ParseServerCommandLine({"--data-dir", "d", "--store-receipt-key-file", c.file}, "/assets");
    ASSERT_EQ(r.settings.has_value(), c.key.has_value()) << r.error;
    if (c.key) EXPECT_EQ(r.settings->storeReceiptKey, *c.key);
    // The refusal names the file, never what it holds.
    else EXPECT_NE(r.error.find("no key in " + c.file), std::string::npos) << r.error;
  }
  EXPECT_TRUE(ParseServerCommandLine({"--data-dir", "d"}, "/assets").settings->storeReceiptKey.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvserver
