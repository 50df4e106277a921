#include "engine/image/image_codec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace eng {
namespace {

bool DimensionsAllowed(long long width, long long height, const ImageLimits& limits, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "image has no pixels";
    return false;
  }
  if (width > limits.maxWidth || height > limits.maxHeight) {
    error = "image is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than the allowed " +
            std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight);
    return false;
  }
  return true;
}

// ---- PNG ----------------------------------------------------------------------------------------

// 16-bit samples are reduced to 8 bits here with the gamma model libpng's 8-bit reading applies
// to 8-bit files: the file's gamma (its sRGB or gAMA chunk; a 16-bit file without either is linear,
// as libpng's reading takes it) is converted to the display's 2.2 power, unless the two are within
// libpng's threshold of each other, when the stored values pass unchanged. Alpha stays straight,
// so a fully transparent pixel keeps its colour, as it does in an 8-bit file.
constexpr png_fixed_point kDisplayGamma = 220000;   // 2.2, the sRGB approximation libpng uses
constexpr png_fixed_point kSrgbFileGamma = 45455;   // 1/2.2
constexpr png_fixed_point kLinearFileGamma = PNG_FP_1;
constexpr png_fixed_point kGammaThreshold = 5000;   // libpng's PNG_GAMMA_THRESHOLD_FIXED

struct Png16Read {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  std::vector<png_uint_16>* rgba = nullptr;  ///< width × height × 4 samples, host order
  png_uint_32 width = 0, height = 0;
  png_fixed_point fileGamma = kLinearFileGamma;
  char message[160] = {};
};

void Png16Error(png_structp png, png_const_charp message) {
  auto* read = static_cast<Png16Read*>(png_get_error_ptr(png));
  std::snprintf(read->message, sizeof read->message, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

void Png16Warning(png_structp, png_const_charp) {}

void Png16Source(png_structp png, png_bytep data, png_size_t n) {
  auto* read = static_cast<Png16Read*>(png_get_io_ptr(png));
  if (n > read->bytes.size() - read->offset) png_error(png, "unexpected end of the PNG data");
  std::memcpy(data, read->bytes.data() + read->offset, n);
  read->offset += n;
}

/// Reads the PNG's samples as they are stored, expanded to RGBA at 16 bits (no gamma applied),
/// and its file gamma. No C++ object lives in this frame: errors leave it by longjmp.
bool ReadRaw16(Png16Read& read) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, Png16Error, Png16Warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &read, Png16Source);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != read.width || png_get_image_height(png, info) != read.height ||
      png_get_bit_depth(png, info) != 16)
    png_error(png, "the PNG header changed between readings");
  int intent = 0;
  png_fixed_point gamma = 0;
  if (png_get_sRGB(png, info, &intent)) read.fileGamma = kSrgbFileGamma;
  else if (png_get_gAMA_fixed(png, info, &gamma) && gamma > 0) read.fileGamma = gamma;
  png_set_expand(png);  // tRNS becomes alpha
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_swap(png);  // host order (the file is big-endian)
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(read.width) * 8) png_error(png, "unexpected PNG row size");
  // Row by row for every interlace pass, into the caller's buffer (later passes fill in the rows).
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < read.height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(read.rgba->data() + std::size_t(y) * read.width * 4), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

/// The 8-bit reduction of 16-bit samples under a file gamma (see above).
class Reduce16 {
 public:
  explicit Reduce16(png_fixed_point fileGamma) {
    // In libpng's fixed-point steps, so that both depths meet the same threshold and exponent.
    const double product = std::floor(double(fileGamma) * kDisplayGamma / PNG_FP_1 + 0.5);
    convert_ = product < PNG_FP_1 - kGammaThreshold || product > PNG_FP_1 + kGammaThreshold;
    exponent_ = std::floor(1e15 / fileGamma / kDisplayGamma + 0.5) / PNG_FP_1;
  }
  std::uint8_t operator()(png_uint_16 v) const {
    if (!convert_) return static_cast<std::uint8_t>((unsigned(v) * 255u + 32767u) / 65535u);
    return static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 65535.0, exponent_)));
  }

 private:
  bool convert_ = false;
  double exponent_ = 1.0;
};

/// The 16-bit PNG as 8-bit RGBA; false with `error` set when it cannot be read.
bool DecodePng16(std::span<const std::uint8_t> bytes, DecodedImage& decoded, std::string& error) {
  std::vector<png_uint_16> rgba(decoded.pixels.size() * 4);
  Png16Read read;
  read.bytes = bytes;
  read.rgba = &rgba;
  read.width = static_cast<png_uint_32>(decoded.width);
  read.height = static_cast<png_uint_32>(decoded.height);
  if (!ReadRaw16(read)) {
    error = std::string("PNG: ") + (read.message[0] ? read.message : "cannot read the image");
    return false;
  }
  const Reduce16 colour(read.fileGamma);
  for (std::size_t i = 0; i < decoded.pixels.size(); ++i) {
    const png_uint_16* p = &rgba[i * 4];
    Color32& out = decoded.pixels[i];
    out.r = colour(p[0]);
    out.g = colour(p[1]);
    out.b = colour(p[2]);
    out.a = static_cast<std::uint8_t>((unsigned(p[3]) * 255u + 32767u) / 65535u);
  }
  return true;
}

// ---- JPEG ---------------------------------------------------------------------------------------

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct JpegProgress {
  jpeg_progress_mgr base;
  int maxScans;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // A truncated stream decodes to grey padding with only a warning; such an image is corrupt.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  if (d->input_scan_number > progress->maxScans) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof(err->message), "too many scans (more than %d)", progress->maxScans);
    std::longjmp(err->jump, 1);
  }
}

// Everything that setjmp/longjmp may skip over lives in this plain struct, outside the frame of
// the function that calls setjmp, so no destructor is jumped over.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  JpegProgress progress;
  bool created = false;
};

bool RunJpeg(JpegJob& job, std::span<const std::uint8_t> bytes, DecodedImage& image, const ImageLimits& limits,
             std::string& error) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  if (setjmp(job.err.jump)) {
    error = job.err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  job.created = true;
  cinfo.progress = &job.progress.base;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    error = "no JPEG image in the data";
    return false;
  }
  if (!DimensionsAllowed(cinfo.image_width, cinfo.image_height, limits, error)) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4) {
    error = "unexpected JPEG output layout";
    return false;
  }
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (!DimensionsAllowed(width, height, limits, error)) return false;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&image.pixels[static_cast<size_t>(cinfo.output_scanline) * width]);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      error = "JPEG data ended early";
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  if (cmyk) {
    // Inverted CMYK as written by the common image tools: channel = c * k / 255.
    for (Color32& p : image.pixels) {
      const unsigned k = p.a;
      p = Color32{static_cast<std::uint8_t>(p.r * k / 255), static_cast<std::uint8_t>(p.g * k / 255),
                 static_cast<std::uint8_t>(p.b * k / 255), 255};
    }
  }
  return true;
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
                 const ImageLimits& limits) {
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Png: return DecodePng(bytes, out, error, limits);
    case ImageFormat::Jpeg: return DecodeJpeg(bytes, out, error, limits);
    case ImageFormat::Unknown: break;
  }
  error = bytes.empty() ? "no image data" : "the data is neither PNG nor JPEG";
  return false;
}

bool DecodePng(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
               const ImageLimits& limits) {
  if (DetectImageFormat(bytes) != ImageFormat::Png) {
    error = "no PNG signature";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("PNG: ") + image.message;  // the simplified reader has freed itself
    return false;
  }
  if (!DimensionsAllowed(image.width, image.height, limits, error)) {
    png_image_free(&image);
    return false;
  }
  DecodedImage decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.pixels.assign(static_cast<size_t>(image.width) * image.height, Color32{});
  if ((image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
    // 16-bit samples: libpng's own reduction to 8 bits gives wrong pixels for interlaced images
    // (a known fault of Debian 12's libpng), so every 16-bit image is read at 16 bits as stored and
    // reduced here; an interlaced image and its plain twin then decode alike.
    png_image_free(&image);
    if (!DecodePng16(bytes, decoded, error)) return false;
    out = std::move(decoded);
    return true;
  }
  image.format = PNG_FORMAT_RGBA;
  const bool read = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) != 0;
  if (!read) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  out = std::move(decoded);
  return true;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
                const ImageLimits& limits) {
  if (DetectImageFormat(bytes) != ImageFormat::Jpeg) {
    error = "no JPEG signature";
    return false;
  }
  if (bytes.size() > std::numeric_limits<unsigned long>::max()) {
    error = "JPEG data too large";
    return false;
  }
  auto job = std::make_unique<JpegJob>();
  std::memset(&job->cinfo, 0, sizeof(job->cinfo));
  job->cinfo.err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = JpegErrorExit;
  job->err.base.emit_message = JpegEmitMessage;
  job->err.base.output_message = JpegOutputMessage;
  job->err.message[0] = '\0';
  std::memset(&job->progress, 0, sizeof(job->progress));
  job->progress.base.progress_monitor = JpegProgressMonitor;
  job->progress.maxScans = limits.maxJpegScans;
  DecodedImage decoded;
  std::string message;
  const bool ok = RunJpeg(*job, bytes, decoded, limits, message);
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  if (!ok) {
    error = "JPEG: " + message;
    return false;
  }
  out = std::move(decoded);
  return true;
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Color32> pixels, std::string& error) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "pixel count does not match the size";
    return {};
  }
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    return {};
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace eng
