/*
 * Turns a wrapped day progress into the sun's and moon's rotation and strength and the global sky,
 * ambient and fog colours, and can draw a fixed time of day by weight. Update and SetProgress both
 * end in Apply, which works from m_progress alone, so a jump shows at once and a paused cycle
 * still rewrites the render settings on each update. The controller draws its record in Start,
 * pauses the cycle on its own object, then sets the progress.
 */
#include "game/ride/presentation/sky_cycle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "game/physics/vehicle_random.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265f;

eng::Color Mix(const eng::Color& a, const eng::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void SkyCycle::SetProgress(float progress) {
  // Taking away the floor wraps in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  m_progress = progress - std::floor(progress);
  Apply();
}

float SkyCycle::sunIntensity() const {
  // The sun's height: -1 at midnight, 1 at noon.
  const float h = -std::cos(m_progress * 2 * kPi);
  return std::max(0.0f, h) * sunMaxIntensity;
}

void SkyCycle::Update() {
  // A dayLength of 0 or less stops the clock, which also keeps the division valid. With 600, a
  // frame of 0.6 s adds 0.001.
  if (!m_paused && dayLength > 0) m_progress = std::fmod(m_progress + eng::Time::deltaTime() / dayLength, 1.0f);
  Apply();
}

void SkyCycle::Apply() {
  const float angle = m_progress * 360 - 90;  // elevation: -90 at midnight, 90 at noon
  const float h = -std::cos(m_progress * 2 * kPi);
  if (eng::Light* sun = sunLight.get()) {
    sun->transform()->SetRotation(eng::Quaternion::Euler(angle, 30, 0));
    sun->intensity = sunIntensity();
    sun->SetEnabled(sunEnabled && sun->intensity > 0);
  }
  if (eng::Light* moon = moonLight.get()) {
    // Half a turn from the sun, so one light rises as the other sets.
    moon->transform()->SetRotation(eng::Quaternion::Euler(angle + 180, 30, 0));
    moon->intensity = std::max(0.0f, -h) * moonMaxIntensity;
    moon->SetEnabled(moonEnabled && moon->intensity > 0);
  }
  // The blend spans a band around the horizon: h of -0.25 or less is full night, 0 is an even mix,
  // 0.25 or more is full day.
  const float day = std::clamp(h * 2 + 0.5f, 0.0f, 1.0f);
  auto& s = eng::RenderSettings::current();
  s.sky.zenith = Mix({0.02f, 0.03f, 0.08f, 1}, {0.25f, 0.45f, 0.85f, 1}, day);
  s.sky.horizon = Mix({0.08f, 0.09f, 0.16f, 1}, {0.75f, 0.85f, 0.95f, 1}, day);
  s.ambientLight = Mix({0.06f, 0.07f, 0.12f, 1}, {0.35f, 0.37f, 0.42f, 1}, day);
  s.fogColor = Mix({0.06f, 0.07f, 0.1f, 1}, {0.7f, 0.75f, 0.8f, 1}, day);
}

float SkyboxCycleController::GetWeightSum() const {
  float sum = 0;
  for (const ProgressWeight& p : progressWeights) sum += p.weight;
  return sum;
}

// Walks the running total. With weights 1 and 3, a draw of 0.5 takes the first record and a draw
// of 2 the second, whose total is 4.
SkyboxCycleController::ProgressWeight SkyboxCycleController::Pick(float r) const {
  float total = 0;
  for (const ProgressWeight& p : progressWeights) {
    total += p.weight;
    if (total >= r) return p;
  }
  // Reached when r exceeds the summed weights or there are no records; the latter yields a zeroed
  // record.
  return progressWeights.empty() ? ProgressWeight{} : progressWeights.back();
}

SkyboxCycleController::ProgressWeight SkyboxCycleController::GetRandomProgress() const {
  return Pick(VehicleRandom::Range(0.0f, GetWeightSum()));
}

void SkyboxCycleController::Start() {
  // With no records the cycle is left running as it was.
  if (progressWeights.empty()) return;
  const ProgressWeight chosen = GetRandomProgress();
  SkyCycle* cycle = gameObject()->GetComponent<SkyCycle>();
  if (!cycle) {
    eng::Log::Error("SkyboxCycleController: the sky cycle component is missing");
    return;
  }
  cycle->Pause(true);
  cycle->SetProgress(chosen.progress);
}

}  // namespace game
