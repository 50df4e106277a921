/*
 * Feeds raw response lines to a ResponseHeaderReader in the order a server would send them, then
 * reads back the status and the collected headers. A new status line starts the reader afresh, so
 * after a redirect only the last response counts. The last test puts accepted and refused strings
 * to the checks on methods, names, values and URLs.
 */
#include <gtest/gtest.h>

#include "engine/web/http_headers.h"

namespace eng {
namespace {

TEST(ResponseHeaderReaderTest, KeepsTheHeadersOfTheFinalResponse) {
  ResponseHeaderReader reader;
  for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                           "Content-Type: text/plain\r\n", "Set-Cookie: a=1\r\n", "set-cookie: b=2\r\n",
                           "X-Long: first\r\n", "  second part\r\n", "no colon here\r\n", "Bad Name: x\r\n", "\r\n"})
    reader.AddLine(line);
  EXPECT_EQ(reader.statusCode(), 200);
  EXPECT_EQ(reader.reason(), "OK");
  EXPECT_EQ(FindHeader(reader.headers(), "location"), "");
  EXPECT_EQ(FindHeader(reader.headers(), "CONTENT-TYPE"), "text/plain");
  EXPECT_EQ(FindHeader(reader.headers(), "Set-Cookie"), "a=1, b=2");
  EXPECT_EQ(FindHeader(reader.headers(), "X-Long"), "first second part");
  // The two Set-Cookie lines stay separate entries beside Content-Type and X-Long; FindHeader
  // joins them as "a=1, b=2" on lookup. The lines without a colon or with a space in the name add
  // nothing.
  EXPECT_EQ(reader.headers().size(), 4u);

  ResponseHeaderReader status;
  for (const char* line : {"HTTP/2 404\r\n", "HTTP/1.1 abc Broken\r\n"}) status.AddLine(line);
  // The unreadable status line wipes the 404 read just before it instead of leaving it in place.
  EXPECT_EQ(status.statusCode(), 0);
  status.AddLine("HTTP/2 404\r\n");
  EXPECT_EQ(status.statusCode(), 404);
  EXPECT_EQ(status.reason(), "");
}

TEST(ResponseHeaderReaderTest, StopsCollectingAtItsBounds) {
  ResponseHeaderReader reader;
  reader.AddLine("HTTP/1.1 200 OK");
  for (size_t i = 0; i < ResponseHeaderReader::kMaxHeaderCount + 50; ++i) reader.AddLine("X-" + std::to_string(i) + ": v");
  EXPECT_EQ(reader.headers().size(), ResponseHeaderReader::kMaxHeaderCount);
  ResponseHeaderReader big;
  const std::string value(100 * 1024, 'v');
  for (int i = 0; i < 5; ++i) big.AddLine("X-Big: " + value);
  // Each value is 102400 bytes, so the bound on total size stops the third one, long before the
  // count bound matters.
  EXPECT_EQ(big.headers().size(), 2u);
}

TEST(HttpHeadersTest, ChecksWhatARequestMaySend) {
  for (const char* m : {"GET", "POST", "PROPFIND", "M-SEARCH"}) EXPECT_TRUE(IsValidHttpMethod(m)) << m;
  // The last entry has only valid characters, 34 of them, so it is refused for its length.
  for (const char* m : {"", "GE T", "GET\r\n", "G(T", "A123456789012345678901234567890123"})
    EXPECT_FALSE(IsValidHttpMethod(m)) << m;
  EXPECT_TRUE(IsValidHeaderName("X-Api-Key"));
  EXPECT_FALSE(IsValidHeaderName("X Api"));
  EXPECT_FALSE(IsValidHeaderName(""));
  EXPECT_TRUE(IsValidHeaderValue("a value, with; punctuation"));
  EXPECT_FALSE(IsValidHeaderValue("a\nb"));
  // The explicit length keeps the zero byte in the string; built from the literal alone it would
  // end after "a".
  EXPECT_FALSE(IsValidHeaderValue(std::string("a\0b", 3)));
  for (const char* u : {"http://host", "HTTPS://host:8443/a?b=c#d", "https://127.0.0.1/x"}) EXPECT_TRUE(IsValidHttpUrl(u)) << u;
  for (const char* u : {"", "host/x", "ftp://host", "file:///etc/passwd", "http://", "https:///x", "http://a b", "http://a\tb"})
    EXPECT_FALSE(IsValidHttpUrl(u)) << u;
}

}  // namespace
}  // namespace eng
