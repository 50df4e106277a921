/*
 * Steps a state machine once per Update and writes the current clip's values onto the object's
 * components. Update first takes due transitions, then advances the state's clock, samples the
 * clip and last reports a clip that has ended. Play, TakeTransition and Update share current_,
 * time_ and finished_; an end noted in one Update is what an onFinish transition reads in the
 * next.
 */
#include "engine/ui/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {

// Holds the first value before the first key and the last value after the last, so the keys must
// be sorted by time. Between keys (0, 0) and (2, 10), t = 0.5 gives 0 + 10 * 0.5 / 2 = 2.5.
float PropertyCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimationKey &a = keys[i - 1], &b = keys[i];
    if (t <= b.time) return b.time > a.time ? a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time) : b.value;
  }
  return keys.back().value;
}

float AnimationClip::length() const {
  float l = 0;
  for (const auto& c : curves)
    if (!c.keys.empty()) l = std::max(l, c.keys.back().time);
  return l;
}

void Animator::AddState(const std::string& name, AnimationClip clip) {
  for (State& s : states_)
    if (s.name == name) {
      // Leaves time_ and finished_ alone, so a state that is playing carries on in the new clip at
      // the same time.
      s.clip = std::move(clip);
      return;
    }
  states_.push_back({name, std::move(clip)});
  if (current_.empty()) current_ = name;
}

const Animator::State* Animator::Find(const std::string& name) const {
  for (const State& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) { std::erase(triggers_, name); }

void Animator::SetBool(const std::string& name, bool value) {
  for (auto& [n, v] : bools_)
    if (n == name) {
      v = value;
      return;
    }
  bools_.emplace_back(name, value);
}

bool Animator::GetBool(const std::string& name) const {
  for (const auto& [n, v] : bools_)
    if (n == name) return v;
  // A bool that was never set reads as false, so a transition waiting for false can fire before
  // any SetBool.
  return false;
}

void Animator::Play(const std::string& state) {
  if (!Find(state)) return;
  current_ = state;
  time_ = 0;
  finished_ = false;
}

bool Animator::TakeTransition() {
  for (const AnimatorTransition& t : transitions_) {
    // An any-state transition skips its own target; otherwise a bool that stays true would restart
    // the state on every pass.
    if (t.from.empty() ? t.to == current_ : t.from != current_) continue;
    if (!Find(t.to)) continue;
    bool fire = false;
    // List order is priority, and the first filled condition decides: with a trigger named,
    // boolName and onFinish are not looked at.
    if (!t.trigger.empty()) {
      fire = std::find(triggers_.begin(), triggers_.end(), t.trigger) != triggers_.end();
      if (fire) ResetTrigger(t.trigger);
    } else if (!t.boolName.empty()) {
      fire = GetBool(t.boolName) == t.boolValue;
    } else if (t.onFinish) {
      fire = finished_;
    }
    if (fire) {
      Play(t.to);
      return true;
    }
  }
  return false;
}

void Animator::Apply(const AnimationClip& clip, float t) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  for (const PropertyCurve& c : clip.curves) {
    float v = c.Evaluate(t);
    switch (c.property) {
      case AnimatedProperty::CanvasGroupAlpha:
        if (auto* g = GetComponent<CanvasGroup>()) g->alpha = std::clamp(v, 0.0f, 1.0f);
        break;
      case AnimatedProperty::GraphicAlpha:
        if (auto* g = GetComponent<Graphic>()) {
          Color col = g->color();
          col.a = std::clamp(v, 0.0f, 1.0f);
          g->SetColor(col);
        }
        break;
      case AnimatedProperty::PositionX:
      case AnimatedProperty::PositionY:
        if (rt) {
          Vector2 p = rt->anchoredPosition();
          p[c.property == AnimatedProperty::PositionX ? 0 : 1] = v;
          rt->SetAnchoredPosition(p);
        }
        break;
      case AnimatedProperty::Scale:
        transform()->SetLocalScale(Vector3(v, v, 1));
        break;
      case AnimatedProperty::RotationZ: {
        Vector3 e = transform()->localEulerAngles();
        transform()->SetLocalEulerAngles(Vector3(e.x, e.y, v));
        break;
      }
    }
  }
}

void Animator::Update() {
  // At most a few transitions a frame, so two states that lead to each other cannot spin.
  for (int i = 0; i < 4 && TakeTransition(); ++i) {
  }
  const State* s = Find(current_);
  if (!s) return;
  float len = s->clip.length();
  time_ += std::max(0.0f, Time::deltaTime());
  float t = time_;
  // time_ keeps growing and only the sample wraps: 2.5 s into a 1 s loop samples 0.5.
  if (s->clip.loop && len > 0) t = std::fmod(time_, len);
  else t = std::min(time_, len);
  Apply(s->clip, t);
  if (!s->clip.loop && !finished_ && time_ >= len) {
    // Set before the callback, so a handler that calls Play clears it and the new state can finish
    // too. The name is copied because Play overwrites current_.
    finished_ = true;
    std::string name = current_;
    onStateFinished.SafeInvoke(name);
  }
}

}  // namespace eng

KV_COMPONENT(eng::Animator, "Animator");
