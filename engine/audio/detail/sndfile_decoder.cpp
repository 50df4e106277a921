/*
 * Decodes WAV and Ogg bytes held in memory into interleaved 16-bit samples with libsndfile.
 * OpenSndfileDecoder checks the bytes, opens them through callbacks that work on a MemoryFile, and
 * hands both to a SndfileDecoder. Reading and seeking there go through those callbacks, which
 * share the MemoryFile's position, so it must outlive the libsndfile handle.
 */
#include "engine/audio/detail/sndfile_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace eng::detail {
namespace {

/// The bytes and the read position that libsndfile's virtual I/O works on.
struct MemoryFile {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(f->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : size;
  // Clamping keeps `pos` within 0..size, which ReadBytes relies on for a `left` that isn't
  // negative: with 100 bytes, position 90 and a move of +20 end at 100.
  f->pos = std::clamp<sf_count_t>(base + offset, 0, size);
  return f->pos;
}

sf_count_t ReadBytes(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t left = sf_count_t(f->bytes->size()) - f->pos;
  sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  if (n > 0) std::memcpy(ptr, f->bytes->data() + f->pos, std::size_t(n));
  f->pos += n;
  return n;
}

sf_count_t WriteBytes(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// The entries are positional and must keep the order of SF_VIRTUAL_IO's fields: length, seek,
// read, write, tell.
SF_VIRTUAL_IO kIo{Length, SeekTo, ReadBytes, WriteBytes, Tell};

bool LooksLikeWavOrOgg(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
    return true;
  return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}

class SndfileDecoder final : public AudioClipDecoder {
 public:
  SndfileDecoder(std::unique_ptr<MemoryFile> file, SNDFILE* sf, int channels, std::int64_t frames)
      : file_(std::move(file)), sf_(sf), channels_(channels), frames_(frames) {}
  // The body runs before the members are destroyed, so libsndfile is closed while its MemoryFile
  // still exists.
  ~SndfileDecoder() override { sf_close(sf_); }

  std::int64_t Read(std::span<std::int16_t> out) override {
    // Counts whole frames: 1001 stereo samples of room give 500, cut to 100 when 900 of 1000
    // frames are already read.
    std::int64_t want = std::min<std::int64_t>(std::int64_t(out.size()) / channels_, frames_ - pos_);
    if (want <= 0) return 0;
    sf_count_t got = sf_readf_short(sf_, out.data(), want);
    if (got <= 0) return 0;
    pos_ += got;
    return got;
  }

  void Seek(std::int64_t frame) override {
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    sf_count_t at = sf_seek(sf_, frame, SEEK_SET);
    pos_ = at < 0 ? frames_ : at;  // a failed seek reads as the end
  }

 private:
  std::unique_ptr<MemoryFile> file_;
  SNDFILE* sf_;
  int channels_;
  std::int64_t frames_;
  std::int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<AudioClipDecoder> OpenSndfileDecoder(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                     SoundInfo& info, std::string& error) {
  if (!bytes || !LooksLikeWavOrOgg(*bytes)) {
    error = "not a WAV or Ogg file";
    return nullptr;
  }
  auto file = std::make_unique<MemoryFile>();
  file->bytes = std::move(bytes);
  SF_INFO sfi{};
  SNDFILE* sf = sf_open_virtual(&kIo, SFM_READ, &sfi, file.get());
  if (!sf) {
    // There is no handle to ask after a failed open, so null fetches the library's last open
    // error.
    error = std::string("cannot decode: ") + sf_strerror(nullptr);
    return nullptr;
  }
  int major = sfi.format & SF_FORMAT_TYPEMASK;
  bool ok = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_OGG;
  if (!ok) error = "not a WAV or Ogg file";
  else if (sfi.channels < 1 || sfi.channels > 2) error = "unsupported channel count " + std::to_string(sfi.channels);
  else if (sfi.samplerate < AudioClip::kMinFrequency || sfi.samplerate > AudioClip::kMaxFrequency)
    error = "unsupported sample rate " + std::to_string(sfi.samplerate);
  else if (sfi.frames <= 0) error = "no sound";
  else if (double(sfi.frames) > AudioClip::kMaxSeconds * sfi.samplerate) error = "sound too long";
  // The text is also the failure flag, so `error` must be empty on entry for a good file to open.
  if (!error.empty()) {
    // No decoder owns the handle yet, so it is closed here, before `file` goes.
    sf_close(sf);
    return nullptr;
  }
  // Floating-point WAV data is scaled into the 16-bit range instead of wrapping.
  sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  info = SoundInfo{sfi.channels, sfi.samplerate, sfi.frames};
  return std::make_unique<SndfileDecoder>(std::move(file), sf, sfi.channels, sfi.frames);
}

}  // namespace eng::detail
