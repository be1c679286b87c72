// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/jpeg_codec.h"

#include <turbojpeg.h>

#include <memory>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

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
      tjGetErrorCode(handle.get()) == TJERR_FATAL) {
    throw Failure{kExitFailedCheck, tjGetErrorStr2(handle.get())};
  }
  return image;
}

}  // namespace tamrosk2::tmdtool
