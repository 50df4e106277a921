/*
 * Builds sounds by adding shaped noise and sums of sine partials into a buffer of doubles.
 * AddNoise and AddNote work out an envelope for each sample and write through Buffer::Add, which
 * alone decides whether a position wraps or is dropped. Levels may pass 1 while layers are added,
 * so Normalize belongs before ToPcm, which clamps.
 */
#include "tools/sound_synth/synth.h"

#include <algorithm>
#include <cmath>

namespace kv::synth {

std::uint64_t Rng::Next() {
  // The unsigned overflow is intended: the state wraps modulo 2^64, and the lines below mix its
  // bits.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The length is rounded to whole samples, so 0.25 s at 22050 Hz becomes 5513 samples and seconds()
// returns slightly more than was asked for.
Buffer::Buffer(double seconds, int rate, bool circular)
    : rate_(rate), circular_(circular), x_(std::size_t(std::llround(seconds * rate)), 0.0) {}

void Buffer::Add(std::int64_t i, double v) {
  const auto n = std::int64_t(x_.size());
  if (n == 0) return;
  // In C++ the remainder keeps the sign of i, so n is added before the second one. With n = 100, i
  // = -3 gives 97.
  if (circular_) i = ((i % n) + n) % n;
  else if (i < 0 || i >= n) return;
  x_[std::size_t(i)] += v;
}

void Buffer::Normalize(double peak) {
  double m = 0;
  for (double v : x_) m = std::max(m, std::abs(v));
  if (m <= 0) return;
  for (double& v : x_) v *= peak / m;
}

std::vector<std::int16_t> Buffer::ToPcm() const {
  std::vector<std::int16_t> out(x_.size());
  // Clamping comes first because a value beyond 16 bits would wrap into a loud click. Full scale
  // is 32767 on both sides.
  for (std::size_t i = 0; i < x_.size(); ++i)
    out[i] = std::int16_t(std::lround(std::clamp(x_[i], -1.0, 1.0) * 32767.0));
  return out;
}

void Biquad::Set(Kind kind, double frequency, double q, int rate) {
  // The upper limit keeps the frequency below half the sample rate, at 9922.5 Hz for 22050 Hz. q
  // is not limited and must be above zero.
  double w = kTwoPi * std::clamp(frequency, 10.0, 0.45 * rate) / rate;
  double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  double a0 = 1 + alpha;
  switch (kind) {
    case Kind::LowPass: b0_ = (1 - c) / 2; b1_ = 1 - c; b2_ = (1 - c) / 2; break;
    case Kind::HighPass: b0_ = (1 + c) / 2; b1_ = -(1 + c); b2_ = (1 + c) / 2; break;
    case Kind::BandPass: b0_ = alpha; b1_ = 0; b2_ = -alpha; break;
  }
  // Dividing by a0 here lets Process work without it.
  b0_ /= a0; b1_ /= a0; b2_ /= a0;
  a1_ = -2 * c / a0;
  a2_ = (1 - alpha) / a0;
}

double Biquad::Process(double x) {
  double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value moves on before the newer one overwrites it.
  x2_ = x1_; x1_ = x;
  y2_ = y1_; y1_ = y;
  return y;
}

void AddNoise(Buffer& b, Rng& rng, const NoiseBurst& n) {
  const auto start = std::int64_t(std::llround(n.start * b.rate()));
  const auto count = std::int64_t(std::llround(n.seconds * b.rate()));
  Biquad f(n.kind, n.frequency, n.q, b.rate());
  // The noise is drawn in advance so that the same sequence can pass through the filter twice.
  std::vector<double> white(std::size_t(std::max<std::int64_t>(count, 0)));
  for (double& w : white) w = rng.Signed();
  // A whole-loop layer is filtered twice round so its end flows into its start.
  const bool wholeLoop = count >= std::int64_t(b.size());
  // The first pass discards its output and leaves the filter with the history it has at the end of
  // the loop.
  if (wholeLoop)
    for (double w : white) f.Process(w);
  for (std::int64_t i = 0; i < count; ++i) {
    double t = double(i) / b.rate();
    double env = n.attack > 0 && t < n.attack ? t / n.attack : 1.0;
    if (n.decay > 0) env *= std::exp(-t / n.decay);
    b.Add(start + i, n.amplitude * env * f.Process(white[std::size_t(i)]));
  }
}

void AddNote(Buffer& b, const Note& n, const std::vector<Partial>& partials) {
  const auto start = std::int64_t(std::llround(n.start * b.rate()));
  // The release comes on top of n.seconds, so a note of 0.25 s with a release of 0.15 s sounds for
  // 0.4 s.
  const auto count = std::int64_t(std::llround((n.seconds + n.release) * b.rate()));
  for (std::int64_t i = 0; i < count; ++i) {
    double t = double(i) / b.rate();
    // With an attack of 0 the comparison is never true, which also avoids dividing by zero.
    double env = t < n.attack ? t / n.attack : 1.0;
    if (t > n.seconds) env *= std::max(0.0, 1.0 - (t - n.seconds) / n.release);
    double v = 0;
    for (const Partial& p : partials) {
      double a = p.amplitude * (p.decay > 0 ? std::exp(-t / p.decay) : 1.0);
      v += a * std::sin(kTwoPi * n.frequency * p.ratio * t);
    }
    b.Add(start + i, n.amplitude * env * v);
  }
}

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace kv::synth
