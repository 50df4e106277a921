// The hosts file: reading (defaults, and the files that cannot be used), the file address, the
// trimmed-mean ping and the host choice.
#include "game/online/connection/hosts_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace game::test {
namespace {

TEST(HostsFile, ReadsMembersAndKeepsDefaultsForMissingOnes) {
  // The first host sets every member and the second only its id, so one file shows both the values
  // read and the defaults. The build version and the geo-IP address are left out for the same
  // reason.
  const std::string text = R"({"clusters":[{"clusterName":"eu","ipAddressToPing":"10.0.0.1","countryCodes":["DE","FR"],
      "hosts":[{"id":"eu-1","serverUrl":"eu1.example","tcpPort":9000,"udpPort":9001,"serverZone":"Z"},{"id":"eu-2"}]}]})";
  std::string why;
  auto file = ParseHostsFile(text, &why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->minClientBuildVersion, 0);
  EXPECT_EQ(file->geoIpProviderAddress, ServerHostsHolder::kDefaultGeoIpProviderAddress);
  ASSERT_EQ(file->clusters.size(), 1u);
  const ServerCluster& eu = file->clusters[0];
  EXPECT_EQ(eu.countryCodes, (std::vector<std::string>{"DE", "FR"}));
  EXPECT_EQ(eu.hosts[0], (ServerHostParams{"eu-1", "eu1.example", 9000, 9001, "Z"}));
  EXPECT_EQ(eu.hosts[1], (ServerHostParams{"eu-2", std::string(ServerHostParams::kDefaultServerUrl), 9933, 9933, "Tarnwheel"}));
}

TEST(HostsFile, RefusesFilesThatCannotBeUsed) {
  // One bad cluster refuses the whole file, even when another is usable. Ports are checked before
  // they are narrowed to 16 bits: 70000 would otherwise turn quietly into 4464. The size case is a
  // single byte over the limit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "{"},
      {"no clusters", R"({"minClientBuildVersion":3})"},
      {"empty cluster list", R"({"clusters":[]})"},
      {"a cluster without hosts", R"({"clusters":[{"clusterName":"a","hosts":[{"id":"1"}]},{"clusterName":"b"}]})"},
      {"port out of range", R"({"clusters":[{"clusterName":"a","hosts":[{"id":"1","tcpPort":70000}]}]})"},
      {"negative port", R"({"clusters":[{"clusterName":"a","hosts":[{"id":"1","udpPort":-1}]}]})"},
      {"too deep", R"({"clusters":[{"clusterName":"a","hosts":[{"id":[[[[[[[[1]]]]]]]]}]}]})"},
      {"too big", std::string(kMaxHostsFileBytes + 1, ' ')},
  };
  for (const auto& [name, text] : cases) {
    // Fresh for each case, so a non-empty text proves that this very refusal gave a reason.
    std::string why;
    EXPECT_FALSE(ParseHostsFile(text, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
}

TEST(HostsFile, AddressCarriesTheTypeNameAndTicks) {
  // The ticks follow the question mark and change the address from one request to the next, so a
  // cached copy of the file is not matched.
  EXPECT_EQ(HostsFileAddress("https://cdn/h/", HostType::DEV, 120, 638000000000000000), "https://cdn/h/clusters_dev_hosts.json?638000000000000000");
  EXPECT_EQ(HostsFileName(HostType::DEV_EU, 120), "clusters_dev_eu_hosts");
  EXPECT_EQ(HostsFileName(HostType::RC, 120), "clusters_rc_hosts");
  // Only the PROD name carries the platform and the build version; the names above ignore the 120.
  EXPECT_EQ(HostsFileName(HostType::PROD, 120), "clusters_prod_hosts_android_120");
  // A value outside the known types drops the type part of the name instead of failing.
  EXPECT_EQ(HostsFileName(static_cast<HostType>(9), 120), "clusters_hosts");
}

TEST(HostsFile, TrimmedMeanDropsTheExtremesAndRoundsHalvesToEven) {
  struct Case {
    std::array<int, 4> pings;
    int mean;
  };
  // The lowest and highest go and the middle two are averaged: 50 and 80 give 65. Halves go to the
  // even neighbour, so 20.5 becomes 20, 21.5 becomes 22 and 2.5 becomes 2; plain rounding up would
  // give 21 and 3. When all four are equal, one is dropped at each end and the mean stays 10000.
  const std::vector<Case> cases = {
      {{30, 80, 50, 500}, 65}, {{10, 20, 21, 40}, 20}, {{10, 22, 21, 40}, 22}, {{10000, 10000, 10000, 10000}, 10000}, {{1, 2, 3, 4}, 2}};
  for (const Case& c : cases) EXPECT_EQ(TrimmedMeanPing(c.pings), c.mean);
}

TEST(HostsFile, HostChoiceForcedThenNextAfterFailedThenStoredThenFirst) {
  ServerCluster cluster;
  cluster.hosts = {{"a"}, {"b"}, {"c"}};
  const ServerHostParams forced{"forced"};
  struct Case {
    std::string name;
    std::optional<ServerHostParams> failed;
    std::string stored;
    std::optional<ServerHostParams> forced;
    std::string chosen;
  };
  // Each case sets a lower-ranked source to a different host, where it can, to show which one
  // wins. After "b" fails the answer is "c" although "a" is stored. A failed host that is not in
  // the cluster still outranks the stored "b" and gives the first host.
  const std::vector<Case> cases = {
      {"first", std::nullopt, "", std::nullopt, "a"},
      {"stored", std::nullopt, "b", std::nullopt, "b"},
      {"stored but gone", std::nullopt, "zz", std::nullopt, "a"},
      {"after the failed one", ServerHostParams{"b"}, "a", std::nullopt, "c"},
      {"after the last wraps", ServerHostParams{"c"}, "", std::nullopt, "a"},
      {"failed host not in the cluster", ServerHostParams{"zz"}, "b", std::nullopt, "a"},
      {"forced beats both", ServerHostParams{"a"}, "c", forced, "forced"},
  };
  for (const Case& c : cases) {
    const ServerHostParams* host = ChooseHost(cluster, c.failed, c.stored, c.forced);
    // The cluster has hosts, so there is always an answer; the check stops the test before the
    // pointer is used.
    ASSERT_NE(host, nullptr) << c.name;
    EXPECT_EQ(host->id, c.chosen) << c.name;
  }
}

}  // namespace
}  // namespace game::test
