#include "game/core/sound_manager.h"

#include <algorithm>
#include <random>

namespace game {
namespace {

int UniformPick(int count) {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, count - 1)(rng);
}

}  // namespace

void SoundManager::Start() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void SoundManager::PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume) {
  if (!m_settingsManager) DI::DependencyInjector::MakeDependenciesInjected(this);
  if (!clip || !m_settingsManager || !m_settingsManager->isSoundOn()) return;
  eng::AudioSource::PlayClipAtPoint(std::move(clip), position, volume);
}

void SoundManager::PlayOneShot(std::shared_ptr<eng::AudioClip> clip, float volume) {
  PlayOneShot(std::move(clip), eng::Vector3(0, 0, 0), volume);
}

void SoundManager::PlayButtonClickSound(std::shared_ptr<eng::AudioClip> clip) {
  if (!clip) {
    if (buttonClicks.empty()) return;
    int count = int(buttonClicks.size());
    clip = buttonClicks[std::clamp(pickIndex ? pickIndex(count) : UniformPick(count), 0, count - 1)];
  }
  if (clip && buttonClickAS) buttonClickAS->PlayOneShot(clip);
}

}  // namespace game
