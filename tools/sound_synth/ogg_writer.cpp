/*
 * Encodes interleaved 16-bit samples into an Ogg Vorbis stream in memory, using libvorbis and
 * libogg. The three header packets go out first; then the samples pass in chunks through analysis
 * into blocks, packets and finally pages, whose bytes are appended to the result.
 */
#include "tools/sound_synth/ogg_writer.h"

#include <vorbis/vorbisenc.h>

namespace kv::synth {

std::vector<std::uint8_t> EncodeOggVorbis(std::span<const std::int16_t> samples, const OggSettings& s,
                                          std::string* error) {
  std::vector<std::uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Only vi exists at this point, so it is the only thing to clear before returning.
  if (vorbis_encode_init_vbr(&vi, s.channels, s.frequency, s.quality) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "the encoder refuses these settings";
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, s.serial);

  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing forces the headers out even if their page is not full, because Vorbis audio has to
  // begin on a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append(page);

  const std::size_t frames = samples.size() / std::size_t(s.channels);
  const std::size_t chunk = 1024;
  bool eos = false;
  bool ended = false;
  for (std::size_t at = 0; !eos;) {
    std::size_t n = std::min(chunk, frames - at);
    // Writing zero samples tells the encoder that the input has ended, which must happen once. The
    // loop then drains the last blocks, and ended stops it if no end page has turned up.
    if (n == 0) {
      if (ended) break;  // everything is out
      vorbis_analysis_wrote(&vd, 0);
      ended = true;
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      // Interleaved samples are split by channel: in stereo, frame 2 of channel 1 is sample 5.
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < s.channels; ++c)
          buf[c][i] = float(samples[(at + i) * std::size_t(s.channels) + std::size_t(c)]) / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        // Pages come out only when enough data has gathered or the stream ends, so a packet may
        // yield none.
        while (ogg_stream_pageout(&os, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The block goes before the analysis state it belongs to, and vi goes last because that state
  // refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace kv::synth
