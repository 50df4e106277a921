#include "game/gui/widgets/gui_effects.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/core/utils_common.h"

namespace game {
namespace {

constexpr float kTwoPi = 6.2831855f;

float RandomRange(float min, float max) {
  // Equal or reversed bounds yield min, as the distribution needs min <= max. A negative xScale in
  // RandomSinPhase ends up here and gives phase 0.
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(UtilsCommon::random());
}

}  // namespace

float RandomSinPhase(float xScale) { return RandomRange(0, xScale == 0 ? kTwoPi : kTwoPi / xScale); }

// With the target equal to the start, the first Update is already within epsilon and draws a real
// target.
void RandomMoveGUIControl::Start() { startPos = targetPos = transform()->position(); }

void RandomMoveGUIControl::Update() {
  const eng::Vector3 pos = transform()->position();
  // The clamp keeps a long frame from overshooting: with speedCoef 2, a 0.02 s frame covers 4% of
  // the remaining way, while 0.6 s would give 1.2 and is cut to 1.
  const float t = std::clamp(eng::Time::deltaTime() * speedCoef, 0.0f, 1.0f);
  const eng::Vector3 next = pos + (targetPos - pos) * t;
  transform()->SetPosition(next);
  if ((targetPos - next).magnitude() <= epsilon) {
    std::uniform_real_distribution<float> d(-1, 1);
    float x, y;
    // Points outside the unit circle are drawn again. A corner such as (1, 1) would otherwise put
    // the target 1.41 × maxPosDelta away.
    do {
      x = d(UtilsCommon::random());
      y = d(UtilsCommon::random());
    } while (x * x + y * y > 1);
    randomDeltaPos = eng::Vector3(x, y, 0);
    // The offset is added to startPos, not to the current position, so the object cannot drift
    // away over many moves.
    targetPos = startPos + eng::Vector3(randomDeltaPos.x, randomDeltaPos.y, 0) * maxPosDelta;
  }
}

void TextAnimation::Start() {
  if (animatedText) animatedText->SetColor(baseColor);
  UpdateNextBlinkTime();
}

void TextAnimation::UpdateNextBlinkTime() { nextStartBlinkTime = eng::Time::time() + RandomRange(minDelay, maxDelay); }

void TextAnimation::Update() {
  const float now = eng::Time::time();
  if (now > nextStartBlinkTime && now < nextStartBlinkTime + blinkTime) {
    // With blinkTime 0.5 the sine peaks 0.125 s into the window, showing blinkColor in full. From
    // 0.25 s on it is negative and the clamp holds baseColor.
    const float c = std::clamp(std::sin((now - nextStartBlinkTime) / blinkTime * 2 * 3.1415927f), 0.0f, 1.0f);
    if (animatedText) animatedText->SetColor(eng::Color::Lerp(baseColor, blinkColor, c));
  } else if (now > nextStartBlinkTime + blinkTime) {
    UpdateNextBlinkTime();
  }
}

void ImageBlinkHelper::Start() {
  if (useRandomSinPhase) sinPhase = RandomSinPhase(xScale);
}

void ImageBlinkHelper::Update() {
  if (!image && !text) return;
  const float s = UtilsCommon::GetSinusoidByTime(zeroShift, yScale, xScale, sinPhase);
  if (image) {
    // The colour is read back each frame and only its alpha replaced, so a tint set elsewhere
    // survives.
    tempColor = image->color();
    tempColor.a = s;
    image->SetColor(tempColor);
  }
  if (text) {
    tempColor = text->color();
    tempColor.a = s;
    text->SetColor(tempColor);
  }
}

void TransformScaleHelper::Start() {
  if (!m_transform) m_transform = transform();
  if (useRandomSinPhase) sinPhase = RandomSinPhase(xScale);
}

void TransformScaleHelper::Update() {
  if (!m_transform) return;
  const float s = UtilsCommon::GetSinusoidByTime(zeroShift, yScale, xScale, sinPhase);
  transform()->SetLocalScale(eng::Vector3(s, s, s));
}

}  // namespace game

KV_COMPONENT(game::RandomMoveGUIControl, "RandomMoveGUIControl");
KV_COMPONENT(game::TextAnimation, "TextAnimation");
KV_COMPONENT(game::ImageBlinkHelper, "ImageBlinkHelper");
KV_COMPONENT(game::TransformScaleHelper, "TransformScaleHelper");
