// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/textures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

#include "tmdtool/image/jpeg_codec.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/tim/frame_packer.h"
#include "tmdtool/tim/tim_encoder.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Turns a model's source images into TIM files placed in the frame buffer. The first loop of
// ConvertTextures decodes each image, shrinks it if a side exceeds a texture page, and encodes it;
// the packer then places all of them together, and a second loop writes the places into the TIMs
// before they become bytes. The lists of source textures, TIMs, pack items and results share one
// index throughout. Trouble with an image or the packing leaves as a Failure that names the
// texture.
constexpr int kPageTexels = 256;
// Larger images are refused from their header: 16384 x 16384 RGBA already takes 1 GiB.
constexpr long long kMaxPixels = 1LL << 26;

std::string Quoted(const SourceTexture& texture) { return "texture \"" + texture.name + "\""; }

std::vector<uint8_t> FileBytes(platform::FileSystem& files, const SourceTexture& texture) {
  std::unique_ptr<platform::InputFile> file = files.OpenInput(texture.path);
  if (!file && !texture.besideModel.empty()) file = files.OpenInput(texture.besideModel);
  // The message names the texture and the path it gives, the name beside the model tried or not.
  if (!file) {
    throw Failure{kExitUsageOrIo, Quoted(texture) + ": " + texture.path + ": cannot be opened"};
  }
  return ReadRest(*file);
}

// Returns the reason for turning an image down, or an empty string when its size will do. The
// product is taken in long long, as two large int sides could overflow. 8192 x 8192 is exactly
// kMaxPixels and still passes.
std::string TooLarge(int width, int height) {
  if (static_cast<long long>(width) * height > kMaxPixels) {
    return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than a texture is made from";
  }
  return "";
}

// Throws Failure (status 1) for bytes that are no PNG or JPEG file that can be decoded.
RgbaImage DecodeImage(std::span<const uint8_t> bytes) {
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  // The size is tested first, since std::equal would read past the end of a shorter input.
  if (bytes.size() >= 4 && std::equal(kPng, kPng + 4, bytes.begin())) {
    return DecodePngRgba(
        bytes, [](const PngHeader& header) { return TooLarge(header.width, header.height); });
  }
  if (LooksLikeJpeg(bytes)) return DecodeJpegRgba(bytes, TooLarge);
  throw Failure{kExitFailedCheck, "not a PNG or JPEG file"};
}

RgbaImage Decode(platform::FileSystem& files, const SourceTexture& texture) {
  std::vector<uint8_t> read;
  std::span<const uint8_t> bytes = texture.bytes;
  // A path takes precedence over bytes held in the model. The file's bytes go to `read` first,
  // which lives until the function returns, because `bytes` only points at them. FileBytes stays
  // outside WithContext as its message already names the texture.
  if (!texture.path.empty()) bytes = read = FileBytes(files, texture);
  return WithContext(Quoted(texture) + ": ", "", [&] { return DecodeImage(bytes); });
}

// The image scaled down to `width` x `height`, each texel the average of the source texels
// it covers, weighted by how much of each it covers (a box filter).
RgbaImage BoxFilter(const RgbaImage& source, int width, int height) {
  RgbaImage out = RgbaImage::Blank(width, height);
  // Source texels per target texel in each direction. From 300 to 256 columns sx is 1.171875:
  // target column 0 takes source column 0 whole and 0.171875 of column 1.
  double sx = double(source.width) / width, sy = double(source.height) / height;
  // Sums for one target row, four channels to a texel; they are cleared for each row.
  std::vector<double> sum(size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    double y0 = y * sy, y1 = (y + 1) * sy;
    // The limit to the source height, like the one to its width below, matters where rounding puts
    // the upper edge just past the image and ceil adds a row that does not exist.
    for (int row = int(y0); row < std::min(source.height, int(std::ceil(y1))); ++row) {
      double wy = std::min(y1, row + 1.0) - std::max(y0, double(row));
      for (int x = 0; x < width; ++x) {
        double x0 = x * sx, x1 = (x + 1) * sx;
        for (int col = int(x0); col < std::min(source.width, int(std::ceil(x1))); ++col) {
          double w = wy * (std::min(x1, col + 1.0) - std::max(x0, double(col)));
          const uint8_t* p = source.At(col, row);
          for (int c = 0; c < 4; ++c) sum[size_t(x) * 4 + c] += w * p[c];
        }
      }
    }
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        // The weights of one texel add up to its area, sx * sy, so this division makes the sum an
        // average.
        double value = sum[size_t(x) * 4 + c] / (sx * sy);
        out.rgba[(size_t(y) * width + x) * 4 + c] =
            static_cast<uint8_t>(std::clamp(std::lround(value), long(0), long(255)));
      }
    }
  }
  return out;
}

}  // namespace

std::vector<TargetTexture> ConvertTextures(platform::FileSystem& files, const SourceModel& model,
                                           const ImportOptions& options, TextureReport& report,
                                           std::vector<std::string>& notes) {
  std::vector<TargetTexture> textures(model.textures.size());
  std::vector<TimFile> tims;
  std::vector<PackItem> items;
  for (size_t i = 0; i < model.textures.size(); ++i) {
    const SourceTexture& source = model.textures[i];
    RgbaImage image = Decode(files, source);
    if (image.width > kPageTexels || image.height > kPageTexels) {
      // One factor for both sides keeps the proportions, up to rounding. 1024 x 100 gets 0.25 and
      // becomes 256 x 25; 1024 x 1 would round to a height of 0, which the clamp raises to 1.
      double factor = double(kPageTexels) / std::max(image.width, image.height);
      int width = std::clamp(int(std::lround(image.width * factor)), 1, kPageTexels);
      int height = std::clamp(int(std::lround(image.height * factor)), 1, kPageTexels);
      notes.push_back("note: " + Quoted(source) + " is " + std::to_string(image.width) + " x " +
                      std::to_string(image.height) + " texels, scaled down to " +
                      std::to_string(width) + " x " + std::to_string(height) +
                      " to fit a texture page");
      image = BoxFilter(image, width, height);
    }
    TimEncoding encoding = WithContext(Quoted(source) + ": ", "",
                                       [&] { return EncodeTimImage(image, TimEncodeOptions()); });
    // This reference holds only until the next emplace_back, which may move the list; the second
    // loop fetches its own.
    TimFile& tim = tims.emplace_back(std::move(encoding.tim));
    // The image width is counted in frame-buffer words, not texels; 0 CLUT entries stand for an
    // image without a CLUT.
    items.push_back(
        {tim.image.width, tim.image.height, tim.Mode(), tim.clut ? int(tim.clut->width) : 0});
    textures[i].name = source.name;
    // The size after scaling, which can differ from that of the source image.
    textures[i].width = image.width;
    textures[i].height = image.height;
  }
  // Without textures the packer is not called and the report keeps the caller's values.
  if (tims.empty()) return textures;

  const FrameRect& region = options.vram;
  size_t failed = 0;
  std::optional<PackResult> packed = PackFrameBuffer(items, region, failed);
  if (!packed) {
    // On failure the packer leaves in `failed` the index of the item it found no room for, which
    // is also that of the source texture.
    const PackItem& item = items[failed];
    throw Failure{kExitFailedCheck,
                  Quoted(model.textures[failed]) + " (" + std::to_string(item.words) + " x " +
                      std::to_string(item.height) + " frame-buffer words" +
                      (item.clutEntries > 0
                           ? " and a CLUT of " + std::to_string(item.clutEntries) + " entries"
                           : std::string()) +
                      ") does not fit the frame-buffer region " + region.Text() +
                      " beside the larger textures; --vram X,Y,W,H gives another region"};
  }
  report.count = tims.size();
  report.clutRows = size_t(packed->clutRows);
  for (size_t i = 0; i < tims.size(); ++i) {
    TimFile& tim = tims[i];
    const PackPlace& place = packed->places[i];
    tim.image.x = static_cast<uint16_t>(place.x);
    tim.image.y = static_cast<uint16_t>(place.y);
    if (tim.clut) {
      tim.clut->x = static_cast<uint16_t>(place.clutX);
      tim.clut->y = static_cast<uint16_t>(place.clutY);
    }
    // Added to the value the caller passed in, whereas the other two fields are overwritten. CLUT
    // words are not included.
    report.areaWords += size_t(tim.image.width) * tim.image.height;
    // Encoded only now because the TIM bytes contain the positions set just above.
    textures[i].tim = EncodeTim(tim);
  }
  return textures;
}

}  // namespace tamrosk2::tmdtool::import
