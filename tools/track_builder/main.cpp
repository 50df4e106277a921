// kv_track_builder: writes the shipped content bundles (the tracks, the garage and the ride scene)
// from their descriptions, or checks that the shipped files are what the descriptions give.
//
//   kv_track_builder --out assets            writes assets/Bundles/...
//   kv_track_builder --check --out assets    exits 1 when a shipped file differs or is missing
#include <iostream>
#include <string>

#include "engine/core/command_line.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "game/content/track/content_bundles.h"
#include "tools/track_builder/content_writer.h"

int main(int argc, char** argv) {
  std::string out = "assets";
  bool check = false, list = false;
  eng::CommandLine cl("kv_track_builder", "Writes the shipped track, garage and ride scene bundles.");
  cl.Text("--out", "DIR", &out, "the assets folder (default: assets)")
      .Flag("--check", &check, "compare with the files there instead of writing")
      .Flag("--list", &list, "print each file with its size");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  eng::World world;
  const auto files = game::trackbuilder::BuildShippedContent(game::ContentBundles::builtInBundleNames());
  int differing = 0;
  for (const auto& f : files) {
    const std::string path = eng::Files::Join(out, f.path);
    if (list) std::cout << f.path << " " << f.bytes.size() << " bytes\n";
    if (check) {
      auto shipped = eng::Files::ReadBytes(path);
      if (!shipped.ok() || shipped.value() != f.bytes) {
        std::cerr << "kv_track_builder: " << path << " differs from its description\n";
        ++differing;
      }
      continue;
    }
    eng::Files::CreateDirectory(eng::Files::DirectoryOf(path));
    if (auto s = eng::Files::WriteAtomic(path, f.bytes); !s.ok()) {
      std::cerr << "kv_track_builder: cannot write " << path << ": " << s.error() << "\n";
      return 1;
    }
  }
  return differing ? 1 : 0;
}
