// gzip with its size cap, MD5 and GUID text.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <set>

#include "engine/data/crc32.h"
#include "engine/data/digest.h"
#include "engine/data/gzip.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using eng::Gzip;

// "hello\n" as written by the gzip tool (gzip -9 -n).
const Bytes kHelloGz = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd,
                        0xc9, 0xc9, 0xe7, 0x02, 0x00, 0x20, 0x30, 0x3a, 0x36, 0x06, 0x00, 0x00, 0x00};

// kHelloGz with the header flag FHCRC and the header's CRC-16 after it.
Bytes HelloWithHeaderCrc() {
  Bytes out = kHelloGz;
  out[3] = 0x02;
  const auto headerCrc = std::uint32_t(crc32(0, out.data(), 10));
  out.resize(10);
  out.push_back(std::uint8_t(headerCrc));
  out.push_back(std::uint8_t(headerCrc >> 8));
  out.insert(out.end(), kHelloGz.begin() + 10, kHelloGz.end());
  return out;
}

TEST(Crc32, MatchesZlibForEveryLengthStartAndSplit) {
  std::mt19937 random(7);
  Bytes data(70000);
  for (auto& b : data) b = std::uint8_t(random());
  const auto zlibCrc = [&](std::uint32_t crc, std::size_t at, std::size_t size) {
    return std::uint32_t(crc32_z(crc, data.data() + at, size));
  };
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(63), std::size_t(64),
                           std::size_t(65), std::size_t(79), std::size_t(80), std::size_t(127), std::size_t(128),
                           std::size_t(200), std::size_t(1000), std::size_t(4096 + 17), data.size() - 3}) {
    for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
      for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
        SCOPED_TRACE(testing::Message() << "size " << size << " at " << at << " start " << start);
        EXPECT_EQ(eng::Crc32(start, std::span(data).subspan(at, size)), zlibCrc(start, at, size));
      }
    }
  }
  // Continued over pieces of every kind of length, as the unpacker checks a member.
  std::uint32_t crc = 0;
  std::size_t at = 0;
  for (std::size_t piece : {100, 7, 64, 4000, 1, 33000}) {
    crc = eng::Crc32(crc, std::span(data).subspan(at, piece));
    at += piece;
  }
  EXPECT_EQ(crc, zlibCrc(0, 0, at));
  const std::string digits = "123456789";
  EXPECT_EQ(eng::Crc32(0, std::span(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size())),
            0xCBF43926u);
}

TEST(Gzip, RoundTripsTextAndReadsOtherWriters) {
  for (std::string text : {std::string(), std::string("x"), std::string("Привет, İstanbul 日本語 \xF0\x9F\x98\x80"),
                           std::string(300000, 'a') + "tail"}) {
    Bytes gz = Gzip::CompressText(text);
    ASSERT_TRUE(Gzip::LooksLikeGzip(gz));
    auto back = Gzip::DecompressText(gz);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), text);
  }
  auto hello = Gzip::DecompressText(kHelloGz);
  ASSERT_TRUE(hello.ok()) << hello.error();
  EXPECT_EQ(hello.value(), "hello\n");

  // The same stream with an original file name in its header.
  Bytes named = kHelloGz;
  named[3] = 0x08;  // FNAME
  named.insert(named.begin() + 10, {'a', '.', 't', 'x', 't', 0});
  EXPECT_EQ(Gzip::DecompressText(named).ValueOr("?"), "hello\n");
  EXPECT_EQ(Gzip::DecompressText(HelloWithHeaderCrc()).ValueOr("?"), "hello\n");

  // Two members one after the other unpack to both texts.
  Bytes two = kHelloGz;
  Bytes second = Gzip::CompressText("world");
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(Gzip::DecompressText(two).ValueOr("?"), "hello\nworld");

  // A large first member and a small last one: the output outgrows what the last trailer states.
  std::string big(500000, 'b');
  big += "end";
  Bytes largeThenSmall = Gzip::CompressText(big);
  largeThenSmall.insert(largeThenSmall.end(), kHelloGz.begin(), kHelloGz.end());
  EXPECT_EQ(Gzip::DecompressText(largeThenSmall).ValueOr("?"), big + "hello\n");
}

TEST(Gzip, ABombStopsAtTheCap) {
  const std::size_t unpacked = std::size_t(64) << 20;  // 64 MiB of zeros packs into about 64 KiB
  Bytes zeros(unpacked, 0);
  Bytes bomb = Gzip::Compress(zeros, 9);
  zeros = {};
  ASSERT_LT(bomb.size(), std::size_t(200) << 10);
  auto r = Gzip::Decompress(bomb, std::size_t(1) << 20);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("cap of 1048576 bytes"), std::string::npos) << r.error();

  // Exactly at the cap is fine, one byte under is not.
  Bytes small = Gzip::CompressText(std::string(1000, 'z'));
  EXPECT_TRUE(Gzip::Decompress(small, 1000).ok());
  EXPECT_FALSE(Gzip::Decompress(small, 999).ok());
}

TEST(Gzip, DamagedStreamsAreErrors) {
  struct Case {
    const char* what;
    Bytes data;
    const char* errorPart;
  };
  Bytes truncated(kHelloGz.begin(), kHelloGz.end() - 5);
  Bytes badCrc = kHelloGz;
  badCrc[kHelloGz.size() - 8] ^= 0xff;
  Bytes trailing = kHelloGz;
  trailing.push_back('x');
  Bytes badLength = kHelloGz;
  badLength.back() = 1;
  // A large member (checked in wide steps) damaged in its CRC, and a good member before a damaged one.
  Bytes largeBadCrc = Gzip::CompressText(std::string(300000, 'a') + "tail");
  largeBadCrc[largeBadCrc.size() - 6] ^= 0x01;
  Bytes secondBadLength = Gzip::CompressText(std::string(5000, 'b'));
  secondBadLength.insert(secondBadLength.end(), badLength.begin(), badLength.end());
  // A header carrying its own CRC (FHCRC) with that CRC damaged.
  Bytes badHeaderCrc = HelloWithHeaderCrc();
  badHeaderCrc[10] ^= 0x01;
  const Case cases[] = {
      {"large member with a bad CRC", largeBadCrc, "corrupt"},
      {"second member with a bad length", secondBadLength, "corrupt"},
      {"bad header CRC", badHeaderCrc, "corrupt"},
      {"not gzip", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a gzip stream"},
      {"empty", Bytes{}, "not a gzip stream"},
      {"truncated", truncated, "truncated"},
      {"bad CRC", badCrc, "corrupt"},
      {"bad length", badLength, "corrupt"},
      {"trailing bytes", trailing, "trailing"},
  };
  for (const Case& c : cases) {
    auto r = Gzip::Decompress(c.data);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.what << ": " << r.error();
  }
}

TEST(Digest, Md5KnownValues) {
  EXPECT_EQ(eng::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(eng::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(eng::Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(eng::Md5Hex(kHelloGz), eng::Md5Hex(std::string_view(reinterpret_cast<const char*>(kHelloGz.data()),
                                                                 kHelloGz.size())));
}

TEST(Digest, HmacSha256KnownValuesAndConstantTimeComparison) {
  // RFC 4231 test cases 2 and 1, and a key longer than the block (case 6).
  EXPECT_EQ(eng::HmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(eng::HmacSha256Hex(std::string(20, '\x0b'), "Hi There"),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(eng::HmacSha256Hex(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  EXPECT_EQ(eng::HmacSha256Hex("", "").size(), 64u);
  EXPECT_TRUE(eng::EqualsInConstantTime("abc", "abc"));
  EXPECT_TRUE(eng::EqualsInConstantTime("", ""));
  EXPECT_FALSE(eng::EqualsInConstantTime("abc", "abd"));
  EXPECT_FALSE(eng::EqualsInConstantTime("abc", "abcd"));
}

TEST(Digest, GuidsAreVersion4LowerCaseAndDistinct) {
  std::set<std::string> seen;
  for (int k = 0; k < 2000; ++k) {
    std::string g = eng::NewGuid();
    ASSERT_TRUE(eng::IsGuidText(g)) << g;
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_FALSE(eng::IsGuidText("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
  EXPECT_FALSE(eng::IsGuidText("6f9619ff8b86d011b42d00c04fc964ff"));
}

}  // namespace
