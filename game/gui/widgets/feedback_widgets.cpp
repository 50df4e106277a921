#include "game/gui/widgets/feedback_widgets.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/selectable.h"
#include "game/core/states/assets_from_server.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"

namespace game {

void ButtonClickSound::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  // A second listener would play two sounds for each click, so repeated calls stop here.
  if (initialized) return;
  initialized = true;
  if (auto* button = gameObject()->GetComponent<eng::Button>())
    button->onClick.AddListener(eng::HandlerKey::Of(1, this), [this] { OnClick(); }, this);
}

void ButtonClickSound::OnClick() {
  SoundManager* sound = m_soundManager.get();
  if (!sound) return;
  sound->PlayButtonClickSound(randomClickSound.empty() ? nullptr : UtilsCommon::GetRandom(&randomClickSound));
}

void DownloadIndicator::Update() {
  if (!loadingText) return;
  loadingText->SetText(LocalizationManager::GetLocale(
      AssetsFromServer::loading() ? "common_loading_from_server" : "common_loading"));
}

}  // namespace game

KV_COMPONENT(game::ButtonClickSound, "ButtonClickSound");
KV_COMPONENT(game::DownloadIndicator, "DownloadIndicator");
