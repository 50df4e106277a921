#pragma once
// Jitter, pulse and blink effects of screen elements, driven every frame in game time (they stand
// still while the game's time scale is 0):
//   RandomMoveGUIControl  eases the object toward a random point within maxPosDelta of its start
//   ScaleAnimation        target scale = originScale × (1 + scaleAmplitude × sin(time × timeScale))
//                         (game/gui/framework/scale_animation.h, for the screens below the widgets too)
//   TextAnimation         at random intervals of minDelay..maxDelay s a text blinks to blinkColor
//   ImageBlinkHelper      alpha of an image and a text = sin(time × xScale + phase) × yScale + zeroShift
//   TransformScaleHelper  uniform scale = the same sinusoid
// Random draws come from UtilsCommon's random source. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/gui/framework/scale_animation.h"

namespace game {

class RandomMoveGUIControl : public eng::Component {
 public:
  /// Largest distance from the start, world units.
  float maxPosDelta = 1;
  /// Share of the remaining way covered per second.
  float speedCoef = 2;
  /// A new target is drawn once this close to the current one, world units.
  float epsilon = 1;
  eng::Vector3 startPos, randomDeltaPos, targetPos;

  void Start() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("maxPosDelta", &RandomMoveGUIControl::maxPosDelta);
    v("speedCoef", &RandomMoveGUIControl::speedCoef);
    v("epsilon", &RandomMoveGUIControl::epsilon);
  }
};

class TextAnimation : public eng::Component {
 public:
  /// Seconds between blinks, drawn uniformly in [minDelay, maxDelay].
  float minDelay = 1, maxDelay = 3;
  /// Length of a blink window, s (the colour rises and falls in its first half).
  float blinkTime = 0.5f;
  eng::Ref<eng::Text> animatedText;
  eng::Color baseColor = eng::Color::white;
  eng::Color blinkColor = eng::Color::white;
  /// Game time the next blink starts, s.
  float nextStartBlinkTime = 0;

  void Start() override;
  void Update() override;
  void UpdateNextBlinkTime();

  template <class V>
  static void Fields(V& v) {
    v("minDelay", &TextAnimation::minDelay);
    v("maxDelay", &TextAnimation::maxDelay);
    v("blinkTime", &TextAnimation::blinkTime);
    v("animatedText", &TextAnimation::animatedText);
    v("baseColor", &TextAnimation::baseColor);
    v("blinkColor", &TextAnimation::blinkColor);
  }
};

/// The random phase of the sinusoid helpers: uniform in [0, 2π / xScale), [0, 2π) for xScale 0.
float RandomSinPhase(float xScale);

class ImageBlinkHelper : public eng::Component {
 public:
  eng::Ref<eng::Image> image;
  eng::Ref<eng::Text> text;
  bool useRandomSinPhase = false;
  float zeroShift = 0.5f, yScale = 0.25f, xScale = 2;
  float sinPhase = 0;
  eng::Color tempColor;

  void Start() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("image", &ImageBlinkHelper::image);
    v("text", &ImageBlinkHelper::text);
    v("useRandomSinPhase", &ImageBlinkHelper::useRandomSinPhase);
    v("zeroShift", &ImageBlinkHelper::zeroShift);
    v("yScale", &ImageBlinkHelper::yScale);
    v("xScale", &ImageBlinkHelper::xScale);
  }
};

class TransformScaleHelper : public eng::Component {
 public:
  eng::Ref<eng::Transform> m_transform;
  bool useRandomSinPhase = false;
  float zeroShift = 0.5f, yScale = 0.25f, xScale = 2;
  float sinPhase = 0;

  void Start() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("m_transform", &TransformScaleHelper::m_transform);
    v("useRandomSinPhase", &TransformScaleHelper::useRandomSinPhase);
    v("zeroShift", &TransformScaleHelper::zeroShift);
    v("yScale", &TransformScaleHelper::yScale);
    v("xScale", &TransformScaleHelper::xScale);
  }
};

}  // namespace game
