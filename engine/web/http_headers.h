#pragma once
// HTTP header checks for outgoing requests and the reader of incoming response header lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

/// Response headers in arrival order; names compare case-insensitively on lookup.
using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

/// A request method is an HTTP token ("GET", "PROPFIND"), at most 32 characters.
bool IsValidHttpMethod(std::string_view method);
/// A header name is an HTTP token; a value has no CR, LF or NUL.
bool IsValidHeaderName(std::string_view name);
bool IsValidHeaderValue(std::string_view value);
/// Only http:// and https:// addresses with a host, without spaces or control characters.
bool IsValidHttpUrl(std::string_view url);

bool HeaderNameEquals(std::string_view a, std::string_view b);
/// The value of the header (several of the same name are joined with ", "); empty when absent.
std::string FindHeader(const HttpHeaderList& headers, std::string_view name);

/// Collects the headers of the final response from the header lines of a transfer, which may
/// hold several responses (redirects, "100 Continue"): each status line starts over. Bounded:
/// lines past kMaxHeaderCount headers or kMaxHeaderBytes in total are dropped.
class ResponseHeaderReader {
 public:
  static constexpr std::size_t kMaxHeaderCount = 256;
  static constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

  /// One line as received, with or without its CR LF.
  void AddLine(std::string_view line);

  const HttpHeaderList& headers() const { return headers_; }
  /// Status code of the last status line, 0 before any.
  int statusCode() const { return statusCode_; }
  /// Reason phrase of the last status line ("Not Found"); may be empty.
  const std::string& reason() const { return reason_; }

 private:
  HttpHeaderList headers_;
  std::size_t bytes_ = 0;
  int statusCode_ = 0;
  std::string reason_;
};

}  // namespace eng
