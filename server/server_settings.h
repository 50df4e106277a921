#pragma once
// The server's settings and its command line.
//
//   kv_server --data-dir DIR [--tcp-port N] [--udp-port N] [--seed N] [--dictionary FILE] ...
//
// Every number is checked against its range; an unknown option, a missing value or a number out of
// range is an error (ParseServerCommandLine returns it as text and the program exits with status 2).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvserver {

struct ServerSettings {
  /// Folder of the account file ("accounts.sqlite"); made when missing.
  std::filesystem::path dataDir;
  /// The game dictionary served to clients and read for the rules.
  std::filesystem::path dictionaryFile;
  /// The downloadable content bundles (a folder of files named as the bundles, "track_canyon"),
  /// served under the dictionary's bundle addresses, which the served dictionary points at this
  /// server; empty serves none.
  std::filesystem::path bundlesDir;
  /// The game's music (a folder of ".ogg" files): each file is served as a bundle of its own named
  /// after the file ("music_garage_1"), holding the one clip of that name, beside the bundles above
  /// (a bundle file of the same name there wins); empty serves none.
  std::filesystem::path musicDir;
  /// The web pictures (a folder tree of ".png" and ".jpg" files): each file is served under
  /// "/images/" followed by its path inside the folder, and the served dictionary's imagesBaseURL
  /// points there; empty serves none.
  std::filesystem::path imagesDir;
  /// The developers' tyre preset list, served as "/quendle/carTiresHelper.txt" (any query); empty
  /// serves none.
  std::filesystem::path tyrePresetsFile;
  /// Loopback ports; 0 lets the system choose.
  std::uint16_t tcpPort = 9933;
  std::uint16_t udpPort = 9933;
  /// Seed of the game draws (bot points, loot, tracks, ad ids), so that a run can be repeated. UDP
  /// tokens and password salts come from the system random source.
  std::uint64_t seed = 1;
  /// Zone that logins must name; empty accepts any.
  std::string zone = "Tarnwheel";
  /// Version announced with the dictionary address at login.
  std::int32_t dictVersion = 1;
  /// The hosts file's `minClientBuildVersion`: a game whose build number is lower is told to update
  /// and does not log in; -1 asks for no minimum.
  std::int32_t minClientBuildVersion = 0;
  /// Serve the hosts file and the dictionary over the local web server.
  bool web = true;
  /// Sessions open at once; further connections are closed at once.
  int maxSessions = 1024;
  /// Queue wait before a bot joins, ms.
  int botWaitMs = 3000;
  /// Battle ticks per second.
  int ticksPerSec = 10;
  /// Wallet of a new account.
  std::int32_t startSoft = 1000;
  std::int32_t startHard = 50;
  /// Time between two free chests, s.
  int freeChestIntervalS = 4 * 3600;
  /// Time a player whose session was lost during a race may reconnect and go on with it, ms.
  int reconnectGraceMs = 20'000;
  /// Length of a membership bought in the store, days (a purchase during a membership extends it).
  int membershipDays = 7;
  /// First day of the first season, ms since the Unix epoch; seasons follow each other from there.
  std::int64_t seasonStartMs = 1'700'000'000'000;
  /// Time a race result may claim beyond the time the race ran on the server, s (drift points,
  /// drift time, distance and laps are checked against the race's time plus this).
  double resultSlackS = 2.0;
  /// Time from the connection to the login, s; a session without a login is closed then.
  int loginDeadlineS = 10;
  /// Connections without a login from one address at once; further ones are closed at once.
  int maxPendingPerAddress = 16;
  /// Wrong passwords a minute for one login name, and from one address, before further logins of
  /// that name or from that address are refused unchecked for the rest of the minute.
  int maxLoginFailuresPerName = 5;
  int maxLoginFailuresPerAddress = 30;
  /// Time the web part waits on a connection that sends nothing, s.
  int webIdleTimeoutS = 2;
  /// The ad-ticket mask the game combines (exclusive or) with the ad id it hands back in
  /// "finish_adv_request"; the deployment sets the same value on both sides. It only shows that the
  /// id came back through the game and is no protection. None: no ad id is paid.
  std::optional<std::int32_t> adTicketMask;
  /// The key the local store signs its receipts with (engine/platform/local_store.h), shared with
  /// the game by the deployment (a file, "--store-receipt-key-file"); a secret, never logged. Empty:
  /// no store receipt is accepted.
  std::string storeReceiptKey;
  /// Bytes queued for one slow client before its session is closed.
  std::size_t maxQueuedBytes = 8u << 20;
  /// Bytes held for all sessions together (frames being read, answers queued); the session that
  /// goes past it is closed.
  std::size_t memoryBudgetBytes = std::size_t(512) << 20;
};

struct CommandLineResult {
  std::optional<ServerSettings> settings;  ///< none: exit (help printed, or an error)
  std::string error;                       ///< empty with --help
};

/// `assetsDir` gives the default dictionary file.
CommandLineResult ParseServerCommandLine(const std::vector<std::string>& args,
                                         const std::filesystem::path& assetsDir);
/// The --help text.
std::string ServerUsage();

}  // namespace kvserver
