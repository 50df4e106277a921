#include "engine/data/gzip.h"

#include <zlib.h>

#include <cstring>

namespace eng {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr std::size_t kChunk = 64 * 1024;

template <class Out>
Outcome<Out> Inflate(std::span<const std::uint8_t> gz, std::size_t maxOutput) {
  if (!Gzip::LooksLikeGzip(gz)) return Outcome<Out>::Failure("not a gzip stream");
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return Outcome<Out>::Failure("zlib inflateInit2 failed");
  Out out;
  out.reserve(std::min(maxOutput, std::max<std::size_t>(gz.size() * 4, 1024)));
  std::size_t consumed = 0;
  std::uint8_t buf[kChunk];
  std::string error;
  while (true) {
    // zlib's counters are 32-bit: feed the input in slices.
    std::size_t slice = std::min<std::size_t>(gz.size() - consumed, 1u << 30);
    zs.next_in = const_cast<Bytef*>(gz.data() + consumed);
    zs.avail_in = uInt(slice);
    int rc = Z_OK;
    do {
      zs.next_out = buf;
      zs.avail_out = uInt(sizeof buf);
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        error = std::string("corrupt gzip stream: ") + (zs.msg ? zs.msg : "inflate error");
        break;
      }
      std::size_t produced = sizeof buf - zs.avail_out;
      if (out.size() + produced > maxOutput) {
        error = "gzip stream unpacks to more than the cap of " + std::to_string(maxOutput) + " bytes";
        break;
      }
      out.insert(out.end(), buf, buf + produced);
      if (rc == Z_BUF_ERROR && produced == 0 && zs.avail_in == 0) break;  // needs more input
    } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
    consumed += slice - zs.avail_in;
    if (!error.empty()) break;
    if (rc == Z_STREAM_END) {
      if (consumed == gz.size()) break;  // done
      if (!Gzip::LooksLikeGzip(gz.subspan(consumed))) {
        error = "trailing bytes after the gzip stream";
        break;
      }
      inflateReset(&zs);  // the next member
      continue;
    }
    if (consumed == gz.size()) {
      error = "truncated gzip stream";
      break;
    }
  }
  inflateEnd(&zs);
  if (!error.empty()) return Outcome<Out>::Failure(error);
  return out;
}

}  // namespace

bool Gzip::LooksLikeGzip(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

std::vector<std::uint8_t> Gzip::Compress(std::span<const std::uint8_t> data, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out;
  out.resize(deflateBound(&zs, uLong(std::min<std::size_t>(data.size(), 1u << 30))) + 64);
  std::size_t fed = 0;
  int rc = Z_OK;
  do {
    std::size_t slice = std::min<std::size_t>(data.size() - fed, 1u << 30);
    zs.next_in = const_cast<Bytef*>(data.data() + fed);
    zs.avail_in = uInt(slice);
    fed += slice;
    int flush = fed == data.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      if (zs.total_out + kChunk > out.size()) out.resize(out.size() + std::max(out.size() / 2, kChunk));
      zs.next_out = out.data() + zs.total_out;
      zs.avail_out = uInt(std::min<std::size_t>(out.size() - zs.total_out, 1u << 30));
      rc = deflate(&zs, flush);
    } while (zs.avail_in > 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (fed < data.size());
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::vector<std::uint8_t> Gzip::CompressText(std::string_view text, int level) {
  return Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), level);
}

Outcome<std::vector<std::uint8_t>> Gzip::Decompress(std::span<const std::uint8_t> gz, std::size_t maxOutput) {
  return Inflate<std::vector<std::uint8_t>>(gz, maxOutput);
}

Outcome<std::string> Gzip::DecompressText(std::span<const std::uint8_t> gz, std::size_t maxOutput) {
  return Inflate<std::string>(gz, maxOutput);
}

}  // namespace eng
