#pragma once
// A new, empty folder under the system's temporary folder, unique across processes (mkdtemp), for
// tests that keep files of their own. Test binaries run side by side, and under the address
// sanitizer their heaps sit at the same addresses, so a name made from an object's address is not
// unique: two processes would share (and delete) each other's databases.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kvtest {

inline std::filesystem::path UniqueTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
  return pattern;
}

}  // namespace kvtest
