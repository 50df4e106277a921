// kv_sound_synth [--out DIR] [--check] [--list]
//   writes every clip of the table as DIR/<folder>/<name>.ogg (DIR defaults to assets/Audio);
//   --check writes nothing and fails when a file differs from what would be written;
//   --list prints the clips with their lengths and sizes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/sound_synth/clip_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path out = "assets/Audio";
  bool check = false, list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--check") check = true;
    else if (a == "--list") list = true;
    else {
      std::fprintf(stderr, "usage: kv_sound_synth [--out DIR] [--check] [--list]\n");
      return 2;
    }
  }
  int differing = 0;
  auto table = kv::synth::ClipTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    kv::synth::MadeClip clip = kv::synth::MakeClip(i);
    if (clip.ogg.empty()) {
      std::fprintf(stderr, "kv_sound_synth: cannot encode %s\n", clip.relativePath.c_str());
      return 1;
    }
    fs::path file = out / clip.relativePath;
    if (list)
      std::printf("%-28s %5.2f s %s %6zu bytes  %s\n", clip.relativePath.c_str(), table[i].seconds,
                  table[i].loop ? "loop" : "once", clip.ogg.size(), std::string(table[i].use).c_str());
    if (check) {
      std::ifstream in(file, std::ios::binary);
      std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have != std::string(clip.ogg.begin(), clip.ogg.end())) {
        std::fprintf(stderr, "kv_sound_synth: %s differs from its synthesis\n", file.string().c_str());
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
  return differing == 0 ? 0 : 1;
}
