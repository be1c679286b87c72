// SPDX-License-Identifier: GPL-3.0-or-later
// The texture benchmark's helper (bench/textures runs it):
//   tamrosk2_make_textures photo IN.jpg OUT.png W H      the middle W x H of the photograph,
//                                                        scaled down by the JPEG decoder
//   tamrosk2_make_textures gradient linear|radial OUT.png W H
//   tamrosk2_make_textures psnr ORIGINAL.png RESULT.png  PSNR of RESULT against ORIGINAL in
//                                                        RGB, both reduced to 5 bits a channel
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tmdtool/image/png_codec.h"
#include "tmdtool/util/failure.h"

namespace {

using tamrosk2::tmdtool::RgbaImage;

// A file that cannot be opened comes back as an empty vector, so it is the decoder given the bytes
// that reports the failure.
std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Encoding finishes before the file is opened, so an image that cannot be encoded leaves an
// existing file at the path as it was.
bool WritePng(const RgbaImage& image, const char* path) {
  std::vector<uint8_t> png;
  try {
    png = tamrosk2::tmdtool::EncodePngRgba(image);
  } catch (const tamrosk2::tmdtool::Failure& failure) {
    std::fprintf(stderr, "cannot encode %s: %s\n", path, failure.sentence.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // The flush pushes out what the stream still buffers, so a failed open or a full disk shows in
  // the result; the destructor would drop that error silently.
  return bool(out.flush());
}

// The reason is printed here, so a caller that gets nullopt only has to return its exit status.
std::optional<RgbaImage> ReadPng(const char* path) {
  std::vector<uint8_t> bytes = ReadAll(path);
  try {
    return tamrosk2::tmdtool::DecodePngRgba(
        bytes, [](const tamrosk2::tmdtool::PngHeader&) { return std::string(); });
  } catch (const tamrosk2::tmdtool::Failure& failure) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, failure.sentence.c_str());
    return std::nullopt;
  }
}

int Photo(const char* in, const char* out, int width, int height) {
  std::vector<uint8_t> jpeg = ReadAll(in);
  tjhandle handle = tjInitDecompress();
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &w, &h, &subsampling, &colourspace)) {
    std::fprintf(stderr, "%s: %s\n", in, tjGetErrorStr2(handle));
    return 1;
  }
  // The smallest of the decoder's scales that still covers W x H.
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  // The search starts from the full size, which therefore stays when no factor gives a smaller
  // cover.
  int sw = w, sh = h;
  for (int i = 0; i < count; ++i) {
    int fw = TJSCALED(w, factors[i]), fh = TJSCALED(h, factors[i]);
    // Both sides must cover the target and the area must shrink. For a 4000x3000 photograph and a
    // 1024x768 target, 3/8 gives 1500x1125 and fits, while 1/4 gives 1000x750 and is too narrow.
    if (fw >= width && fh >= height && fw * fh < sw * sh) {
      sw = fw;
      sh = fh;
    }
  }
  if (sw < width || sh < height) {
    std::fprintf(stderr, "%s: %dx%d is smaller than %dx%d\n", in, w, h, width, height);
    return 1;
  }
  std::vector<uint8_t> rgba(size_t(sw) * size_t(sh) * 4);
  // The pitch of 0 means rows packed without padding, sw * 4 bytes each, which the row offsets
  // below rely on.
  if (tjDecompress2(handle, jpeg.data(), jpeg.size(), rgba.data(), sw, 0, sh, TJPF_RGBA, 0)) {
    std::fprintf(stderr, "%s: %s\n", in, tjGetErrorStr2(handle));
    return 1;
  }
  tjDestroy(handle);
  RgbaImage image;
  image.width = width;
  image.height = height;
  // An odd surplus leaves its extra pixel at the right or bottom: 1125 rows cut to 768 drop 178
  // above and 179 below.
  int x0 = (sw - width) / 2, y0 = (sh - height) / 2;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + (size_t(y0 + y) * size_t(sw) + size_t(x0)) * 4;
    image.rgba.insert(image.rgba.end(), row, row + size_t(width) * 4);
  }
  return WritePng(image, out) ? 0 : 1;
}

// Every kind other than "linear" draws the radial pattern.
int Gradient(const std::string& kind, const char* out, int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double u = double(x) / (width - 1), v = double(y) / (height - 1);
      double r, g, b;
      if (kind == "linear") {
        r = u;
        g = v;
        b = 1 - u * v;
      } else {
        // Dividing by the distance from centre to corner makes d run from 0 to 1, which keeps all
        // three channels within 0 to 1 and so within a byte once scaled.
        double d = std::hypot(u - 0.5, v - 0.5) / std::sqrt(0.5);
        r = 1 - d;
        g = 0.5 + 0.5 * std::cos(6 * d);
        b = d;
      }
      for (double c : {r, g, b}) image.rgba.push_back(uint8_t(std::lround(255 * c)));
      image.rgba.push_back(255);
    }
  }
  return WritePng(image, out) ? 0 : 1;
}

int Psnr(const char* original, const char* result) {
  std::optional<RgbaImage> a = ReadPng(original), b = ReadPng(result);
  if (!a || !b) return 1;
  if (a->width > b->width || a->height != b->height) {
    std::fprintf(stderr, "%s and %s differ in size\n", original, result);
    return 1;
  }
  double squared = 0;
  for (int y = 0; y < a->height; ++y) {
    for (int x = 0; x < a->width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Differences inside one 5-bit step vanish: 200 and 207 both become 25, while 208 becomes
        // 26.
        double d = double(a->At(x, y)[c] >> 3) - double(b->At(x, y)[c] >> 3);
        squared += d * d;
      }
    }
  }
  double mse = squared / (3.0 * double(a->PixelCount()));
  // 31 is the largest 5-bit value, so an mse of 1 prints 29.83. Equal images have an mse of 0,
  // which would divide by zero, and print 99.99 instead.
  std::printf("%.2f\n", mse == 0 ? 99.99 : 10 * std::log10(31.0 * 31.0 / mse));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  // The exact argument count is tested before any operand is read, so each argv index used here
  // exists.
  if (command == "photo" && argc == 6)
    return Photo(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  if (command == "gradient" && argc == 6) {
    return Gradient(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  }
  if (command == "psnr" && argc == 4) return Psnr(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: tamrosk2_make_textures photo IN.jpg OUT.png W H\n"
               "       tamrosk2_make_textures gradient linear|radial OUT.png W H\n"
               "       tamrosk2_make_textures psnr ORIGINAL.png RESULT.png\n");
  // Status 2 marks a wrong command line, apart from the 1 that a failed command returns.
  return 2;
}
