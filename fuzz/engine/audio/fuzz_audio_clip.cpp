// Clip decoding of outside bytes (audio assets of downloaded bundles): whole and streamed.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto whole = eng::AudioClip::FromEncoded("f", bytes, eng::AudioClipLoadType::DecompressOnLoad);
  // Moving gives bytes away, so the whole-clip decode above has to come first.
  auto streamed = eng::AudioClip::FromEncoded("f", std::move(bytes), eng::AudioClipLoadType::Streaming);
  if (streamed) {
    auto dec = streamed->OpenDecoder();
    std::vector<std::int16_t> buf(std::size_t(1024 * streamed->channels()));
    // The cap of 64 reads bounds the work on long clips; a short one ends once Read returns 0 or
    // less.
    for (int i = 0; i < 64 && dec && dec->Read(buf) > 0; ++i) {
    }
    if (dec) {
      dec->Seek(streamed->samples() / 2);
      dec->Read(buf);
    }
  }
  return 0;
}
