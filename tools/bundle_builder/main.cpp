// kv_bundle_builder: packs a folder into an asset bundle file.
//
//   kv_bundle_builder <folder> <output file> [--name <bundle name>]
//
// Files are packed by extension (scene descriptions, textures, audio clips, texts; see
// AssetKindForExtension); other files and hidden files are listed as skipped. The bundle name
// defaults to the output file's name without its extension.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/web/bundle_writer.h"

int main(int argc, char** argv) {
  std::string folderArg, outputArg, name;
  eng::CommandLine cl("kv_bundle_builder", "Packs a folder into an asset bundle file.");
  cl.Positional("<folder>", &folderArg)
      .Positional("<output file>", &outputArg)
      .Text("--name", "<bundle name>", &name, "bundle name (default: the output file's name)");
  if (!cl.Parse(argc, argv, std::cout, std::cerr)) return cl.exitCode();
  const std::filesystem::path folder = folderArg;
  const std::filesystem::path output = outputArg;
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
