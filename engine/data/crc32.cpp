#include "engine/data/crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace eng {
namespace {

std::uint32_t TableCrc32(std::uint32_t crc, const std::uint8_t* at, std::size_t size) {
  while (size > 0) {
    const std::size_t slice = size < (std::size_t(1) << 30) ? size : (std::size_t(1) << 30);
    crc = std::uint32_t(crc32_z(crc, at, slice));
    at += slice;
    size -= slice;
  }
  return crc;
}

#if defined(__x86_64__)
#define KV_CLMUL [[gnu::target("pclmul,sse4.1")]]

KV_CLMUL inline __m128i Load128(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
// x folded over 128 bits by the constants k onto `next`.
KV_CLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), next), low);
}

// Folding by carry-less multiplication (the method of Gopal et al., "Fast CRC computation for
// generic polynomials using PCLMULQDQ", Intel 2009) with the constants of the bit-reflected
// CRC-32 polynomial: four 128-bit lanes folded 64 bytes at a time, then into one lane, to 64 bits,
// and a Barrett reduction to 32. `state` is the inverted running CRC; `size` is a multiple of 16,
// at least 64.
KV_CLMUL std::uint32_t FoldCrc32(std::uint32_t state, const std::uint8_t* at, std::size_t size) {
  alignas(16) static const std::uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const std::uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const std::uint64_t kFold64[2] = {0x0163cd6124, 0};
  alignas(16) static const std::uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_xor_si128(Load128(at), _mm_cvtsi32_si128(int(state)));
  __m128i x2 = Load128(at + 16);
  __m128i x3 = Load128(at + 32);
  __m128i x4 = Load128(at + 48);
  at += 64;
  size -= 64;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  for (; size >= 64; at += 64, size -= 64) {
    x1 = Fold(x1, k, Load128(at));
    x2 = Fold(x2, k, Load128(at + 16));
    x3 = Fold(x3, k, Load128(at + 32));
    x4 = Fold(x4, k, Load128(at + 48));
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  for (; size >= 16; at += 16, size -= 16) x1 = Fold(x1, k, Load128(at));

  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), x2);
  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask32), k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return std::uint32_t(_mm_extract_epi32(x1, 1));
}

bool HasCarryLessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* at = bytes.data();
  std::size_t size = bytes.size();
#if defined(__x86_64__)
  if (size >= 64 && HasCarryLessMultiply()) {
    const std::size_t folded = size & ~std::size_t(15);
    crc = ~FoldCrc32(~crc, at, folded);
    at += folded;
    size -= folded;
  }
#endif
  return size > 0 ? TableCrc32(crc, at, size) : crc;
}

}  // namespace eng
