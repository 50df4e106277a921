#pragma once
// A small state machine that plays property clips on its object, for interface transitions
// (popups sliding in, panels fading). States hold one clip each; transitions go from a state (or
// from any state, `from` empty) to another when a trigger is set or a bool has a value, or when the
// source state's clip has finished (`onFinish`). A trigger stays set until a transition uses it or
// it is reset. Clips are keyframed values of a few properties, interpolated linearly and applied
// every frame in Update; a clip of `loop` wraps, otherwise it holds its last keys. When a clip
// that does not loop reaches its end, onStateFinished gets the state's name once. Time is the
// game's scaled frame time (Time::deltaTime), seconds. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/listener_event.h"

namespace eng {

enum class AnimatedProperty { CanvasGroupAlpha, GraphicAlpha, PositionX, PositionY, Scale, RotationZ };

struct AnimationKey {
  float time = 0;   ///< s from the clip's start
  float value = 0;  ///< alpha 0..1, canvas units, scale factor or degrees
};

/// The keyframes of one animated property (linear between keys).
struct PropertyCurve {
  AnimatedProperty property = AnimatedProperty::CanvasGroupAlpha;
  std::vector<AnimationKey> keys;  ///< by time
  float Evaluate(float t) const;
};

struct AnimationClip {
  std::vector<PropertyCurve> curves;
  bool loop = false;
  /// The last key's time, s.
  float length() const;
};

struct AnimatorTransition {
  std::string from;       ///< empty: any state (except `to` itself)
  std::string to;
  std::string trigger;    ///< set: fires on this trigger
  std::string boolName;   ///< set: fires while this bool equals boolValue
  bool boolValue = true;
  bool onFinish = false;  ///< fires when `from`'s clip has finished
};

class Animator : public Component {
 public:
  ListenerEvent<std::string> onStateFinished;

  /// Adds (or replaces) a state; the first one added is where the animator starts.
  void AddState(const std::string& name, AnimationClip clip);
  void AddTransition(AnimatorTransition t) { transitions_.push_back(std::move(t)); }

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  /// Enters a state now, from its start (unknown names are ignored).
  void Play(const std::string& state);

  const std::string& currentState() const { return current_; }
  /// Seconds into the current state's clip.
  float stateTime() const { return time_; }

  void Update() override;

 private:
  struct State {
    std::string name;
    AnimationClip clip;
  };
  const State* Find(const std::string& name) const;
  void Apply(const AnimationClip& clip, float t);
  bool TakeTransition();

  std::vector<State> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<std::string> triggers_;
  std::vector<std::pair<std::string, bool>> bools_;
  std::string current_;
  float time_ = 0;
  bool finished_ = false;
};

}  // namespace eng
