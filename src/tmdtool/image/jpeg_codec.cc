// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/jpeg_codec.h"

#include <turbojpeg.h>

#include <memory>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

// Recognises JPEG data by its first bytes and decodes it to RGBA in two steps, header and then
// pixels, with the caller's verdict on the size in between. Both steps share one TurboJPEG handle,
// which this deleter frees on every way out.
struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// A file with damaged data decodes all the same (libjpeg-turbo makes up what is missing and
// warns), but an error that ends the decoding after a warning is reported as a warning too
// (TurboJPEG 2.1): the rows it never reached keep the blank image's alpha of 0, where every
// decoded pixel has 255.
bool EveryPixelWritten(const RgbaImage& image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] == 0) return false;
  }
  return true;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

RgbaImage DecodeJpegRgba(std::span<const uint8_t> bytes, const JpegAccept& accept) {
  std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
  if (!handle) throw Failure{kExitFailedCheck, "the JPEG decoder cannot be started"};
  // TurboJPEG takes the size as an unsigned long and the data as writable, which it is not.
  unsigned char* data = const_cast<unsigned char*>(bytes.data());
  unsigned long size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colourspace) !=
      0) {
    throw Failure{kExitFailedCheck, tjGetErrorStr2(handle.get())};
  }
  if (width <= 0 || height <= 0) throw Failure{kExitFailedCheck, "the JPEG file holds no pixels"};
  if (std::string refusal = accept(width, height); !refusal.empty()) {
    throw Failure{kExitFailedCheck, std::move(refusal)};
  }
  RgbaImage image = RgbaImage::Blank(width, height);
  if (tjDecompress2(handle.get(), data, size, image.rgba.data(), width, width * 4, height,
                    TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
      (tjGetErrorCode(handle.get()) == TJERR_FATAL || !EveryPixelWritten(image))) {
    throw Failure{kExitFailedCheck, tjGetErrorStr2(handle.get())};
  }
  return image;
}

}  // namespace tamrosk2::tmdtool
