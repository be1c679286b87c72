// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/tim_encoder.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

namespace {

constexpr uint16_t kTransparent = 0x0000;
constexpr int kMaxBlockSide = 65535;

// Indices into a CLUT and the CLUT's words.
struct Indexed {
  std::vector<uint32_t> indices;
  std::vector<uint16_t> clut;
};

// The words in order of first appearance, the transparent word first where there is one;
// nothing when there are more than `capacity`.
std::optional<Indexed> IndexExactly(const std::vector<uint16_t>& words, int capacity) {
  std::vector<int16_t> slot(65536, -1);
  Indexed out;
  if (std::find(words.begin(), words.end(), kTransparent) != words.end()) {
    slot[kTransparent] = 0;
    out.clut.push_back(kTransparent);
  }
  out.indices.reserve(words.size());
  for (uint16_t word : words) {
    if (slot[word] < 0) {
      if (out.clut.size() == size_t(capacity)) return std::nullopt;
      slot[word] = static_cast<int16_t>(out.clut.size());
      out.clut.push_back(word);
    }
    out.indices.push_back(static_cast<uint32_t>(slot[word]));
  }
  return out;
}

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// 5-bit channel values back on the 8-bit scale the same way the decoder expands them, so that
// the quantiser measures its error in the 15-bit space the TIM file holds.
std::vector<uint8_t> QuantiserInput(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> rgba(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) ColourToRgba(words[i], rgba.data() + 4 * i);
  return rgba;
}

// libimagequant's memory comes from operator new like the rest of the program's, so that
// running out of it is noticed the same way wherever it happens. The quantiser makes up for
// some failed allocations by working differently, which changes its palette: any failure
// counts as running out of memory, so that a result is always the one plenty of memory gives.
thread_local bool quantiserRanOut = false;
void* AllocateForQuantiser(size_t size) {
  void* block = ::operator new(size, std::nothrow);
  if (block == nullptr) quantiserRanOut = true;
  return block;
}
void FreeForQuantiser(void* block) { ::operator delete(block); }

// Throws std::bad_alloc when an allocation of the quantiser's failed.
void CheckQuantiserMemory() {
  if (quantiserRanOut) throw std::bad_alloc();
}

[[noreturn]] void QuantiserFailed(liq_error status) {
  throw Failure{kExitFailedCheck,
                "the quantiser failed (libimagequant error " + std::to_string(int(status)) + ")"};
}

// libimagequant's palette of at most `colours` entries and every pixel's index into it.
Indexed RunQuantiser(const std::vector<uint8_t>& rgba, int width, int height, int colours,
                     bool dither) {
  quantiserRanOut = false;
  LiqPtr<liq_attr> attr(liq_attr_create_with_allocator(AllocateForQuantiser, FreeForQuantiser));
  if (!attr) throw std::bad_alloc();
  liq_set_max_colors(attr.get(), colours);
  // 3 bits of each 8-bit channel are lost in a 15-bit word: the palette is chosen among the
  // colours that survive it.
  liq_set_min_posterization(attr.get(), 3);
  LiqPtr<liq_image> input(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!input) {
    // No image for want of memory, or one refused for its size.
    CheckQuantiserMemory();
    throw Failure{kExitFailedCheck, "the quantiser refuses an image of " + std::to_string(width) +
                                        "x" + std::to_string(height) + " pixels"};
  }
  liq_result* raw = nullptr;
  liq_error status = liq_image_quantize(input.get(), attr.get(), &raw);
  LiqPtr<liq_result> result(raw);
  CheckQuantiserMemory();
  if (status == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();
  if (status != LIQ_OK || !result) QuantiserFailed(status);
  liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
  std::vector<uint8_t> remapped(size_t(width) * size_t(height));
  status = liq_write_remapped_image(result.get(), input.get(), remapped.data(), remapped.size());
  CheckQuantiserMemory();
  if (status == LIQ_OUT_OF_MEMORY) throw std::bad_alloc();
  if (status != LIQ_OK) QuantiserFailed(status);
  const liq_palette* palette = liq_get_palette(result.get());
  Indexed out;
  out.indices.assign(remapped.begin(), remapped.end());
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    uint8_t entry[4] = {c.r, c.g, c.b, c.a};
    out.clut.push_back(ColourWord(entry, 128, false));
  }
  return out;
}

int ColourDistance(uint16_t a, uint16_t b) {
  int distance = 0;
  for (int shift = 0; shift < 15; shift += 5) {
    int d = int((a >> shift) & 31) - int((b >> shift) & 31);
    distance += d * d;
  }
  return distance;
}

// At most `capacity` entries, the transparent one at index 0 where any pixel is transparent;
// every transparent pixel takes it and no opaque pixel does.
Indexed Quantise(const std::vector<uint16_t>& words, int width, int height, int capacity,
                 bool dither, bool stp) {
  bool anyTransparent = std::find(words.begin(), words.end(), kTransparent) != words.end();
  std::vector<uint8_t> rgba = QuantiserInput(words);
  // Where the quantiser spends all its entries on opaque colours, it runs once more with one
  // fewer, leaving room for the transparent entry.
  for (int colours = capacity;; --colours) {
    Indexed raw = RunQuantiser(rgba, width, height, colours, dither);
    Indexed out;
    if (anyTransparent) out.clut.push_back(kTransparent);
    std::vector<uint32_t> entryOf(raw.clut.size());
    for (size_t i = 0; i < raw.clut.size(); ++i) {
      uint16_t word = raw.clut[i];
      if (word == kTransparent) {
        entryOf[i] = 0;  // only pixels that are transparent keep it, below
        continue;
      }
      // The quantiser works on colours; bit 15 is this format's own.
      if (stp) word |= 0x8000;
      entryOf[i] = static_cast<uint32_t>(out.clut.size());
      out.clut.push_back(word);
    }
    if (out.clut.size() > size_t(capacity)) continue;
    uint32_t firstOpaque = anyTransparent ? 1 : 0;
    out.indices.resize(words.size());
    for (size_t p = 0; p < words.size(); ++p) {
      uint32_t entry = entryOf[raw.indices[p]];
      if (words[p] == kTransparent) {
        entry = 0;
      } else if (out.clut[entry] == kTransparent && out.clut.size() > firstOpaque) {
        // An opaque pixel mapped to the transparent entry takes the nearest opaque one.
        entry = firstOpaque;
        for (uint32_t k = firstOpaque; k < out.clut.size(); ++k) {
          if (ColourDistance(out.clut[k], words[p]) < ColourDistance(out.clut[entry], words[p]))
            entry = k;
        }
      }
      out.indices[p] = entry;
    }
    return out;
  }
}

size_t CountDistinct(std::vector<uint32_t> values) {
  std::sort(values.begin(), values.end());
  return size_t(std::unique(values.begin(), values.end()) - values.begin());
}

// Repeats each row's last texel until the row fills its last word; returns the texels added.
int PadRows(PixelMode mode, std::vector<uint32_t>& texels, int& width, int height) {
  int perWord = TexelsPerWord(mode);
  int padded = (width + perWord - 1) / perWord * perWord;
  if (padded == width) return 0;
  std::vector<uint32_t> out(size_t(padded) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = texels.data() + size_t(y) * size_t(width);
    uint32_t* row = out.data() + size_t(y) * size_t(padded);
    std::copy(in, in + width, row);
    std::fill(row + width, row + padded, in[width - 1]);
  }
  texels = std::move(out);
  int added = padded - width;
  width = padded;
  return added;
}

// True when every index of an indexed image names one of its palette's entries.
bool IndicesInPalette(const RgbaImage& image) {
  return std::all_of(image.indices.begin(), image.indices.end(),
                     [&](uint8_t index) { return index < image.PaletteSize(); });
}

// An image's texels at the pixel mode chosen, and the CLUT the indices of a 4-bit or 8-bit
// mode point into.
struct Texels {
  PixelMode mode = PixelMode::k16Bit;
  std::vector<uint32_t> texels;
  std::vector<uint16_t> clut;
};

// 24-bit texels: the 8-bit channels as they are, alpha dropped.
Texels TrueColourTexels(const RgbaImage& image, TimEncoding& out) {
  Texels t;
  t.mode = PixelMode::k24Bit;
  t.texels.resize(image.PixelCount());
  for (size_t i = 0; i < t.texels.size(); ++i) {
    const uint8_t* p = image.rgba.data() + 4 * i;
    t.texels[i] = p[0] | p[1] << 8 | uint32_t{p[2]} << 16;
  }
  out.colours = int(CountDistinct(t.texels));
  return t;
}

// The palette of an indexed image as a CLUT of at most `capacity` entries, its own order and
// indices kept; nullopt for another image, or one whose palette does not fit or does not hold
// every index.
std::optional<Indexed> OwnPalette(const RgbaImage& image, const TimEncodeOptions& options,
                                  int capacity) {
  if (!image.Indexed() || image.PaletteSize() > capacity || !IndicesInPalette(image)) {
    return std::nullopt;
  }
  Indexed indexed;
  indexed.indices.assign(image.indices.begin(), image.indices.end());
  for (int k = 0; k < image.PaletteSize(); ++k) {
    indexed.clut.push_back(
        ColourWord(image.palette.data() + 4 * k, options.alphaThreshold, options.stp));
  }
  return indexed;
}

// Texels of colour words: indices into a CLUT where the depth allows one and the colours fit it
// (or, at an explicit 4 or 8 bits, once quantised), else the words themselves at 16 bits.
// Throws the quantiser's Failure when it refuses the image.
Texels ColourWordTexels(const RgbaImage& image, const TimEncodeOptions& options, TimEncoding& out) {
  std::vector<uint16_t> words(image.PixelCount());
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = ColourWord(image.rgba.data() + 4 * i, options.alphaThreshold, options.stp);
  }
  int capacity = options.depth == TimDepth::k4Bit ? 16 : 256;
  std::optional<Indexed> indexed;
  if (options.depth != TimDepth::k16Bit) {
    // The palette's own order and indices; its size, not the colours in use, sets the depth.
    indexed = OwnPalette(image, options, capacity);
    if (!indexed) indexed = IndexExactly(words, capacity);
    if (!indexed && options.depth != TimDepth::kAuto) {
      indexed = Quantise(words, image.width, image.height, capacity, options.dither, options.stp);
      out.quantised = true;
      out.sourceColours = int(CountDistinct({words.begin(), words.end()}));
    }
  }
  Texels t;
  if (!indexed) {
    t.texels.assign(words.begin(), words.end());
    out.colours = int(CountDistinct(t.texels));
    return t;
  }
  bool small = options.depth == TimDepth::k4Bit ||
               (options.depth == TimDepth::kAuto && indexed->clut.size() <= 16);
  t.mode = small ? PixelMode::k4Bit : PixelMode::k8Bit;
  t.texels = std::move(indexed->indices);
  t.clut = std::move(indexed->clut);
  out.colours = int(t.clut.size());
  return t;
}

// The TIM file of `texels`, `width` of them (rows padded) and `rowWords` words a row, placed
// where the options say.
TimFile TimOf(Texels texels, int width, int height, int rowWords, const TimEncodeOptions& options) {
  TimFile tim;
  tim.flags = static_cast<uint32_t>(texels.mode);
  tim.image = TimBlock{options.imageX, options.imageY, static_cast<uint16_t>(rowWords),
                       static_cast<uint16_t>(height),
                       PackTexels(texels.mode, texels.texels, width, height)};
  if (int entries = ClutEntries(texels.mode)) {
    texels.clut.resize(size_t(entries), kTransparent);
    tim.clut = TimBlock{options.clutX, options.clutY, static_cast<uint16_t>(entries), 1,
                        std::move(texels.clut)};
  }
  return tim;
}

}  // namespace

uint16_t ColourWord(const uint8_t* rgba, int alphaThreshold, bool stp) {
  if (rgba[3] < alphaThreshold) return kTransparent;
  uint16_t word =
      static_cast<uint16_t>((rgba[0] >> 3) | (rgba[1] >> 3) << 5 | (rgba[2] >> 3) << 10);
  if (word == 0 || stp) word |= 0x8000;
  return word;
}

TimEncoding EncodeTimImage(const RgbaImage& image, const TimEncodeOptions& options) {
  if (image.width <= 0 || image.height <= 0) throw Failure{kExitFailedCheck, "the image is empty"};
  TimEncoding out;
  Texels texels = options.depth == TimDepth::k24Bit ? TrueColourTexels(image, out)
                                                    : ColourWordTexels(image, options, out);
  int width = image.width;
  out.paddedTexels = PadRows(texels.mode, texels.texels, width, image.height);
  int rowWords = WordsForTexels(texels.mode, width);
  if (rowWords > kMaxBlockSide || image.height > kMaxBlockSide) {
    throw Failure{kExitFailedCheck,
                  "the image is too large for a TIM file (" + std::to_string(rowWords) + "x" +
                      std::to_string(image.height) + " words; a block holds at most 65535 a side)"};
  }
  out.tim = TimOf(std::move(texels), width, image.height, rowWords, options);
  return out;
}

}  // namespace tamrosk2::tmdtool
