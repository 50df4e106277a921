// kv_sound_synth [--out DIR] [--check] [--list]
//   writes every clip of the table as DIR/<folder>/<name>.ogg (DIR defaults to assets/Audio);
//   --check writes nothing and fails when a file differs from what would be written;
//   --list prints the clips with their lengths and sizes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/core/command_line.h"
#include "tools/sound_synth/clip_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string outArg = "assets/Audio";
  bool check = false, list = false;
  eng::CommandLine cl("kv_sound_synth", "Makes the game's sound clips as Ogg Vorbis files.");
  cl.Text("--out", "DIR", &outArg, "folder of the clips (default assets/Audio)")
      .Flag("--check", &check, "write nothing; fail when a file differs from what would be written")
      .Flag("--list", &list, "print the clips with their lengths and sizes");
  // When Parse returns false the run ends here with the exit code it chose, before any clip is
  // made.
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  const fs::path out = outArg;
  int differing = 0;
  auto table = kv::synth::ClipTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    kv::synth::MadeClip clip = kv::synth::MakeClip(i);
    // Empty bytes mean that the encoder refused the settings. The run stops at once, and files
    // written for earlier rows stay in place.
    if (clip.ogg.empty()) {
      std::fprintf(stderr, "kv_sound_synth: cannot encode %s\n", clip.relativePath.c_str());
      return 1;
    }
    fs::path file = out / clip.relativePath;
    // Listing does not replace the other work: with --list alone the files are still written, and
    // with --check added they are only compared.
    if (list)
      std::printf("%-28s %5.2f s %s %6zu bytes  %s\n", clip.relativePath.c_str(), table[i].seconds,
                  table[i].loop ? "loop" : "once", clip.ogg.size(), std::string(table[i].use).c_str());
    if (check) {
      // A file that is missing or cannot be opened reads as empty and so counts as different,
      // since clip.ogg has bytes at this point.
      std::ifstream in(file, std::ios::binary);
      std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have != std::string(clip.ogg.begin(), clip.ogg.end())) {
        std::fprintf(stderr, "kv_sound_synth: %s differs from its synthesis\n", file.string().c_str());
        // Counting instead of returning lets one run name all the files that differ.
        ++differing;
      }
      continue;
    }
    fs::create_directories(file.parent_path());
    std::ofstream o(file, std::ios::binary);
    o.write(reinterpret_cast<const char*>(clip.ogg.data()), std::streamsize(clip.ogg.size()));
    if (!o) {
      std::fprintf(stderr, "kv_sound_synth: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  // Without --check the count stays 0, so reaching this line means success.
  return differing == 0 ? 0 : 1;
}
