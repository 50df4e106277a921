/*
 * Turns the bytes of a WAV or Ogg Vorbis file held in memory into a decoder that delivers
 * interleaved 16-bit frames. OpenClipDecoder picks the library by the leading bytes, libsndfile
 * for WAV and libvorbisfile for Ogg, checks the sound's shape against the clip limits and only
 * then fills in the info and returns the decoder. Both libraries read through callbacks on one
 * MemoryFile, which the decoder owns and which must outlive the library's handle. Failures give
 * null and an error text.
 */
#include "engine/audio/detail/decoders.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng::detail {
namespace {

/// The bytes and the read position that libsndfile's virtual I/O works on.
struct MemoryFile {
  // Shared and never changed, so several decoders can read the same bytes, each with its own
  // position.
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(f->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : size;
  // A target outside the data is moved to its nearest end, which keeps pos within 0..size;
  // ReadBytes relies on that.
  f->pos = std::clamp<sf_count_t>(base + offset, 0, size);
  return f->pos;
}

sf_count_t ReadBytes(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t left = sf_count_t(f->bytes->size()) - f->pos;
  // At the end of the data this is 0, which the libraries take as end of file.
  sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  if (n > 0) std::memcpy(ptr, f->bytes->data() + f->pos, std::size_t(n));
  f->pos += n;
  return n;
}

// Fills the table's write slot; files are opened for reading only.
sf_count_t WriteBytes(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Filled by position, so the order must stay length, seek, read, write, tell.
SF_VIRTUAL_IO kIo{Length, SeekTo, ReadBytes, WriteBytes, Tell};

bool LooksLikeWavOrOgg(const std::vector<std::uint8_t>& b) {
  // The size is tested before the bytes are compared. Bytes 4 to 7 hold the RIFF size and are
  // skipped.
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
    return true;
  return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}

class SndfileDecoder final : public AudioClipDecoder {
 public:
  SndfileDecoder(std::unique_ptr<MemoryFile> file, SNDFILE* sf, int channels, std::int64_t frames)
      : file_(std::move(file)), sf_(sf), channels_(channels), frames_(frames) {}
  // Closed in the destructor's body, before file_ is destroyed, because the handle still refers to
  // it.
  ~SndfileDecoder() override { sf_close(sf_); }

  std::int64_t Read(std::span<std::int16_t> out) override {
    // Counts frames, not samples: room for 16384 samples of a stereo clip is 8192 frames, or fewer
    // when less is left.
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


// Ogg Vorbis goes through libvorbisfile, which releases everything when it refuses a stream.
std::size_t OvRead(void* ptr, std::size_t size, std::size_t nmemb, void* user) {
  sf_count_t n = ReadBytes(ptr, sf_count_t(size * nmemb), user);
  // Like fread, reports whole items rather than bytes; a size of 0 would otherwise divide by zero.
  return size ? std::size_t(n) / size : 0;
}
int OvSeek(void* user, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(f->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : size;
  sf_count_t to = base + offset;
  // Like fseek, refuses a target outside the data and leaves the position as it was, where SeekTo
  // would clamp.
  if (to < 0 || to > size) return -1;
  f->pos = to;
  return 0;
}
long OvTell(void* user) { return long(static_cast<MemoryFile*>(user)->pos); }
// No close callback: the MemoryFile belongs to the decoder, not to vorbisfile.
const ov_callbacks kOv{OvRead, OvSeek, nullptr, OvTell};

class VorbisDecoder final : public AudioClipDecoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<MemoryFile> file) : file_(std::move(file)) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&vf_);
  }
  /// False when vorbisfile refuses the stream (it has then released what it allocated).
  bool Open() { return open_ = ov_open_callbacks(file_.get(), &vf_, nullptr, 0, kOv) == 0; }
  OggVorbis_File* vf() { return &vf_; }
  // Must be called after Open and before reading; until then frames_ is 0 and Read returns
  // nothing.
  void SetShape(int channels, std::int64_t frames) {
    channels_ = channels;
    frames_ = frames;
  }

  std::int64_t Read(std::span<std::int16_t> out) override {
    std::int64_t want = std::min<std::int64_t>(std::int64_t(out.size()) / channels_, frames_ - pos_);
    std::int64_t got = 0;
    // ov_read may return far less than asked for, so it is called until the request is filled or
    // the data ends.
    while (got < want) {
      int section = 0;
      // The length is in bytes; the constants ask for little-endian, 2-byte, signed samples.
      long bytes = ov_read(&vf_, reinterpret_cast<char*>(out.data() + got * channels_),
                           int((want - got) * channels_ * 2), 0, 2, 1, &section);
      if (bytes == OV_HOLE) continue;  // a gap in the data: go on after it
      if (bytes <= 0) break;
      vorbis_info* vi = ov_info(&vf_, section);
      if (!vi || vi->channels != channels_) break;  // a chained stream of another shape ends the clip
      // Bytes to frames: 4096 bytes of stereo are 1024 frames.
      got += bytes / (2 * channels_);
    }
    pos_ += got;
    return got;
  }

  void Seek(std::int64_t frame) override {
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    pos_ = ov_pcm_seek(&vf_, frame) == 0 ? frame : frames_;  // a failed seek reads as the end
  }

 private:
  std::unique_ptr<MemoryFile> file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int channels_ = 1;
  std::int64_t frames_ = 0;
  std::int64_t pos_ = 0;
};

// Returns the reason for refusing a sound, or an empty string when it is accepted.
std::string CheckLimits(int channels, long rate, std::int64_t frames) {
  if (channels < 1 || channels > 2) return "unsupported channel count " + std::to_string(channels);
  if (rate < AudioClip::kMinFrequency || rate > AudioClip::kMaxFrequency)
    return "unsupported sample rate " + std::to_string(rate);
  if (frames <= 0) return "no sound";
  // Compared as doubles, so a huge frame count cannot overflow.
  if (double(frames) > AudioClip::kMaxSeconds * double(rate)) return "sound too long";
  return {};
}

std::unique_ptr<AudioClipDecoder> OpenVorbis(std::unique_ptr<MemoryFile> file, SoundInfo& info, std::string& error) {
  auto dec = std::make_unique<VorbisDecoder>(std::move(file));
  if (!dec->Open()) {
    error = "cannot decode: not an Ogg Vorbis stream";
    return nullptr;
  }
  vorbis_info* vi = ov_info(dec->vf(), -1);
  // The total over all chained streams; vorbisfile's negative error value is caught by the frame
  // check as "no sound".
  std::int64_t frames = ov_pcm_total(dec->vf(), -1);
  error = vi ? CheckLimits(vi->channels, vi->rate, frames) : "cannot decode";
  if (!error.empty()) return nullptr;
  info = SoundInfo{vi->channels, int(vi->rate), frames};
  dec->SetShape(vi->channels, frames);
  return dec;
}

}  // namespace

std::unique_ptr<AudioClipDecoder> OpenClipDecoder(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                     SoundInfo& info, std::string& error) {
  if (!bytes || !LooksLikeWavOrOgg(*bytes)) {
    error = "not a WAV or Ogg file";
    return nullptr;
  }
  auto file = std::make_unique<MemoryFile>();
  file->bytes = std::move(bytes);
  // Four bytes are certain to be there, as LooksLikeWavOrOgg has checked the size.
  if (std::memcmp(file->bytes->data(), "OggS", 4) == 0) return OpenVorbis(std::move(file), info, error);
  // Zeroed because libsndfile expects an empty format when it opens a file for reading.
  SF_INFO sfi{};
  SNDFILE* sf = sf_open_virtual(&kIo, SFM_READ, &sfi, file.get());
  if (!sf) {
    // There is no handle after a failed open; null asks for the error of that last attempt.
    error = std::string("cannot decode: ") + sf_strerror(nullptr);
    return nullptr;
  }
  // Keeps the container type and drops the sample encoding; extensible WAV files have a type of
  // their own.
  int major = sfi.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) error = "not a WAV file";
  else error = CheckLimits(sfi.channels, sfi.samplerate, sfi.frames);
  if (!error.empty()) {
    // No decoder owns the handle yet, so it is closed by hand while the MemoryFile still exists.
    sf_close(sf);
    return nullptr;
  }
  // Floating-point WAV data is scaled into the 16-bit range instead of wrapping.
  sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  info = SoundInfo{sfi.channels, sfi.samplerate, sfi.frames};
  // Moving the pointer leaves the MemoryFile at the address libsndfile was given.
  return std::make_unique<SndfileDecoder>(std::move(file), sf, sfi.channels, sfi.frames);
}

}  // namespace eng::detail
