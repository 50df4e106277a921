#include "engine/data/gzip.h"

#include "engine/data/crc32.h"
#include "engine/data/large_pages.h"
#include "engine/data/text_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr std::size_t kChunk = 64 * 1024;
// Deflate packs at most about 1032:1, so a stream cannot honestly unpack to more than this many
// times its own size.
constexpr std::size_t kMaxDeflateRatio = 1032;
// Spare capacity left past an unpacked text of the announced size, so that a parser reading in
// 64-byte blocks can take the text where it lies.
constexpr std::size_t kSpareCapacity = 64;
// Steps in which the output is grown while inflating: well inside a core's cache.
constexpr std::size_t kGrowStep = 256 * 1024;

// The unpacked size a gzip stream announces: its last member's ISIZE field (the size modulo 4 GiB).
// A hint only: a hostile stream can state anything, and several members add up.
std::size_t AnnouncedSize(std::span<const std::uint8_t> gz) {
  if (gz.size() < 18) return 0;  // a 10-byte header and an 8-byte trailer at the least
  const std::uint8_t* t = gz.data() + gz.size() - 4;
  return std::size_t(t[0]) | std::size_t(t[1]) << 8 | std::size_t(t[2]) << 16 | std::size_t(t[3]) << 24;
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// zlib checks a member's CRC and length with its table-driven CRC, which costs about a third of
// the inflating; the faster Crc32 checks them instead, on each piece as it is unpacked. A member
// whose header carries its own CRC (flag FHCRC, rare) is left to zlib whole, as zlib skips the
// header check once the trailer check is off. `member` starts at the member's first byte.
bool CheckMemberOurselves(z_stream& zs, std::span<const std::uint8_t> member) {
  constexpr std::uint8_t kHeaderCrcFlag = 0x02;
  const bool ours = member.size() > 3 && (member[3] & kHeaderCrcFlag) == 0;
  inflateValidate(&zs, ours ? 0 : 1);
  return ours;
}

// Inflates straight into the output, sized from the announced size (capped), growing it only
// when the stream holds more.
template <class Out>
Outcome<Out> Inflate(std::span<const std::uint8_t> gz, std::size_t maxOutput) {
  if (!Gzip::LooksLikeGzip(gz)) return Outcome<Out>::Failure("not a gzip stream");
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return Outcome<Out>::Failure("zlib inflateInit2 failed");
  Out out;
  // One byte past the announced size, so a stream that keeps going is seen at once; never more
  // than the cap allows, nor more than deflate can produce from this many bytes.
  const std::size_t deflateBound = gz.size() > SIZE_MAX / kMaxDeflateRatio ? SIZE_MAX : gz.size() * kMaxDeflateRatio;
  const std::size_t first = std::min({maxOutput, deflateBound, std::max<std::size_t>(AnnouncedSize(gz), 1024)}) + 1;
  // The output is grown in steps just ahead of the inflater: a resize fills with zeros, and a step
  // filled while inflating stays in the cache for the inflater to overwrite, where filling all of
  // it first would write the whole text to memory twice.
  std::size_t limit = first;  // the output may grow this far before it is reallocated
  out.reserve(limit + kSpareCapacity);
  PreferLargePages(out.data(), out.capacity());
  std::size_t produced = 0;
  std::size_t consumed = 0;
  std::string error;
  bool ownCheck = CheckMemberOurselves(zs, gz);
  std::size_t memberStart = 0;  // output offset of the current member's first byte
  std::uint32_t crc = 0;        // of the current member's output so far, when ownCheck
  while (true) {
    // zlib's counters are 32-bit: feed the input and the output in slices.
    std::size_t slice = std::min<std::size_t>(gz.size() - consumed, 1u << 30);
    zs.next_in = const_cast<Bytef*>(gz.data() + consumed);
    zs.avail_in = uInt(slice);
    int rc = Z_OK;
    do {
      if (produced == out.size()) {
        if (produced == limit) {
          if (produced > maxOutput) {
            error = "gzip stream unpacks to more than the cap of " + std::to_string(maxOutput) + " bytes";
            break;
          }
          limit = std::min(maxOutput + 1, std::max<std::size_t>(limit * 2, kChunk));
          out.reserve(limit + kSpareCapacity);
          PreferLargePages(out.data(), out.capacity());
        }
        out.resize(std::min(limit, produced + kGrowStep));
      }
      const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
      zs.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
      zs.avail_out = uInt(room);
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        error = std::string("corrupt gzip stream: ") + (zs.msg ? zs.msg : "inflate error");
        break;
      }
      const std::size_t made = room - zs.avail_out;
      if (ownCheck && made > 0)
        crc = Crc32(crc, std::span(reinterpret_cast<const std::uint8_t*>(out.data()) + produced, made));
      produced += made;
      if (produced > maxOutput) {
        error = "gzip stream unpacks to more than the cap of " + std::to_string(maxOutput) + " bytes";
        break;
      }
      if (rc == Z_BUF_ERROR && made == 0 && zs.avail_in == 0) break;  // needs more input
    } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
    consumed += slice - zs.avail_in;
    if (!error.empty()) break;
    if (rc == Z_STREAM_END) {
      if (ownCheck) {
        // The member's trailer, its last 8 bytes: CRC-32 and the size modulo 4 GiB.
        const std::uint8_t* trailer = gz.data() + consumed - 8;
        if (ReadLittleEndian32(trailer) != crc) {
          error = "corrupt gzip stream: incorrect data check";
          break;
        }
        if (ReadLittleEndian32(trailer + 4) != std::uint32_t(produced - memberStart)) {
          error = "corrupt gzip stream: incorrect length check";
          break;
        }
      }
      if (consumed == gz.size()) break;  // done
      if (!Gzip::LooksLikeGzip(gz.subspan(consumed))) {
        error = "trailing bytes after the gzip stream";
        break;
      }
      inflateReset(&zs);  // the next member
      ownCheck = CheckMemberOurselves(zs, gz.subspan(consumed));
      memberStart = produced;
      crc = 0;
      continue;
    }
    if (consumed == gz.size()) {
      error = "truncated gzip stream";
      break;
    }
  }
  inflateEnd(&zs);
  if (!error.empty()) return Outcome<Out>::Failure(error);
  out.resize(produced);
  if (out.capacity() > produced + produced / 4 + kChunk) out.shrink_to_fit();  // a wrong announcement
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
  Outcome<std::string> text = Inflate<std::string>(gz, maxOutput);
  if (text) DecodeOutsideTextInPlace(*text, "the unpacked text");
  return text;
}

}  // namespace eng
