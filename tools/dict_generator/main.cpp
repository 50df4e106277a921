// dict_generator: writes a large generated game dictionary for load tests and benchmarks.
//
//   dict_generator <output file> [--gzip] [--cars N] [--tracks N] [--seed N]
//
// Counts are capped (kMaxCars, kMaxTracks) at what fits in memory; any failure is reported with
// exit code 1, a bad command line with 2.
//
// Without --gzip the file holds the document text; with it, the gzip stream the server sends.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "engine/core/command_line.h"
#include "engine/data/files.h"
#include "engine/data/gzip.h"
#include "tools/dict_generator/large_dictionary.h"

namespace {

// Largest counts accepted. At 20000 cars and 20000 tracks the text is about 105 MB, well past
// the 64 MiB a client accepts (so refusals can be tested too), and the generator needs under
// 300 MB of memory; the old limit of a million of each ran out of memory.
constexpr int kMaxCars = 20000;
constexpr int kMaxTracks = 20000;

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  bool gzip = false;
  game::tools::LargeDictionaryOptions options;
  eng::CommandLine cl("dict_generator", "Writes a large generated game dictionary.");
  cl.Positional("<output file>", &output)
      .Flag("--gzip", &gzip, "write the gzip stream the server sends instead of the text")
      .Integer("--cars", "N", 1, kMaxCars, &options.cars, "cars (default 2000)")
      .Integer("--tracks", "N", 1, kMaxTracks, &options.tracks, "tracks (default 1000)")
      .Integer("--seed", "N", std::uint32_t{0}, std::uint32_t{0xffffffff}, &options.seed, "generator seed");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  std::string text;
  eng::Status written;
  try {
    text = game::tools::GenerateLargeDictionaryText(options);
    written = gzip ? eng::Files::WriteAtomic(output, eng::Gzip::CompressText(text))
                   : eng::Files::WriteTextAtomic(output, text);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "dict_generator: out of memory making the dictionary\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dict_generator: cannot make the dictionary: %s\n", e.what());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "dict_generator: %s\n", written.error().c_str());
    return 1;
  }
  std::printf("%s: %zu bytes of dictionary text%s\n", output.c_str(), text.size(), gzip ? " (gzip)" : "");
  return 0;
}
