/*
 * Builds and holds the process-wide resource storage, its coroutine manager and the web loaders.
 * Init takes the time provider and the dictionary from the injector, then hands the loaders to the
 * storage. Both error callbacks of the storage end in LogError. The reset registered at the bottom
 * returns the state to empty, after which Init builds it anew.
 */
#include "game/content/rs.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/content/db.h"
#include "game/content/resources/data_creators.h"
#include "game/content/resources/web_request_loader.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/core/type_name.h"

namespace game {

namespace {

struct State {
  std::unique_ptr<resources::ResourceStorage> storage;
  std::unique_ptr<resources::CoroutineManager> manager;
  DB* dbManager = nullptr;
  bool init = false;
};

// A function-local static is created on first use, so it does not depend on the initialisation
// order of other globals.
State& S() {
  static State s;
  return s;
}

void LogError(const resources::Error& error) {
  if (!error) return;
  try {
    // Rethrowing is how the exception inside the pointer is reached; catching by reference keeps
    // its real type for typeid.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    eng::Log::Error(TypeFullName(typeid(e)) + ": " + e.what());
  } catch (...) {
    eng::Log::Error("unknown error");
  }
}

}  // namespace

void RS::Init() {
  State& s = S();
  if (s.init) return;
  s.storage = std::make_unique<resources::ResourceStorage>(kMaxSimultaneousLoads, &RS::OnInternalError, &RS::OnSomeError);
  s.manager = std::make_unique<resources::CoroutineManager>();
  s.manager->SetTimeProvider(DI::DependencyInjector::Resolve<TimeHelper>());
  s.dbManager = DI::DependencyInjector::Resolve<DB>();
  // The loaders get a raw pointer to the manager, which therefore has to outlive them.
  std::shared_ptr<resources::WebRequestLoader> loaders[2] = {
      std::make_shared<resources::WebRequestLoader>(s.manager.get(), "http"),
      std::make_shared<resources::WebRequestLoader>(s.manager.get(), "https")};
  for (auto& l : loaders) {
    // Registration order is priority, so the texture creator is asked before the text one.
    l->RegisterResourceCreator(std::make_shared<resources::TextureDataCreator>());
    l->RegisterResourceCreator(std::make_shared<resources::StringDataCreator>());
  }
  for (auto& l : loaders) s.storage->RegisterResourceLoader(l);
  // Set last: if an earlier step throws, the next Init builds everything again.
  s.init = true;
}

resources::ResourceStorage* RS::ResStorage() { return S().storage.get(); }
resources::CoroutineManager* RS::coroutineManager() { return S().manager.get(); }

std::string RS::GetTrackIconURL(std::string_view iconName) {
  const CommonSettings* c = S().dbManager ? S().dbManager->GetCommonSettings() : nullptr;
  // The default base serves before Init or without common settings. The parts are joined as they
  // stand, so a configured base has to end in a slash.
  const std::string base = c ? c->imagesBaseURL : CommonSettings::kDefaultImagesBaseURL;
  return base + "trackicons/" + std::string(iconName);
}

void RS::OnInternalError(const resources::Error& error) { LogError(error); }
void RS::OnSomeError(const resources::Error& error) { LogError(error); }

void RS::Reset() {
  State& s = S();
  // The storage goes before the manager because its loaders point to that manager.
  s.storage.reset();  // disposes: cancels what is pending and drops every cached resource
  s.manager.reset();
  s.dbManager = nullptr;
  s.init = false;
}

}  // namespace game

KV_JOIN_RESET("resource storage", eng::ResetOrder::GameObjects, [] { game::RS::Reset(); });
