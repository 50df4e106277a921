/*
 * Finds the device voice of a source through the audio system's handle.
 */
#include "audio_test_support.h"

namespace eng::testing {

const RecordingAudioDevice::Voice* AudioTest::VoiceOf(const AudioSource* source) const {
  AudioVoiceHandle v = system->voiceOf(source);
  return v ? device->voice(v) : nullptr;
}

}  // namespace eng::testing
