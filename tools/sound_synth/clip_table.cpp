/*
 * Synthesises engine, tyre, impact, interface and music sounds into sample buffers and encodes
 * them as Ogg Vorbis. Each row of kClips pairs a clip's length, loop flag and quality with a
 * recipe function. MakeClip gives that recipe an empty buffer and a generator seeded from the row
 * number, then normalizes, converts and encodes the result. Because of the normalizing, the
 * amplitudes in a recipe set only the balance between its layers. A recipe draws from its
 * generator in sequence, so adding or moving one draw changes the later random values of that clip
 * but leaves the other clips alone.
 */
#include "tools/sound_synth/clip_table.h"

#include <cmath>

#include "tools/sound_synth/ogg_writer.h"

namespace kv::synth {
namespace {

using K = Biquad::Kind;

// --- engine loops: a firing pulse train at an integer frequency (whole cycles per loop) -----------

void Engine(Buffer& b, Rng& rng, double f0, double brightness, double rough) {
  // Phase slots 1 to 14 belong to the harmonics and slot 0 to the half-frequency tone. Random
  // phases keep the partials from all peaking at the same instant.
  const int harmonics = 14;
  std::vector<double> phase(harmonics + 1);
  for (double& p : phase) p = rng.Uniform() * kTwoPi;
  // The loop closes only if each tone completes whole cycles in the buffer. In a one-second clip
  // f0 = 88 gives 44 cycles of the half-frequency tone, while an odd f0 would leave half a cycle
  // at the seam.
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / b.rate();
    double v = 0;
    // Harmonic k has the level k^-(2 - brightness). For the second harmonic, brightness 0.9 gives
    // about 0.47 and 0.4 gives about 0.33, so a higher value sounds sharper.
    for (int k = 1; k <= harmonics; ++k)
      v += std::pow(double(k), -(2.0 - brightness)) * std::sin(kTwoPi * f0 * k * t + phase[std::size_t(k)]);
    v += 0.35 * std::sin(kTwoPi * f0 * 0.5 * t + phase[0]);  // the uneven firing of a four-stroke
    b[i] += v;
  }
  // Combustion noise pulsed at the firing rate.
  Buffer noise(b.seconds(), b.rate(), true);
  // The noise is made in a buffer of its own so that the pulse below can shape it without touching
  // the harmonics. It spans the whole circular buffer with no attack or decay, which makes it join
  // up at the seam.
  AddNoise(noise, rng, {0, b.seconds(), 1.0, 0, 0, K::LowPass, 1800, 0.7});
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / b.rate();
    // The sixth power narrows the raised cosine to a short burst: 1 at the start of a firing
    // period, 1/64 a quarter period later and 0 halfway through.
    double pulse = std::pow(0.5 + 0.5 * std::cos(kTwoPi * f0 * t), 6.0);
    b[i] += rough * pulse * noise[i];
  }
}

void EngineOn(Buffer& b, Rng& r) { Engine(b, r, 88, 0.9, 1.6); }
void EngineOff(Buffer& b, Rng& r) {
  Engine(b, r, 88, 0.4, 2.5);
  // The start is drawn from 0..1 s without scaling, which matches the one-second length in the
  // table. A crackle near the end wraps to the start of the loop.
  for (int k = 0; k < 9; ++k)  // crackle on the overrun
    AddNoise(b, r, {r.Uniform(), 0.02, 0.6, 0.001, 0.005, K::BandPass, 2500, 1.5});
}
void EngineIdle(Buffer& b, Rng& r) { Engine(b, r, 44, 0.3, 1.0); }

// --- continuous noises ----------------------------------------------------------------------------

void Wind(Buffer& b, Rng& r) {
  AddNoise(b, r, {0, b.seconds(), 1.0, 0, 0, K::BandPass, 450, 0.6});
  AddNoise(b, r, {0, b.seconds(), 0.4, 0, 0, K::BandPass, 1400, 1.2});
  // The swells at 0.5 and 1.5 Hz make one and three whole cycles in the two-second clip, so the
  // gain matches at the seam. The gain stays within 0.5..1.0.
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / b.rate();
    b[i] *= 0.75 + 0.15 * std::sin(kTwoPi * 0.5 * t) + 0.1 * std::sin(kTwoPi * 1.5 * t + 1.0);
  }
}

/// A squeal: tones wobbling at integer rates (so the loop closes) over band-passed noise.
void Squeal(Buffer& b, Rng& r, double f, double noise) {
  const double wobble[3] = {3, 7, 11};
  for (int k = 0; k < 3; ++k) {
    // The three tones lie at f, 1.5 f and 2 f. In a one-second loop f has to be an even whole
    // number for 1.5 f to close as well, as 780 does with 1170.
    double fk = f * (1.0 + 0.5 * k), depth = 0.01 + 0.01 * r.Uniform(), ph = r.Uniform() * kTwoPi;
    for (std::size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / b.rate();
      double w = wobble[k];
      // Dividing by w makes the pitch swing independent of the wobble rate: the momentary
      // frequency is fk * (1 + depth * cos(...)). With a depth of 0.01 to 0.02, a 780 Hz tone
      // moves by roughly 8 to 16 Hz either way.
      double p = kTwoPi * fk * t + fk * depth / w * std::sin(kTwoPi * w * t + ph);
      b[i] += (0.6 / (k + 1)) * std::sin(p) * (0.8 + 0.2 * std::sin(kTwoPi * (k + 2) * t));
    }
  }
  AddNoise(b, r, {0, b.seconds(), noise, 0, 0, K::BandPass, f * 1.3, 2.0});
}

void Brake(Buffer& b, Rng& r) { Squeal(b, r, 2000, 0.6); }
void SkidAsphalt1(Buffer& b, Rng& r) { Squeal(b, r, 780, 1.2); }
void SkidAsphalt2(Buffer& b, Rng& r) { Squeal(b, r, 920, 1.4); }

void SkidGrass(Buffer& b, Rng& r) {
  AddNoise(b, r, {0, b.seconds(), 1.0, 0, 0, K::LowPass, 700, 0.8});
  // Forty short grains at random places give the crackle over the steady rumble. Both draws sit in
  // a braced list, which C++ evaluates left to right, so the start is drawn before the frequency
  // with any compiler.
  for (int k = 0; k < 40; ++k)
    AddNoise(b, r, {r.Uniform() * b.seconds(), 0.04, 0.8, 0.002, 0.01, K::BandPass, 1200 + 800 * r.Uniform(), 1.0});
}

void SkidSand(Buffer& b, Rng& r) {
  AddNoise(b, r, {0, b.seconds(), 0.6, 0, 0, K::BandPass, 2600, 0.9});
  AddNoise(b, r, {0, b.seconds(), 0.6, 0, 0, K::LowPass, 250, 0.7});
  for (int k = 0; k < 120; ++k)
    AddNoise(b, r, {r.Uniform() * b.seconds(), 0.01, 0.7, 0.0005, 0.003, K::HighPass, 3000, 0.7});
}

// --- one-shots ------------------------------------------------------------------------------------

void Thump(Buffer& b, double start, double f, double amp, double decay) {
  // The tone runs for four decay times, by when its main partial is down to about 2 %, and the 10
  // ms release takes away the rest without a click.
  AddNote(b, {start, decay * 4, f, amp, 0.001, 0.01}, {{1, 1, decay}, {2.1, 0.3, decay * 0.5}});
}

void GearShift1(Buffer& b, Rng& r) {
  Thump(b, 0.0, 110, 0.8, 0.03);
  AddNoise(b, r, {0.0, 0.01, 0.7, 0.0005, 0.003, K::HighPass, 2500, 0.7});
  Thump(b, 0.09, 150, 0.5, 0.025);
  AddNoise(b, r, {0.09, 0.01, 0.4, 0.0005, 0.003, K::HighPass, 3000, 0.7});
}
void GearShift2(Buffer& b, Rng& r) {
  Thump(b, 0.0, 95, 0.8, 0.035);
  AddNoise(b, r, {0.0, 0.015, 0.6, 0.0005, 0.004, K::BandPass, 1800, 1.0});
  // The second knock ends at 0.11 + 4 * 0.03 + 0.01 = 0.24 s, just inside the 0.25 s of the row.
  // One-shot buffers drop whatever is written past their end.
  Thump(b, 0.11, 130, 0.4, 0.03);
}

void Crash(Buffer& b, Rng& r) {
  // Two table rows share this recipe, and only their seeds make them differ, through this pitch
  // and the random values below.
  Thump(b, 0.0, 55 + 15 * r.Uniform(), 1.0, 0.12);
  AddNoise(b, r, {0.0, 0.8, 0.9, 0.002, 0.18, K::LowPass, 3000, 0.7});
  for (int k = 0; k < 7; ++k) {  // metal ringing: inharmonic partials
    double f = 400 + 2600 * r.Uniform();
    AddNote(b, {0.005 * k, 0.6, f, 0.12, 0.001, 0.1}, {{1, 1, 0.15 + 0.2 * r.Uniform()}, {1.47, 0.4, 0.1}});
  }
  for (int k = 0; k < 6; ++k)  // debris
    AddNoise(b, r, {0.15 + 0.5 * r.Uniform(), 0.02, 0.3, 0.0005, 0.006, K::BandPass, 2000 + 3000 * r.Uniform(), 2.0});
}

void Backfire1(Buffer& b, Rng& r) {
  AddNoise(b, r, {0.0, 0.2, 1.0, 0.0008, 0.03, K::LowPass, 2200, 0.8});
  Thump(b, 0.0, 70, 0.9, 0.05);
}
void Backfire2(Buffer& b, Rng& r) {
  AddNoise(b, r, {0.0, 0.15, 1.0, 0.0008, 0.025, K::LowPass, 2600, 0.8});
  Thump(b, 0.0, 80, 0.8, 0.04);
  AddNoise(b, r, {0.11, 0.15, 0.7, 0.0008, 0.02, K::LowPass, 2000, 0.8});
  // The second pop is lower and weaker than the first. It is over by 0.11 + 4 * 0.04 + 0.01 = 0.28
  // s, within the 0.35 s clip.
  Thump(b, 0.11, 65, 0.6, 0.04);
}

/// Turbo blow-off: a falling hiss with a flutter that slows down.
void BlowOff(Buffer& b, Rng& r) {
  const double len = b.seconds();
  // One filter serves the whole clip. Set changes its coefficients but keeps its history, so the
  // sweep has no restarts that could click.
  Biquad f(K::BandPass, 3000, 1.5, b.rate());
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / b.rate();
    // The centre falls from 3200 Hz towards 1200 Hz at the end of the clip. At 22050 Hz, 64
    // samples are about 2.9 ms, so the steps are small.
    if (i % 64 == 0) f.Set(K::BandPass, 3200 - 2000 * t / len, 1.5, b.rate());
    double env = std::min(1.0, t / 0.02) * std::exp(-t / 0.25);
    // The flutter rate is the derivative of the phase, 24 - 16 t: 24 Hz at the start and 12.8 Hz
    // at 0.7 s. It would reach zero at 1.5 s and speed up again after that, so a much longer clip
    // needs other factors.
    double flutter = 0.55 + 0.45 * std::sin(kTwoPi * (24 * t - 8 * t * t));
    b[i] += env * flutter * f.Process(r.Signed());
  }
}

void Click1(Buffer& b, Rng& r) {
  AddNote(b, {0.0, 0.03, 2200, 0.8, 0.0005, 0.005}, {{1, 1, 0.008}, {2.3, 0.3, 0.004}});
  AddNoise(b, r, {0.0, 0.005, 0.3, 0.0002, 0.001, K::HighPass, 4000, 0.7});
}
void Click2(Buffer& b, Rng& r) {
  AddNote(b, {0.0, 0.03, 1400, 0.8, 0.0005, 0.005}, {{1, 1, 0.01}, {2.0, 0.25, 0.005}});
  AddNoise(b, r, {0.0, 0.004, 0.25, 0.0002, 0.001, K::HighPass, 3500, 0.7});
}

const std::vector<Partial> kBell = {{1, 1, 0.5}, {2.76, 0.35, 0.2}, {5.4, 0.15, 0.08}, {2, 0.2, 0.3}};

void RewardJingle(Buffer& b, Rng&) {
  const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  // The notes start 0.11 s apart and the last is held. It ends at 0.33 + 0.8 + 0.15 = 1.28 s,
  // which the 1.3 s row just holds.
  for (int k = 0; k < 4; ++k)
    AddNote(b, {0.11 * k, k == 3 ? 0.8 : 0.25, Midi(notes[k]), 0.3, 0.002, 0.15}, kBell);
  AddNote(b, {0.33, 0.8, Midi(79), 0.15, 0.01, 0.15}, kBell);
}

// --- music loops: eight seconds, four bars of 4/4 at 120 beats per minute ------------------------

constexpr double kBeat = 0.5;
// The partial at 1.004 beats slowly against the fundamental, about 0.9 times a second at 220 Hz,
// which keeps the held chord moving.
const std::vector<Partial> kPad = {{1, 1, 0}, {2, 0.5, 0}, {3, 0.33, 0}, {4, 0.2, 0}, {1.004, 0.8, 0}};
const std::vector<Partial> kBass = {{1, 1, 0.4}, {2, 0.45, 0.2}, {3, 0.2, 0.1}};
const std::vector<Partial> kLead = {{1, 1, 0.3}, {2, 0.3, 0.15}, {3, 0.15, 0.08}};

void Kick(Buffer& b, double at) {
  const auto s = std::int64_t(std::llround(at * b.rate()));
  // The kick is cut after 0.2 s. Its tone has settled to 50 Hz by then and has made about ten
  // cycles, so the cut falls close to a zero crossing.
  for (int i = 0; i < b.rate() / 5; ++i) {
    double t = double(i) / b.rate();
    double f = 50 + 90 * std::exp(-t / 0.03);
    b.Add(s + i, 0.7 * std::exp(-t / 0.09) * std::sin(kTwoPi * f * t));
  }
}
void Hat(Buffer& b, Rng& r, double at, double amp) { AddNoise(b, r, {at, 0.06, amp, 0.0005, 0.015, K::HighPass, 7000, 0.7}); }
void Snare(Buffer& b, Rng& r, double at) {
  AddNoise(b, r, {at, 0.2, 0.45, 0.001, 0.06, K::BandPass, 1800, 0.6});
  AddNote(b, {at, 0.1, 190, 0.25, 0.001, 0.02}, {{1, 1, 0.05}});
}

/// Chords (MIDI roots with minor/major flag), one per bar, as pads, bass and drums.
void Song(Buffer& b, Rng& r, const int (&roots)[4], const bool (&minor)[4], bool driving, int leadSeed) {
  for (int bar = 0; bar < 4; ++bar) {
    double t0 = bar * 4 * kBeat;
    int root = roots[bar];
    // A minor third is 3 semitones and a major third 4. Root 57 with the minor flag gives the pad
    // notes 69, 72 and 76, one octave above the root.
    int third = minor[bar] ? 3 : 4;
    // Each chord fills its bar, and its 0.4 s release overlaps the 0.2 s attack of the next. The
    // release of the last bar wraps round into the first.
    for (int n : {0, third, 7})
      AddNote(b, {t0, 4 * kBeat, Midi(root + 12 + n), 0.06, 0.2, 0.4}, kPad);
    for (int e = 0; e < 8; ++e) {
      // These are eighth notes. Without driving, steps 0, 2, 4, 6 and 7 sound; step 7 plays the
      // fifth above the bass root and leads into the next bar.
      bool on = driving || e % 2 == 0 || e == 7;
      if (on) AddNote(b, {t0 + e * kBeat / 2, kBeat / 2 * 0.8, Midi(root - 12 + (e == 7 ? 7 : 0)), 0.3, 0.003, 0.03}, kBass);
    }
    for (int beat = 0; beat < 4; ++beat) {
      double t = t0 + beat * kBeat;
      if (driving || beat % 2 == 0) Kick(b, t);
      if (beat % 2 == 1) Snare(b, r, t);
      Hat(b, r, t + kBeat / 2, driving ? 0.25 : 0.15);
      if (driving) Hat(b, r, t, 0.12);
    }
  }
  // The melody has a generator of its own, so changes to the drums, which draw from r, leave its
  // notes as they are.
  Rng lead{std::uint64_t(leadSeed)};
  const int scale[] = {0, 3, 5, 7, 10, 12};
  for (int k = 0; k < 16; ++k) {
    // A rest uses one draw and a note uses two, so changing this threshold alters the whole melody
    // after the first affected beat.
    if (lead.Uniform() < 0.35) continue;
    int bar = k / 4;
    int step = scale[lead.Next() % 6];
    AddNote(b, {k * kBeat, kBeat * 0.7, Midi(roots[bar] + 24 + step), 0.12, 0.01, 0.1}, kLead);
  }
}

void MusicGarage(Buffer& b, Rng& r) { Song(b, r, {57, 53, 48, 55}, {true, false, false, false}, false, 11); }
void MusicRide1(Buffer& b, Rng& r) { Song(b, r, {50, 58, 53, 48}, {true, false, false, false}, true, 23); }
void MusicRide2(Buffer& b, Rng& r) { Song(b, r, {52, 48, 55, 50}, {true, false, false, false}, true, 37); }

// The position of a row fixes its seed and stream serial number. Inserting or reordering rows
// therefore changes the files of the rows that move, while appending leaves the existing ones
// unchanged. The loop recipes contain fixed rates, so a new length must still hold whole cycles of
// them.
constexpr ClipSpec kClips[] = {
    {"engine_on", "", 1.0, true, 0.1f, "car engine layer on throttle (pitched by rpm)", EngineOn},
    {"engine_off", "", 1.0, true, 0.1f, "car engine layer off throttle", EngineOff},
    {"engine_idle", "", 1.0, true, 0.1f, "car engine layer at idle", EngineIdle},
    {"wind", "", 2.0, true, 0.0f, "wind by speed", Wind},
    {"brake_squeal", "", 1.0, true, 0.0f, "brake squeal", Brake},
    {"skid_asphalt_1", "", 1.0, true, 0.0f, "tyre squeal on asphalt", SkidAsphalt1},
    {"skid_asphalt_2", "", 1.0, true, 0.0f, "tyre squeal on asphalt", SkidAsphalt2},
    {"skid_grass", "", 1.0, true, 0.0f, "tyre skid on grass", SkidGrass},
    {"skid_sand", "", 1.0, true, 0.0f, "tyre skid on sand and mud", SkidSand},
    {"gear_shift_1", "", 0.25, false, 0.1f, "gear shift", GearShift1},
    {"gear_shift_2", "", 0.25, false, 0.1f, "gear shift", GearShift2},
    {"crash_1", "", 0.9, false, 0.1f, "collision", Crash},
    {"crash_2", "", 0.9, false, 0.1f, "collision", Crash},
    {"backfire_1", "", 0.3, false, 0.1f, "exhaust backfire pop", Backfire1},
    {"backfire_2", "", 0.35, false, 0.1f, "exhaust backfire double pop", Backfire2},
    {"turbo_blowoff", "", 0.7, false, 0.1f, "turbo blow-off after a long full-throttle pull", BlowOff},
    {"ui_click_1", "", 0.05, false, 0.2f, "button click", Click1},
    {"ui_click_2", "", 0.05, false, 0.2f, "button click", Click2},
    {"reward_jingle", "", 1.3, false, 0.1f, "reward and chest opening", RewardJingle},
    {"music_garage_1", "Music", 8.0, true, 0.0f, "garage music loop (travels in a bundle of that name)", MusicGarage},
    {"music_ride_1", "Music", 8.0, true, 0.0f, "ride music loop (travels in a bundle of that name)", MusicRide1},
    {"music_ride_2", "Music", 8.0, true, 0.0f, "ride music loop (travels in a bundle of that name)", MusicRide2},
};

}  // namespace

std::span<const ClipSpec> ClipTable() { return kClips; }

// The index is not checked here and must be below ClipTable().size().
MadeClip MakeClip(std::size_t index) {
  const ClipSpec& spec = kClips[index];
  Buffer b(spec.seconds, kRate, spec.loop);
  Rng rng(0x4B56A0D10000ull + index);
  spec.make(b, rng);
  // A peak of 0.89 is about 1 dB below full scale, which leaves some room for the overshoot of
  // lossy coding.
  b.Normalize(0.89);
  MadeClip out;
  // The row "wind" gives "wind.ogg", and "music_ride_1" gives "Music/music_ride_1.ogg".
  out.relativePath = (spec.folder.empty() ? "" : std::string(spec.folder) + "/") + std::string(spec.name) + ".ogg";
  out.pcm = b.ToPcm();
  // No error string is requested, so a refusal by the encoder shows only as empty ogg bytes.
  out.ogg = EncodeOggVorbis(out.pcm, OggSettings{1, kRate, spec.quality, int(0x4B560100 + index)});
  return out;
}

}  // namespace kv::synth
