#pragma once
// The game's one resource storage: RS::Init builds it once per run with at most 5 simultaneous
// loads, the default loader choice and two web loaders ("http", then "https"), each with a texture
// and a text creator and its own memory cache, on a routine scheduler ticked by TimeHelper's frame
// (so the library's timed waits count scaled frame time). The "http" loader's mask prefixes every
// https address too, so it serves every web load; the "https" loader receives none.
//
// Main thread only. The state is process-wide and joins the services reset.
#include <memory>
#include <string>
#include <string_view>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/coroutine_manager.h"
#include "game/content/resources/resource_storage.h"

namespace game {

class DB;

class RS {
 public:
  /// Most web loads at once.
  static constexpr int kMaxSimultaneousLoads = 5;

  /// Builds the storage and its loaders; does nothing after the first call.
  static void Init();
  /// The storage; none before Init.
  static resources::ResourceStorage* ResStorage();
  /// The library's scheduler; none before Init.
  static resources::CoroutineManager* coroutineManager();
  /// CommonSettings.imagesBaseURL + "trackicons/" + the icon name.
  static std::string GetTrackIconURL(std::string_view iconName);
  /// The storage's two error callbacks: the error with its type at error level.
  static void OnInternalError(const resources::Error& error);
  static void OnSomeError(const resources::Error& error);

  /// Back to before Init (the services reset).
  static void Reset();
};

}  // namespace game
