// dict_generator: writes a large generated game dictionary for load tests and benchmarks.
//
//   dict_generator <output file> [--gzip] [--cars N] [--tracks N] [--seed N]
//
// Without --gzip the file holds the document text; with it, the gzip stream the server sends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/data/files.h"
#include "engine/data/gzip.h"
#include "tools/dict_generator/large_dictionary.h"

namespace {

bool ParseInt(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!end || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: dict_generator <output file> [--gzip] [--cars N] [--tracks N] [--seed N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string output = argv[1];
  bool gzip = false;
  game::tools::LargeDictionaryOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long long value = 0;
    if (arg == "--gzip") {
      gzip = true;
    } else if (i + 1 < argc && arg == "--cars" && ParseInt(argv[i + 1], 1, 1000000, value)) {
      options.cars = int(value);
      ++i;
    } else if (i + 1 < argc && arg == "--tracks" && ParseInt(argv[i + 1], 1, 1000000, value)) {
      options.tracks = int(value);
      ++i;
    } else if (i + 1 < argc && arg == "--seed" && ParseInt(argv[i + 1], 0, 0xffffffffLL, value)) {
      options.seed = std::uint32_t(value);
      ++i;
    } else {
      return Usage();
    }
  }
  const std::string text = game::tools::GenerateLargeDictionaryText(options);
  eng::Status written = gzip ? eng::Files::WriteAtomic(output, eng::Gzip::CompressText(text))
                             : eng::Files::WriteTextAtomic(output, text);
  if (!written) {
    std::fprintf(stderr, "dict_generator: %s\n", written.error().c_str());
    return 1;
  }
  std::printf("%s: %zu bytes of dictionary text%s\n", output.c_str(), text.size(), gzip ? " (gzip)" : "");
  return 0;
}
