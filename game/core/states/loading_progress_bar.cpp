/*
 * Advances a displayed loading fraction by a minimum step per report and passes each new value to
 * an overridable output hook.
 */
#include "game/core/states/loading_progress_bar.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace game {

void LoadingProgressBar::UpdateProgressStep(float value) {
  float c = m_curValue, s = m_minProgressStep;
  // With step 0.01 and 0.50 shown, a report of 0.20 gives 0.51 and a report of 0.80 gives 0.80.
  m_curValue = (c + s < 1.0f && value - c < s) ? c + s : value;
  OnChangeProgress();
}

void LoadingProgressBar::Show() {
  m_curValue = 0;
  OnChangeProgress();
}

void LoadingProgressBar::OnChangeProgress() {
  eng::Log::Info("Loading progress: " + std::to_string(std::lround(m_curValue * 100.0f)));
}

}  // namespace game
