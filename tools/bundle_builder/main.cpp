// kv_bundle_builder: packs a folder into an asset bundle file.
//
//   kv_bundle_builder <folder> <output file> [--name <bundle name>]
//
// Files are packed by extension (scene descriptions, textures, audio clips, texts; see
// AssetKindForExtension); other files and hidden files are listed as skipped. The bundle name
// defaults to the output file's name without its extension.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/web/bundle_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kv_bundle_builder <folder> <output file> [--name <bundle name>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string name;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--name") {
      if (i + 1 >= argc) return Usage();
      name = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return Usage();
  const std::filesystem::path folder = positional[0];
  const std::filesystem::path output = positional[1];
  if (name.empty()) name = output.stem().string();

  eng::BundleWriter writer(name);
  eng::FolderPackReport report;
  std::string error;
  if (!eng::PackFolder(folder, writer, report, error)) {
    std::fprintf(stderr, "kv_bundle_builder: %s\n", error.c_str());
    return 1;
  }
  for (const auto& [asset, kind] : report.packed) std::printf("packed  %-8s %s\n", eng::AssetKindName(kind), asset.c_str());
  for (const std::string& skipped : report.skipped) std::printf("skipped          %s\n", skipped.c_str());
  for (const std::string& link : report.refusedLinks) std::printf("refused  link    %s\n", link.c_str());
  if (!writer.WriteFile(output, error)) {
    std::fprintf(stderr, "kv_bundle_builder: %s\n", error.c_str());
    return 1;
  }
  std::printf("bundle '%s': %zu assets -> %s\n", name.c_str(), writer.entryCount(), output.string().c_str());
  return 0;
}
