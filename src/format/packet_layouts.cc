// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/packet_layouts.h"

namespace tamrosk2 {
namespace {

// Short names for the word items, so that each row of the table reads like its packet.
constexpr BodyWord Cm() { return {WordKind::kColourAndMode, 0, 0}; }
constexpr BodyWord C(uint8_t k) { return {WordKind::kColour, k, 0}; }
constexpr BodyWord UvClut() { return {WordKind::kUvClut, 0, 0}; }
constexpr BodyWord UvTpage() { return {WordKind::kUvTexturePage, 1, 0}; }
constexpr BodyWord UvZero(uint8_t k) { return {WordKind::kUvZero, k, 0}; }
constexpr BodyWord NrmVtx(uint8_t k) { return {WordKind::kNormalVertex, k, 0}; }
constexpr BodyWord Vtx(uint8_t a, uint8_t b) { return {WordKind::kVertexPair, a, b}; }
constexpr BodyWord VtxZero(uint8_t k) { return {WordKind::kVertexZero, k, 0}; }
constexpr BodyWord VtxTpage() { return {WordKind::kVertexTexturePage, 0, 0}; }
constexpr BodyWord WidthHeight() { return {WordKind::kSpriteSize, 0, 0}; }

constexpr ColourRow kOnly = ColourRow::kOnly;
constexpr ColourRow kC = ColourRow::kSingle;
constexpr ColourRow kG = ColourRow::kPerVertex;
constexpr FlagRule kLow = FlagRule::kLowBits;
constexpr FlagRule kLow4 = FlagRule::kLowBitsPlusFour;
constexpr FlagRule kOne = FlagRule::kOne;
constexpr FlagRule kSpr = FlagRule::kSprite;

// The trait columns by name.
enum Shading : uint8_t { kFlat, kGouraud };
enum Light : uint8_t { kLit, kUnlit };
enum Texture : uint8_t { kPlain, kTextured };
enum Colours : uint8_t { kMono, kGrad };  // one colour, or one a vertex

constexpr ModeTraits Polygon(PolygonKind kind, Shading shading, Light light, Texture texture,
                             Colours colours) {
  ModeTraits traits;
  traits.kind = kind;
  traits.gouraud = shading == kGouraud;
  traits.textured = texture == kTextured;
  traits.lit = light == kLit;
  traits.gradation = colours == kGrad;
  traits.mayBeDoubleSided = true;
  traits.vertices = kind == PolygonKind::kQuadrilateral ? 4 : 3;
  return traits;
}
constexpr ModeTraits Tri(Shading shading, Light light, Texture texture, Colours colours) {
  return Polygon(PolygonKind::kTriangle, shading, light, texture, colours);
}
constexpr ModeTraits Quad(Shading shading, Light light, Texture texture, Colours colours) {
  return Polygon(PolygonKind::kQuadrilateral, shading, light, texture, colours);
}
// A line of two colours is drawn shaded from one to the other.
constexpr ModeTraits Line(Colours colours) {
  ModeTraits traits;
  traits.kind = PolygonKind::kLine;
  traits.gouraud = traits.gradation = colours == kGrad;
  traits.vertices = 2;
  return traits;
}
constexpr ModeTraits Sprite(int side) {
  ModeTraits traits;
  traits.kind = PolygonKind::kSprite;
  traits.textured = true;
  traits.vertices = 1;
  traits.spriteSide = side;
  return traits;
}

// The rows the linker writes: mode, row, olen, ilen, flag byte, traits, and below them the
// body words. Two lines a row, so it stays unformatted.
// clang-format off
constexpr std::array<PacketLayout, 26> kLinkerLayouts = {{
    // Flat triangles.
    {32, kC,    4,  3, kLow,  Tri(kFlat, kLit, kPlain, kMono),
     {Cm(), NrmVtx(0), Vtx(1, 2)}},
    {32, kG,    6,  5, kLow4, Tri(kFlat, kLit, kPlain, kGrad),
     {Cm(), C(1), C(2), NrmVtx(0), Vtx(1, 2)}},
    {33, kOnly, 4,  3, kLow,  Tri(kFlat, kUnlit, kPlain, kMono),
     {Cm(), Vtx(0, 1), VtxZero(2)}},
    {36, kOnly, 7,  5, kLow,  Tri(kFlat, kLit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), NrmVtx(0), Vtx(1, 2)}},
    {37, kOnly, 7,  6, kLow,  Tri(kFlat, kUnlit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), C(0), Vtx(0, 1), VtxZero(2)}},
    // Flat quadrilaterals.
    {40, kC,    5,  4, kLow,  Quad(kFlat, kLit, kPlain, kMono),
     {Cm(), NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {40, kG,    8,  7, kLow4, Quad(kFlat, kLit, kPlain, kGrad),
     {Cm(), C(1), C(2), C(3), NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {41, kOnly, 5,  3, kLow,  Quad(kFlat, kUnlit, kPlain, kMono),
     {Cm(), Vtx(0, 1), Vtx(2, 3)}},
    {44, kOnly, 9,  7, kLow,  Quad(kFlat, kLit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), UvZero(3), NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {45, kOnly, 9,  7, kLow,  Quad(kFlat, kUnlit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), UvZero(3), C(0), Vtx(0, 1), Vtx(2, 3)}},
    // Gouraud triangles.
    {48, kC,    6,  4, kLow,  Tri(kGouraud, kLit, kPlain, kMono),
     {Cm(), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {48, kG,    6,  6, kLow4, Tri(kGouraud, kLit, kPlain, kGrad),
     {Cm(), C(1), C(2), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {49, kOnly, 6,  5, kLow,  Tri(kGouraud, kUnlit, kPlain, kGrad),
     {Cm(), C(1), C(2), Vtx(0, 1), VtxZero(2)}},
    {52, kOnly, 9,  6, kLow,  Tri(kGouraud, kLit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {53, kOnly, 9,  8, kLow,  Tri(kGouraud, kUnlit, kTextured, kGrad),
     {UvClut(), UvTpage(), UvZero(2), C(0), C(1), C(2), Vtx(0, 1), VtxZero(2)}},
    // Gouraud quadrilaterals.
    {56, kC,    8,  5, kLow,  Quad(kGouraud, kLit, kPlain, kMono),
     {Cm(), NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {56, kG,    8,  8, kLow4, Quad(kGouraud, kLit, kPlain, kGrad),
     {Cm(), C(1), C(2), C(3), NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {57, kOnly, 8,  6, kLow,  Quad(kGouraud, kUnlit, kPlain, kGrad),
     {Cm(), C(1), C(2), C(3), Vtx(0, 1), Vtx(2, 3)}},
    {60, kOnly, 12, 8, kLow,  Quad(kGouraud, kLit, kTextured, kMono),
     {UvClut(), UvTpage(), UvZero(2), UvZero(3), NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {61, kOnly, 12, 10, kLow, Quad(kGouraud, kUnlit, kTextured, kGrad),
     {UvClut(), UvTpage(), UvZero(2), UvZero(3), C(0), C(1), C(2), C(3), Vtx(0, 1), Vtx(2, 3)}},
    // Lines: one colour for material C, two for any other letter.
    {64, kOnly, 3,  2, kOne,  Line(kMono),
     {Cm(), Vtx(0, 1)}},
    {80, kOnly, 4,  3, kLow,  Line(kGrad),
     {Cm(), C(1), Vtx(0, 1)}},
    // Sprites: the position and the texture page, U and V (pair 0) and the CLUT; only the
    // free size carries its width and height.
    {100, kOnly, 5, 3, kSpr,  Sprite(0),
     {VtxTpage(), UvClut(), WidthHeight()}},
    {108, kOnly, 4, 2, kSpr,  Sprite(1),
     {VtxTpage(), UvClut()}},
    {116, kOnly, 4, 2, kSpr,  Sprite(8),
     {VtxTpage(), UvClut()}},
    {124, kOnly, 4, 2, kSpr,  Sprite(16),
     {VtxTpage(), UvClut()}},
}};
// clang-format on

// The linker's rows, then each of them again drawn semi-transparent: such a primitive has the
// layout of its opaque twin.
constexpr std::array<PacketLayout, 52> WithSemiTransparentTwins() {
  std::array<PacketLayout, 52> all{};
  for (size_t r = 0; r < kLinkerLayouts.size(); ++r) {
    PacketLayout& opaque = all[r];
    PacketLayout& twin = all[r + kLinkerLayouts.size()];
    opaque = twin = kLinkerLayouts[r];
    opaque.linker = true;
    twin.traits.semiTransparent = true;
    twin.mode = ModeCodeOf(twin.traits);
  }
  return all;
}
constexpr std::array<PacketLayout, 52> kLayouts = WithSemiTransparentTwins();

// How many colours, vertices, normals and texture ids a row's words hold.
struct WordCounts {
  int colours = 0, vertices = 0, normals = 0, textureIds = 0;
};
constexpr WordCounts CountWords(const PacketLayout& layout) {
  WordCounts counts;
  auto atLeast = [](int& count, int k) { count = count > k ? count : k; };
  for (size_t i = 0; i < layout.ilen; ++i) {
    const BodyWord& word = layout.words[i];
    switch (word.kind) {
      case WordKind::kColourAndMode:
      case WordKind::kColour:
        atLeast(counts.colours, word.a + 1);
        break;
      case WordKind::kUvClut:
      case WordKind::kUvTexturePage:
        ++counts.textureIds;
        break;
      case WordKind::kNormalVertex:
        atLeast(counts.normals, word.a + 1);
        atLeast(counts.vertices, word.a + 1);
        break;
      case WordKind::kVertexPair:
        atLeast(counts.vertices, word.a + 1);
        atLeast(counts.vertices, word.b + 1);
        break;
      case WordKind::kVertexTexturePage:
        ++counts.textureIds;
        atLeast(counts.vertices, word.a + 1);
        break;
      case WordKind::kVertexZero:
        atLeast(counts.vertices, word.a + 1);
        break;
      case WordKind::kUvZero:
      case WordKind::kSpriteSize:
      case WordKind::kNone:
        break;
    }
  }
  return counts;
}

// The trait columns agree with the row's mode code and with its words: normals exactly when
// lit, a page and a CLUT exactly when textured, more than one colour exactly with gradation.
constexpr bool TraitsMatchTheRow(const PacketLayout& layout) {
  const ModeTraits& traits = layout.traits;
  WordCounts counts = CountWords(layout);
  return layout.mode == ModeCodeOf(traits) && traits.lit == (counts.normals > 0) &&
         (counts.textureIds == (traits.textured ? 2 : 0)) &&
         traits.gradation == (counts.colours > 1) && traits.vertices == counts.vertices &&
         traits.semiTransparent == !layout.linker;
}

// Every row lists exactly ilen words and has the traits its words show, the rows of one mode
// code stand together with the C row first, and the G rows take the flag byte's bit 2.
constexpr bool RowsAreWellFormed() {
  for (size_t r = 0; r < kLayouts.size(); ++r) {
    const PacketLayout& layout = kLayouts[r];
    if (layout.ilen > kMaxBodyWords || !TraitsMatchTheRow(layout)) return false;
    for (size_t i = 0; i < kMaxBodyWords; ++i) {
      bool present = layout.words[i].kind != WordKind::kNone;
      if (present != (i < layout.ilen)) return false;
    }
    bool first = r % kLinkerLayouts.size() == 0;
    if (!first && kLayouts[r - 1].mode > layout.mode) return false;
    bool perVertex = layout.row == ColourRow::kPerVertex;
    if (perVertex != (layout.flagRule == FlagRule::kLowBitsPlusFour)) return false;
    if (perVertex && (first || kLayouts[r - 1].row != ColourRow::kSingle)) return false;
  }
  return true;
}
static_assert(RowsAreWellFormed());

// The first row of each mode code, kNoRow for codes without one: a look-up instead of a search
// of the 52 rows for every packet.
constexpr uint8_t kNoRow = 0xFF;
constexpr std::array<uint8_t, 256> FirstRows() {
  std::array<uint8_t, 256> first{};
  first.fill(kNoRow);
  for (size_t r = kLayouts.size(); r-- > 0;) first[kLayouts[r].mode] = static_cast<uint8_t>(r);
  return first;
}
constexpr std::array<uint8_t, 256> kFirstRow = FirstRows();

// The row of `mode` (its G row when `perVertexColours` and it has one), among the linker's
// rows only when `linkerOnly`.
const PacketLayout* FindRow(uint8_t mode, bool perVertexColours, bool linkerOnly) {
  uint8_t r = kFirstRow[mode];
  if (r == kNoRow || (linkerOnly && !kLayouts[r].linker)) return nullptr;
  // The G row follows the C row of its mode code.
  if (perVertexColours && kLayouts[r].row == ColourRow::kSingle) ++r;
  return &kLayouts[r];
}

}  // namespace

std::span<const PacketLayout> AllPacketLayouts() { return kLayouts; }

std::span<const PacketLayout> LinkerPacketLayouts() {
  return std::span<const PacketLayout>(kLayouts).first(kLinkerLayouts.size());
}

const PacketLayout* FindPacketLayout(uint8_t mode, bool perVertexColours) {
  return FindRow(mode, perVertexColours, true);
}

const PacketLayout* FindPacketLayoutForHeader(uint8_t flagByte, uint8_t mode) {
  return FindRow(mode, (flagByte & 4) != 0, false);
}

const PacketLayout& OpaqueTwin(const PacketLayout& layout) {
  ModeTraits opaque = layout.traits;
  opaque.semiTransparent = false;
  return *FindRow(ModeCodeOf(opaque), layout.row == ColourRow::kPerVertex, true);
}

bool HasColourRows(uint8_t mode) {
  const PacketLayout* layout = FindRow(mode, false, false);
  return layout != nullptr && layout->row != ColourRow::kOnly;
}

uint8_t FlagByte(FlagRule rule, int32_t flags) {
  uint32_t bits = static_cast<uint32_t>(flags);
  switch (rule) {
    case FlagRule::kLowBits:
      return static_cast<uint8_t>(bits & 3);
    case FlagRule::kLowBitsPlusFour:
      return static_cast<uint8_t>((bits & 3) + 4);
    case FlagRule::kOne:
      return 1;
    case FlagRule::kSprite:
      return static_cast<uint8_t>((bits & 2) + 1);
  }
  return 0;
}

int32_t FlagsForFlagByte(FlagRule rule, uint8_t flagByte) {
  switch (rule) {
    case FlagRule::kLowBits:
    case FlagRule::kLowBitsPlusFour:
      return flagByte & 3;
    case FlagRule::kOne:
      break;
    case FlagRule::kSprite:
      return flagByte & 2;
  }
  return 0;
}

}  // namespace tamrosk2
