/*
 * Builds folder names from a random number plus a process-wide counter, to keep test objects
 * apart.
 */
#include "platform_test_support.h"

#include <atomic>
#include <random>

namespace eng::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("kv_platform_test_" + std::to_string(rd()) + "_" + std::to_string(counter.fetch_add(1)));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace eng::test
