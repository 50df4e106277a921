// The scene text loader on arbitrary bytes (every engine component type registered, interface trees
// with their listeners included): it either refuses with an error and builds nothing,
// or builds objects whose text, written and read again, reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/method_registry.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

/// A target for persistent listeners named in the inputs ("FuzzListener.OnClick", ".OnValue").
class FuzzListener : public eng::Component {
 public:
  void OnClick() {}
  void OnValue(float) {}
};

}  // namespace

KV_COMPONENT(FuzzListener, "FuzzListener");
KV_METHOD(FuzzListener, OnClick);
KV_METHOD(FuzzListener, OnValue);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::World world;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::SceneTextResult r = eng::LoadSceneText(world, text);
  if (!r.ok()) {
    if (!r.roots.empty() || world.objectCount() != 0) std::abort();
    return 0;
  }
  std::vector<const eng::GameObject*> roots(r.roots.begin(), r.roots.end());
  const std::string written = eng::WriteSceneText(roots);
  eng::World again;
  eng::SceneTextResult back = eng::LoadSceneText(again, written);
  if (!back.ok()) std::abort();
  std::vector<const eng::GameObject*> backRoots(back.roots.begin(), back.roots.end());
  if (eng::WriteSceneText(backRoots) != written) std::abort();
  return 0;
}
