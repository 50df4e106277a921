#pragma once
// The building blocks of the synthesised clips: a seeded generator, a sample buffer that can wrap
// around (so loops are seamless), filters, and notes. Everything is computed in double precision
// from the seed alone, so the same program makes the same samples.
#include <cstdint>
#include <vector>

namespace kv::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

/// A seeded pseudo-random generator (SplitMix64).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  /// 0..1.
  double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  /// -1..1.
  double Signed() { return 2.0 * Uniform() - 1.0; }

 private:
  std::uint64_t state_;
};

/// Mono samples at a rate. A circular buffer wraps writes past its end to its start, so whatever
/// rings over the end of a loop continues at its beginning.
class Buffer {
 public:
  Buffer(double seconds, int rate, bool circular);
  int rate() const { return rate_; }
  std::size_t size() const { return x_.size(); }
  double seconds() const { return double(x_.size()) / rate_; }
  /// Adds v at sample index i (wrapped when circular, dropped outside otherwise).
  void Add(std::int64_t i, double v);
  double& operator[](std::size_t i) { return x_[i]; }
  double operator[](std::size_t i) const { return x_[i]; }
  /// Scales to the given peak (0..1); silence stays silence.
  void Normalize(double peak);
  /// 16-bit samples.
  std::vector<std::int16_t> ToPcm() const;

 private:
  int rate_;
  bool circular_;
  std::vector<double> x_;
};

/// A state-variable biquad (band-pass, low-pass or high-pass).
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double frequency, double q, int rate) { Set(kind, frequency, q, rate); }
  void Set(Kind kind, double frequency, double q, int rate);
  double Process(double x);

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Filtered noise added over [start, start + seconds) with an amplitude envelope: attack, then
/// exponential decay with the given time constant (0: held). For circular buffers covering the
/// whole loop, the filter runs twice round so the result is periodic.
struct NoiseBurst {
  double start = 0, seconds = 0, amplitude = 1, attack = 0.002, decay = 0;
  Biquad::Kind kind = Biquad::Kind::BandPass;
  double frequency = 1000, q = 1;
};
void AddNoise(Buffer& b, Rng& rng, const NoiseBurst& n);

/// A tone of partials (frequency ratio, relative amplitude, decay time constant in s; 0 = held).
struct Partial {
  double ratio = 1, amplitude = 1, decay = 0;
};
struct Note {
  double start = 0, seconds = 0.5, frequency = 440, amplitude = 0.3, attack = 0.005, release = 0.05;
};
void AddNote(Buffer& b, const Note& n, const std::vector<Partial>& partials);

/// MIDI note number to Hz (69 = 440 Hz).
double Midi(double note);

}  // namespace kv::synth
