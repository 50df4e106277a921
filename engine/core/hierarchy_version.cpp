#include "engine/core/hierarchy_version.h"

namespace eng {
namespace {
std::uint64_t g_hierarchyVersion = 1;
}  // namespace

std::uint64_t HierarchyVersion::current() { return g_hierarchyVersion; }
void HierarchyVersion::Bump() { ++g_hierarchyVersion; }

}  // namespace eng
