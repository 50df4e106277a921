#include "server/server_settings.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

namespace kvserver {

namespace {

// The whole text must be the number: "99x", " 99" and "+99" fail, as does a value too large for T.
// `out` is written on success alone, so a failed option leaves the default in place.
template <class T>
bool ParseNumber(const std::string& text, T low, T high, T& out) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

/// The key in a key file: its text without the line break that ends it; none when the file cannot
/// be read, is empty or is longer than 1 KiB.
std::optional<std::string> ReadKeyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buf[1025];
  in.read(buf, sizeof buf);
  text.assign(buf, std::size_t(in.gcount()));
  if (text.size() > 1024) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string ServerUsage() {
  return "usage: kv_server --data-dir DIR [options]\n"
         "  --data-dir DIR        folder of the account file (made when missing)\n"
         "  --dictionary FILE     game dictionary (default: the shipped one)\n"
         "  --tcp-port N          TCP port on 127.0.0.1, 0..65535 (0: any; default 9933)\n"
         "  --udp-port N          UDP port on 127.0.0.1, 0..65535 (0: any; default 9933)\n"
         "  --seed N              seed of bots, loot and tracks (default 1)\n"
         "  --zone NAME           zone that logins name (default Tarnwheel; empty: any)\n"
         "  --dict-version N      dictionary version announced at login, 1..2147483647\n"
         "  --min-client-build N  the hosts file's minimum game build, -1..2147483647 (default 0)\n"
         "  --bot-wait-ms N       queue wait before a bot joins, 0..600000 (default 3000)\n"
         "  --max-sessions N      sessions open at once, 1..100000 (default 1024)\n"
         "  --ad-ticket-mask N    the ad-ticket mask shared with the game (none: ads pay nothing)\n"
         "  --store-receipt-key-file FILE  the key the local store signs receipts with (none: no\n"
         "                        store purchase is applied)\n"
         "  --no-web              do not serve the hosts file and dictionary\n"
         "  --help                this text\n";
}

CommandLineResult ParseServerCommandLine(const std::vector<std::string>& args,
                                         const std::filesystem::path& assetsDir) {
  ServerSettings s;
  s.dictionaryFile = assetsDir / "Dictionary" / "dictionaries_korvessa.json";
  s.bundlesDir = assetsDir / "Bundles" / "Remote";
  s.musicDir = assetsDir / "Audio" / "Music";
  s.imagesDir = assetsDir / "Images";
  s.tyrePresetsFile = assetsDir / "Settings" / "carTiresHelper.txt";
  CommandLineResult result;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return result;
    if (a == "--no-web") {
      s.web = false;
      continue;
    }
    if (i + 1 >= args.size()) return fail("missing value after " + a);
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--data-dir") s.dataDir = v;
    else if (a == "--dictionary") s.dictionaryFile = v;
    else if (a == "--zone") s.zone = v;
    else if (a == "--tcp-port") ok = ParseNumber<std::uint16_t>(v, 0, 65535, s.tcpPort);
    else if (a == "--udp-port") ok = ParseNumber<std::uint16_t>(v, 0, 65535, s.udpPort);
    else if (a == "--seed") ok = ParseNumber<std::uint64_t>(v, 0, std::numeric_limits<std::uint64_t>::max(), s.seed);
    else if (a == "--dict-version") ok = ParseNumber<std::int32_t>(v, 1, std::numeric_limits<std::int32_t>::max(), s.dictVersion);
    else if (a == "--min-client-build")
      ok = ParseNumber<std::int32_t>(v, -1, std::numeric_limits<std::int32_t>::max(), s.minClientBuildVersion);
    else if (a == "--bot-wait-ms") ok = ParseNumber<int>(v, 0, 600000, s.botWaitMs);
    else if (a == "--max-sessions") ok = ParseNumber<int>(v, 1, 100000, s.maxSessions);
    else if (a == "--ad-ticket-mask") {
      std::int64_t mask = 0;
      ok = ParseNumber<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), 0xFFFFFFFFLL, mask);
      if (ok) s.adTicketMask = std::int32_t(std::uint32_t(std::uint64_t(mask)));
    }
    else if (a == "--store-receipt-key-file") {
      auto key = ReadKeyFile(v);
      if (!key) return fail("no key in " + v + " (1 to 1024 bytes)");
      s.storeReceiptKey = std::move(*key);
    }
    else return fail("unknown option " + a);
    if (!ok) return fail("bad number for " + a + ": " + v);
  }
  if (s.dataDir.empty()) return fail("--data-dir is required");
  result.settings = std::move(s);
  return result;
}

}  // namespace kvserver
