#pragma once
// The progress bar of a loading screen. Progress is a fraction 0..1. Each report moves the shown
// value by at least m_minProgressStep until it is within one step of full; then the reported
// value is taken exactly: with shown c, step s and report v, the new value is c + s when
// c + s < 1 and v - c < s, otherwise v.
#include "engine/core/component.h"

namespace game {

class LoadingProgressBar : public eng::Component {
 public:
  float m_minProgressStep = 0.01f;

  float progress() const { return m_curValue; }
  void SetProgress(float value) { UpdateProgressStep(value); }
  void UpdateProgressStep(float value);

  /// Sets the shown value to 0 and reports it.
  virtual void Show();
  virtual void Done() {}

 protected:
  /// Logs "Loading progress: " and the value as a whole percentage.
  virtual void OnChangeProgress();

  float m_curValue = 0;
};

}  // namespace game
