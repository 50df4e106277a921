#pragma once
// Linear range mapper: the input range minInput..maxInput onto the output range
// minOutput..maxOutput, with the normalised input clamped to 0..1 (inputs outside the range give
// the end outputs; a reversed output range gives a falling map). Tuning records hold many of
// them as nested objects with these four keys.
namespace game {

struct Interpolator4Points {
  float minInput = 0.0f;
  float maxInput = 0.0f;
  float minOutput = 0.0f;
  float maxOutput = 0.0f;

  Interpolator4Points() = default;
  Interpolator4Points(float minInput_, float maxInput_, float minOutput_, float maxOutput_)
      : minInput(minInput_), maxInput(maxInput_), minOutput(minOutput_), maxOutput(maxOutput_) {}

  /// minOutput + (maxOutput - minOutput) * t, t = (x - minInput) / (maxInput - minInput) clamped to
  /// 0..1 (t = 0 when minInput == maxInput).
  float Calculate(float x) const;
  /// As Calculate, with t raised to `power` (and clamped to 0..1 again) before use.
  float CalculateWithPower(float x, float power) const;

  bool operator==(const Interpolator4Points&) const = default;

  template <class V>
  static void Fields(V& v) {
    v("minInput", &Interpolator4Points::minInput);
    v("maxInput", &Interpolator4Points::maxInput);
    v("minOutput", &Interpolator4Points::minOutput);
    v("maxOutput", &Interpolator4Points::maxOutput);
  }

 private:
  float NormalisedInput(float x) const;
};

}  // namespace game
