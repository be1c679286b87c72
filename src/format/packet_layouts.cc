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

// The rows the linker writes: mode, row, olen, ilen, flag byte, body words. One row per line,
// so it stays unformatted.
// clang-format off
constexpr std::array<PacketLayout, 26> kLinkerLayouts = {{
    // Flat triangles.
    {32, kC,    4,  3, kLow,  {Cm(), NrmVtx(0), Vtx(1, 2)}},
    {32, kG,    6,  5, kLow4, {Cm(), C(1), C(2), NrmVtx(0), Vtx(1, 2)}},
    {33, kOnly, 4,  3, kLow,  {Cm(), Vtx(0, 1), VtxZero(2)}},
    {36, kOnly, 7,  5, kLow,  {UvClut(), UvTpage(), UvZero(2), NrmVtx(0), Vtx(1, 2)}},
    {37, kOnly, 7,  6, kLow,  {UvClut(), UvTpage(), UvZero(2), C(0), Vtx(0, 1), VtxZero(2)}},
    // Flat quadrilaterals.
    {40, kC,    5,  4, kLow,  {Cm(), NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {40, kG,    8,  7, kLow4, {Cm(), C(1), C(2), C(3), NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {41, kOnly, 5,  3, kLow,  {Cm(), Vtx(0, 1), Vtx(2, 3)}},
    {44, kOnly, 9,  7, kLow,  {UvClut(), UvTpage(), UvZero(2), UvZero(3),
                               NrmVtx(0), Vtx(1, 2), VtxZero(3)}},
    {45, kOnly, 9,  7, kLow,  {UvClut(), UvTpage(), UvZero(2), UvZero(3),
                               C(0), Vtx(0, 1), Vtx(2, 3)}},
    // Gouraud triangles.
    {48, kC,    6,  4, kLow,  {Cm(), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {48, kG,    6,  6, kLow4, {Cm(), C(1), C(2), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {49, kOnly, 6,  5, kLow,  {Cm(), C(1), C(2), Vtx(0, 1), VtxZero(2)}},
    {52, kOnly, 9,  6, kLow,  {UvClut(), UvTpage(), UvZero(2), NrmVtx(0), NrmVtx(1), NrmVtx(2)}},
    {53, kOnly, 9,  8, kLow,  {UvClut(), UvTpage(), UvZero(2), C(0), C(1), C(2),
                               Vtx(0, 1), VtxZero(2)}},
    // Gouraud quadrilaterals.
    {56, kC,    8,  5, kLow,  {Cm(), NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {56, kG,    8,  8, kLow4, {Cm(), C(1), C(2), C(3), NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {57, kOnly, 8,  6, kLow,  {Cm(), C(1), C(2), C(3), Vtx(0, 1), Vtx(2, 3)}},
    {60, kOnly, 12, 8, kLow,  {UvClut(), UvTpage(), UvZero(2), UvZero(3),
                               NrmVtx(0), NrmVtx(1), NrmVtx(2), NrmVtx(3)}},
    {61, kOnly, 12, 10, kLow, {UvClut(), UvTpage(), UvZero(2), UvZero(3),
                               C(0), C(1), C(2), C(3), Vtx(0, 1), Vtx(2, 3)}},
    // Lines: one colour for material C, two for any other letter.
    {64, kOnly, 3,  2, kOne,  {Cm(), Vtx(0, 1)}},
    {80, kOnly, 4,  3, kLow,  {Cm(), C(1), Vtx(0, 1)}},
    // Sprites: the position and the texture page, U and V (pair 0) and the CLUT; only the
    // free size carries its width and height.
    {100, kOnly, 5, 3, kSpr,  {VtxTpage(), UvClut(), WidthHeight()}},
    {108, kOnly, 4, 2, kSpr,  {VtxTpage(), UvClut()}},
    {116, kOnly, 4, 2, kSpr,  {VtxTpage(), UvClut()}},
    {124, kOnly, 4, 2, kSpr,  {VtxTpage(), UvClut()}},
}};
// clang-format on

constexpr uint8_t kSemiTransparent = 2;  // bit 1 of the mode code

// The linker's rows, then each of them again with bit 1 of its mode code set: a
// semi-transparent primitive has the layout of its opaque twin.
constexpr std::array<PacketLayout, 52> WithSemiTransparentTwins() {
  std::array<PacketLayout, 52> all{};
  for (size_t r = 0; r < kLinkerLayouts.size(); ++r) {
    all[r] = kLinkerLayouts[r];
    all[r].linker = true;
    all[r + kLinkerLayouts.size()] = kLinkerLayouts[r];
    all[r + kLinkerLayouts.size()].mode |= kSemiTransparent;
    all[r + kLinkerLayouts.size()].linker = false;
  }
  return all;
}
constexpr std::array<PacketLayout, 52> kLayouts = WithSemiTransparentTwins();

// Every row lists exactly ilen words, the rows of one mode code stand together, and no
// semi-transparent code is the code of a linker row.
constexpr bool RowsAreWellFormed() {
  for (size_t r = 0; r < kLayouts.size(); ++r) {
    const PacketLayout& layout = kLayouts[r];
    if (layout.ilen > kMaxBodyWords) return false;
    for (size_t i = 0; i < kMaxBodyWords; ++i) {
      bool present = layout.words[i].kind != WordKind::kNone;
      if (present != (i < layout.ilen)) return false;
    }
    if (r % kLinkerLayouts.size() > 0 && kLayouts[r - 1].mode > layout.mode) return false;
    if (layout.linker != ((layout.mode & kSemiTransparent) == 0)) return false;
  }
  return true;
}
static_assert(RowsAreWellFormed());

const PacketLayout* FindRow(std::span<const PacketLayout> rows, uint8_t mode,
                            bool perVertexColours) {
  ColourRow wanted = perVertexColours ? ColourRow::kPerVertex : ColourRow::kSingle;
  for (const PacketLayout& layout : rows) {
    if (layout.mode != mode) continue;
    if (layout.row == ColourRow::kOnly || layout.row == wanted) return &layout;
  }
  return nullptr;
}

}  // namespace

std::span<const PacketLayout> AllPacketLayouts() { return kLayouts; }

std::span<const PacketLayout> LinkerPacketLayouts() {
  return std::span<const PacketLayout>(kLayouts).first(kLinkerLayouts.size());
}

const PacketLayout* FindPacketLayout(uint8_t mode, bool perVertexColours) {
  return FindRow(LinkerPacketLayouts(), mode, perVertexColours);
}

const PacketLayout* FindPacketLayoutForHeader(uint8_t flagByte, uint8_t mode) {
  return FindRow(AllPacketLayouts(), mode, (flagByte & 4) != 0);
}

bool HasColourRows(uint8_t mode) {
  const PacketLayout* layout = FindRow(AllPacketLayouts(), mode, false);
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

bool UsesTexture(const PacketLayout& layout) {
  for (size_t i = 0; i < layout.ilen; ++i) {
    WordKind kind = layout.words[i].kind;
    if (kind == WordKind::kUvClut || kind == WordKind::kUvTexturePage ||
        kind == WordKind::kVertexTexturePage) {
      return true;
    }
  }
  return false;
}

size_t ColourValuePosition(const PacketLayout& layout, size_t k) {
  // Textured layouts keep the texture number and U0 V0 .. U3 V3 in values 0 to 8.
  return (UsesTexture(layout) ? 9 : 0) + 3 * k;
}

}  // namespace tamrosk2
