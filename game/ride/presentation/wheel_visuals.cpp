/*
 * Shows a wheel's spokes or its blurred disc according to rpm, attaches that behaviour to a car's
 * wheels, and makes suspension visuals follow their targets. WheelRimsController finds both
 * renderers under the wheel's visual in Start; Update then turns rpm into a stage and touches the
 * objects only when the stage changes or the renderers have to be found again. AddWheelRims checks
 * for the same two part names before it adds a controller. VisualSuspension stands apart and
 * copies positions and rotation in LateUpdate.
 */
#include "game/ride/presentation/wheel_visuals.h"

#include <algorithm>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/wheel.h"

namespace game {

namespace {

/// The first descendant of that name, hidden ones included (the part not shown is inactive).
eng::Transform* FindPart(eng::Transform* root, std::string_view name) {
  for (eng::Transform* t : root->gameObject()->GetComponentsInChildren<eng::Transform>(true))
    if (t != root && t->gameObject()->name() == name) return t;
  return nullptr;
}

}  // namespace

// The comparison is strict, so a speed equal to a threshold belongs to the next stage. With 250,
// 600, 1000, 1500: 100 gives 0, 250 gives 1, 1200 and 2000 both give 3. A negative speed gives 0
// with these thresholds, and an empty list gives 0.
int WheelRimsController::StageOf(const std::vector<float>& stages, float rpm) {
  for (std::size_t i = 0; i < stages.size(); ++i)
    if (stages[i] > rpm) return int(i);
  return std::max(0, int(stages.size()) - 1);
}

int WheelRimsController::GetCurrentRPMStage() {
  // A positive debugRPM replaces the measured speed and leaves m_debugShowRPM at the last measured
  // value.
  int s = debugRPM;
  if (s <= 0) {
    s = m_wheel ? int(m_wheel->rpm()) : 0;  // truncated toward zero
    m_debugShowRPM = s;
  }
  return StageOf(rpmStages, float(s));
}

void WheelRimsController::UpdateMeshRenderers() {
  // Cleared first, so a part missing from the new visual does not leave a renderer of the old one
  // in use.
  m_mrCap = nullptr;
  m_mrSpokes = nullptr;
  eng::Transform* visual = m_wheel ? m_wheel->wheelVisual.get() : nullptr;
  m_lastWheelVisual = visual;
  eng::Transform* cap = visual ? FindPart(visual, "cap") : nullptr;
  eng::Transform* spokes = visual ? FindPart(visual, "spokes") : nullptr;
  if (cap) m_mrCap = cap->gameObject()->GetComponent<eng::MeshRenderer>();
  else eng::Log::Error("Cant fing caps=cap");
  if (spokes) m_mrSpokes = spokes->gameObject()->GetComponent<eng::MeshRenderer>();
  else eng::Log::Error("Cant fing spokes=spokes");
}

void WheelRimsController::ApplyRPMStage(int stage) {
  eng::MeshRenderer* cap = m_mrCap.get();
  eng::MeshRenderer* spokes = m_mrSpokes.get();
  if (!cap || !spokes) {
    if (!cap) eng::Log::Error("mrCap == null!");
    if (!spokes) eng::Log::Error("mrSpokes == null!");
    return;
  }
  // Stage 0 needs no texture offset, so it works even when offsetByRPMStage is empty.
  if (stage == 0) {
    spokes->gameObject()->SetActive(true);
    cap->gameObject()->SetActive(false);
    return;
  }
  if (offsetByRPMStage.empty()) {
    eng::Log::Error("WheelRimsController: no offsetByRPMStage, the rim is left as it is");
    return;
  }
  // Checked for offsets before this point, so the spokes are hidden only when the disc can be
  // given its frame; a stage past the end uses the last offset.
  cap->gameObject()->SetActive(true);
  spokes->gameObject()->SetActive(false);
  if (eng::Material* m = cap->material())
    m->SetMainTextureOffset(offsetByRPMStage[std::size_t(std::min(stage, int(offsetByRPMStage.size()) - 1))]);
}

void WheelRimsController::Start() {
  m_wheel = gameObject()->GetComponent<Wheel>();
  if (rpmStages.empty()) eng::Log::Error("WheelRimsController: no rpmStages, the rim is left as it is");
  UpdateMeshRenderers();
  // Puts the model in the state that m_lastRPMStage records, since Update acts only on a
  // difference.
  ApplyRPMStage(0);
  m_lastRPMStage = 0;
}

void WheelRimsController::Update() {
  Wheel* wheel = m_wheel.get();
  if (!wheel || !wheel->wheelVisual || rpmStages.empty()) return;
  const int stage = GetCurrentRPMStage();
  // A swapped visual or a lost renderer falls through to a new lookup, after which the stage is
  // applied even if unchanged, because the new parts have not been set yet.
  if (wheel->wheelVisual.get() == m_lastWheelVisual.get() && m_mrCap && m_mrSpokes) {
    if (stage != m_lastRPMStage) {
      ApplyRPMStage(stage);
      m_lastRPMStage = stage;
    }
    return;
  }
  UpdateMeshRenderers();
  ApplyRPMStage(stage);
  m_lastRPMStage = stage;
}

int AddWheelRims(BaseVehicle& car) {
  int added = 0;
  for (Wheel* wheel : car.allWheels()) {
    // Wheels that already have a controller are skipped, so a second call on the same car adds
    // none for them.
    if (!wheel || !wheel->wheelVisual || wheel->gameObject()->GetComponent<WheelRimsController>()) continue;
    if (!FindPart(wheel->wheelVisual.get(), "cap") || !FindPart(wheel->wheelVisual.get(), "spokes"))
      continue;
    auto* rims = wheel->gameObject()->AddComponent<WheelRimsController>();
    rims->rpmStages = {250, 600, 1000, 1500};
    rims->offsetByRPMStage = {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0}};
    ++added;
  }
  return added;
}

void VisualSuspension::SetupTarget(eng::Transform* suspension, eng::Transform* wheel) {
  m_suspensionTransformTarget = suspension;
  m_wheelTransformTarget = wheel;
}

// The hub can follow either target alone, but the arms move only while a wheel target is set.
void VisualSuspension::LateUpdate() {
  eng::Transform* hub = wheelConnectionHub.get();
  if (!hub) return;
  if (eng::Transform* s = m_suspensionTransformTarget.get()) hub->SetRotation(s->rotation());
  if (eng::Transform* w = m_wheelTransformTarget.get()) {
    hub->SetPosition(w->position());
    if (upArm && upArmTarget) upArm->SetPosition(upArmTarget->position());
    if (downArm && downArmTarget) downArm->SetPosition(downArmTarget->position());
  }
}

}  // namespace game
