// Drive scripts: what a good script gives, every refusal with the line it names, the limits, and
// the inputs in force at any time (held keyframes and ramps).
#include <gtest/gtest.h>

#include <string>

#include "tools/drive_scenario/drive_script.h"

namespace game {
namespace {

// Hands script texts to ParseDriveScript and checks what comes back: either a script, whose fields
// and keyframes are read directly, or an error text. Refusals are compared with the whole message,
// so its wording and line number are part of what is tested. The last test goes one step further
// and asks a parsed script, through InputsAt, for the inputs at chosen times. The tests share no
// state and can run in any order.
TEST(DriveScript, ReadsEveryDirective) {
  // One text also covers the looser forms: a trailing comment, an empty line, a line ending in
  // \r\n, a leading plus sign, and two keyframes at the same time 4, which stay separate and in
  // order.
  const auto script = ParseDriveScript(
      "# a comment line\n"
      "vehicle grip_sedan   # trailing comment\n"
      "\n"
      "duration 12.5\r\n"
      "start -20 35.5 -90\n"
      "speed 80\n"
      "at 0 1 0 0\n"
      "at 2 +0.5 -1 1\n"
      "at 4 0 0.25 0 ramp\n"
      "at 4 -1 0 0\n");
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(script->vehicle, "grip_sedan");
  // Exact comparison works here because 12.5, 35.5 and 0.5 have exact binary values.
  EXPECT_EQ(script->duration, 12.5f);
  EXPECT_EQ(script->startX, -20.0f);
  EXPECT_EQ(script->startZ, 35.5f);
  EXPECT_EQ(script->startHeading, -90.0f);
  EXPECT_EQ(script->startSpeed, 80.0f);
  ASSERT_EQ(script->keyframes.size(), 4u);
  EXPECT_EQ(script->keyframes[1].inputs.throttle, 0.5f);
  EXPECT_EQ(script->keyframes[1].inputs.steer, -1.0f);
  EXPECT_TRUE(script->keyframes[1].inputs.handbrake);
  EXPECT_TRUE(script->keyframes[2].ramp);
  EXPECT_FALSE(script->keyframes[3].ramp);

  // The defaults: the drift coupe at the centre, heading north, standing.
  const auto plain = ParseDriveScript("duration 1\nat 0 0 0 0");
  // This text has no newline at its end, so the last line must count too; without its keyframe the
  // script would be refused.
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->vehicle, "drift_coupe");
  EXPECT_EQ(plain->startX, 0.0f);
  EXPECT_EQ(plain->startSpeed, 0.0f);
}

// Faults of a single line start with "line N: ", counted from 1. Faults of the script as a whole,
// such as no duration, no keyframe or a keyframe beyond the duration, carry no line number.
TEST(DriveScript, RefusesWhatItCannotDriveAndSaysWhere) {
  struct Case {
    const char* what;
    // A std::string can hold the NUL row, whose length is given as 24 (11 bytes for the first
    // line, 13 for the second); read as a C string it would end after 17.
    std::string text;
    std::string error;
  } cases[] = {
      {"unknown directive", "duration 1\nat 0 0 0 0\nfly 3\n", "line 3: unknown directive 'fly'"},
      {"not a number", "duration 1\nat 0 1e 0 0\n", "line 2: throttle '1e' is not a number"},
      {"not finite", "duration 1\nat 0 nan 0 0\n", "line 2: throttle 'nan' is not a number"},
      {"infinite", "duration inf\n", "line 1: duration 'inf' is not a number"},
      {"throttle out of range", "duration 1\nat 0 1.5 0 0\n", "line 2: throttle 1.5 is outside -1..1"},
      {"steer out of range", "duration 1\nat 0 0 -2 0\n", "line 2: steer -2 is outside -1..1"},
      {"half a handbrake", "duration 1\nat 0 0 0 0.5\n", "line 2: handbrake must be 0 or 1"},
      {"time goes back", "duration 5\nat 2 0 0 0\nat 1 0 0 0\n", "line 3: keyframe time 1 s comes before the previous one"},
      {"beyond the duration", "duration 5\nat 6 0 0 0\n", "a keyframe at 6 s lies beyond the duration"},
      {"no duration", "at 0 0 0 0\n", "no duration given"},
      {"zero duration", "duration 0\n", "line 1: duration must be above 0"},
      {"too long", "duration 601\n", "line 1: duration 601 is outside 0..600"},
      {"no keyframe", "duration 3\n", "no keyframe given"},
      {"twice", "duration 3\nduration 4\n", "line 2: 'duration' given twice"},
      {"arity", "duration 3\nat 0 1 0\n", "line 2: 'at' takes 4 or 5 values"},
      {"unknown flag", "duration 3\nat 0 1 0 0 smooth\n", "line 2: unknown keyframe flag 'smooth'"},
      {"off the track", "duration 3\nstart 0 151 0\nat 0 0 0 0\n", "line 2: start z 151 is outside -150..150"},
      {"a path for a vehicle", "vehicle ../../etc/passwd\n",
       "line 1: vehicle name '../../etc/passwd' must be 1 to 64 letters, digits, '_' or '-'"},
      {"a folder for a vehicle", "vehicle Vehicle/drift_coupe\n",
       "line 1: vehicle name 'Vehicle/drift_coupe' must be 1 to 64 letters, digits, '_' or '-'"},
      {"a long line", "duration 3\n#" + std::string(300, 'x') + "\n", "line 2: longer than 256 characters"},
      {"plus then minus", "duration 1\nat 0 +-1 0 0\n", "line 2: throttle '+-1' is not a number"},
      {"two pluses", "duration 1\nat 0 ++1 0 0\n", "line 2: throttle '++1' is not a number"},
      {"shorter than a physics step", "duration 0.01\n", "line 1: duration 0.01 s is shorter than one physics step (0.02 s)"},
      {"terminal escapes", "\x1b]2;owned\x07 1\n", "line 1: unknown directive '\\x1b]2;owned\\x07'"},
      {"a NUL", std::string("duration 1\nat 0 1\0x 0 0\n", 24), "line 2: throttle '1\\x00x' is not a number"},
      {"bytes that are not text", "vehicle caf\xc3\xa9\n",
       "line 1: vehicle name 'caf\\xc3\\xa9' must be 1 to 64 letters, digits, '_' or '-'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto script = ParseDriveScript(k.text);
    ASSERT_FALSE(script);
    EXPECT_EQ(script.error(), k.error);
  }
}

TEST(DriveScript, Limits) {
  std::string flat = "duration 1\n";
  // Equal times are allowed, so only the count is tested. At 11 bytes a line, 4096 keyframes and
  // the duration line make 45067 bytes, below the size limit of 65536.
  for (std::size_t k = 0; k < DriveScript::kMaxKeyframes; ++k) flat += "at 0 0 0 0\n";
  ASSERT_TRUE(ParseDriveScript(flat));
  const auto over = ParseDriveScript(flat + "at 0 0 0 0\n");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "line " + std::to_string(DriveScript::kMaxKeyframes + 2) + ": more than 4096 keyframes");

  const auto big = ParseDriveScript(std::string(DriveScript::kMaxScriptBytes + 1, '\n'));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "the script is larger than 65536 bytes");
}

// The ramp flag belongs to the keyframe being approached: the one at 5 blends from the values at
// 3. At time 4 the share is (4 - 3) / (5 - 3) = 0.5, so throttle goes from 1 to 1 + 0.5 * -2 = 0.
TEST(DriveScript, InputsHoldUntilTheNextKeyframeOrRampTowardIt) {
  const auto script = ParseDriveScript(
      "duration 10\n"
      "at 1 1 0 0\n"
      "at 3 1 0.5 1\n"
      "at 5 -1 -0.5 0 ramp\n"
      "at 6 0 0 0\n");
  ASSERT_TRUE(script) << script.error();
  struct Case {
    float t, throttle, steer;
    bool handbrake;
  } cases[] = {
      {0, 0, 0, false},       // before the first keyframe: nothing pressed
      {1, 1, 0, false},       // a keyframe applies from its own time
      {2.99f, 1, 0, false},   // held up to the next
      {3, 1, 0.5f, true},     // the start of the ramp
      {4, 0, 0, true},        // half way: values blend, the handbrake stays until the keyframe
      {5, -1, -0.5f, false},  // the ramp's end
      {5.5f, -1, -0.5f, false},
      {6, 0, 0, false},
      {100, 0, 0, false},  // after the last keyframe it holds
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    const DriveInputs in = script->InputsAt(k.t);
    // Blended values are computed in floats, so they get a small tolerance; the handbrake is never
    // blended and must match exactly.
    EXPECT_NEAR(in.throttle, k.throttle, 1e-6f);
    EXPECT_NEAR(in.steer, k.steer, 1e-6f);
    EXPECT_EQ(in.handbrake, k.handbrake);
  }
}

}  // namespace
}  // namespace game
