// Linked into every test program: each test starts from the start-up state of every process-wide
// service (engine/core/services.h), whatever the tests before it in the same process left behind.
#include <gtest/gtest.h>

#include "engine/core/services.h"

namespace {

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { eng::Services::ResetAll(); }
};

[[maybe_unused]] const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
  return true;
}();

}  // namespace
