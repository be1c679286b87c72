// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/packet_builder.h"

#include <memory>

#include "common/fault.h"
#include "common/little_endian.h"
#include "common/packet_layouts.h"
#include "common/tmd_format.h"
#include "convert/polygon_material.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;
using platform::OutputFile;

void StorePolygon(const PolygonRecord& record, uint8_t* bytes) {
  PutU32(bytes, static_cast<uint32_t>(record.flag));
  for (size_t j = 0; j < 4; ++j) {
    PutU32(bytes + 4 + 4 * j, static_cast<uint32_t>(record.vertexIndex[j]));
    PutU32(bytes + 20 + 4 * j, static_cast<uint32_t>(record.normalIndex[j]));
  }
}

PolygonRecord LoadPolygon(const uint8_t* bytes) {
  PolygonRecord record;
  record.flag = static_cast<int32_t>(GetU32(bytes));
  for (size_t j = 0; j < 4; ++j) {
    record.vertexIndex[j] = static_cast<int32_t>(GetU32(bytes + 4 + 4 * j));
    record.normalIndex[j] = static_cast<int32_t>(GetU32(bytes + 20 + 4 * j));
  }
  return record;
}

bool OutOfRange(int32_t index, int32_t count) { return index < 0 || index >= count; }

// Refuses indices outside the vertex and normal lists, negative ones included. A sprite
// carries its width and height in place of vertex indices 1 and 2, so only its position is
// checked; every other kind has all four positions checked, used or not. Without normals
// there is nothing to check the normal indices against.
void CheckIndices(const PolygonRecord& record, int32_t polygon, const ModelCounts& counts) {
  int32_t vertexPositions = PolygonKindOfFlag(record.flag) == PolygonKind::kSprite ? 1 : 4;
  for (int32_t j = 0; j < vertexPositions; ++j) {
    if (OutOfRange(record.vertexIndex[j], counts.vertexCount)) {
      Fail(Msg::kVertexIndexInvalid, {polygon, j});
    }
  }
  if (counts.normalCount == 0) return;
  for (int32_t k = 0; k < 4; ++k) {
    if (OutOfRange(record.normalIndex[k], counts.normalCount)) {
      Fail(Msg::kNormalIndexInvalid, {polygon, k});
    }
  }
}

// 1 for 1 x 1, 2 for 8 x 8, 3 for 16 x 16, 0 (free size) for anything else.
uint32_t SpriteSizeCode(const PolygonRecord& record) {
  int32_t width = record.vertexIndex[1];
  int32_t height = record.vertexIndex[2];
  if (width != height) return 0;
  if (width == 1) return 1;
  if (width == 8) return 2;
  if (width == 16) return 3;
  return 0;
}

// The mode code of a polygon of a known kind drawn by a material line. Bit 2 of flags lands
// in bit 1 of the code, which no layout has.
uint8_t ModeCode(PolygonKind kind, const PolygonRecord& record, const MaterialRecord& material) {
  uint32_t flags = static_cast<uint32_t>(material.flags);
  uint32_t unsupported = (flags >> 2) & 1;
  char letter = material.materialType;
  switch (kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral: {
      uint32_t textured = letter == 'D' || letter == 'H' || letter == 'T';
      uint32_t quadrilateral = kind == PolygonKind::kQuadrilateral;
      return static_cast<uint8_t>(32 + 16 * (material.shading & 1u) + 8 * quadrilateral +
                                  4 * textured + 2 * unsupported + (flags & 1));
    }
    case PolygonKind::kLine:
      return static_cast<uint8_t>(64 + 16 * (letter != 'C' ? 1u : 0u) + 2 * unsupported);
    default:
      return static_cast<uint8_t>(100 + 8 * SpriteSizeCode(record) + 2 * unsupported);
  }
}

uint32_t Low8(int32_t value) { return static_cast<uint32_t>(value) & 0xFF; }
uint32_t Low16(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }

uint32_t Halves(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

uint32_t BodyWordValue(const PacketLayout& layout, const BodyWord& word,
                       const PolygonRecord& polygon, const MaterialRecord& material,
                       TextureEntry texture) {
  const auto& values = material.values;
  auto colour = [&](size_t k) {
    size_t red = ColourValuePosition(layout, k);
    return Low8(values[red]) | (Low8(values[red + 1]) << 8) | (Low8(values[red + 2]) << 16);
  };
  // Coordinates count from the image's corner; the packet wants them within the page.
  // Unsigned sums, so that no value of the MAT line overflows; the low 8 bits are kept.
  auto uv = [&](size_t k) {
    size_t u = UvValuePosition(k);
    uint32_t pageU = (static_cast<uint32_t>(values[u]) + texture.uOffset) & 0xFF;
    uint32_t pageV = (static_cast<uint32_t>(values[u + 1]) + texture.vOffset) & 0xFF;
    return pageU | (pageV << 8);
  };
  switch (word.kind) {
    case WordKind::kColourAndMode:
      return colour(word.a) | (static_cast<uint32_t>(layout.mode) << 24);
    case WordKind::kColour:
      return colour(word.a);
    case WordKind::kUvClut:
      return Halves(uv(word.a), texture.clut);
    case WordKind::kUvTexturePage:
      return Halves(uv(word.a), texture.texturePage);
    case WordKind::kUvZero:
      return uv(word.a);
    case WordKind::kNormalVertex:
      return Halves(Low16(polygon.normalIndex[word.a]), Low16(polygon.vertexIndex[word.a]));
    case WordKind::kVertexPair:
      return Halves(Low16(polygon.vertexIndex[word.a]), Low16(polygon.vertexIndex[word.b]));
    case WordKind::kVertexZero:
      return Low16(polygon.vertexIndex[word.a]);
    case WordKind::kVertexTexturePage:
      return Halves(Low16(polygon.vertexIndex[word.a]), texture.texturePage);
    case WordKind::kSpriteSize:
      return Halves(Low16(polygon.vertexIndex[1]), Low16(polygon.vertexIndex[2]));
    case WordKind::kNone:
      break;
  }
  return 0;
}

// Writes the packet into `bytes` (room for kMaxPacketBytes) and returns its length.
size_t EncodePacket(const PacketLayout& layout, const PolygonRecord& polygon,
                    const MaterialRecord& material, TextureEntry texture, uint8_t* bytes) {
  bytes[0] = layout.olen;
  bytes[1] = layout.ilen;
  bytes[2] = FlagByte(layout.flagRule, material.flags);
  bytes[3] = layout.mode;
  for (size_t i = 0; i < layout.ilen; ++i) {
    PutU32(bytes + kPacketHeaderBytes + 4 * i,
           BodyWordValue(layout, layout.words[i], polygon, material, texture));
  }
  return PacketBytes(layout);
}

// Every polygon line, checked, in its 36-byte stored form, record n at byte 36 * n.
void SpoolPolygons(platform::LockedScratchFile& file, InputFile& ply, const ModelCounts& counts) {
  std::unique_ptr<OutputFile> spool = file.CreateWriter();
  if (spool == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});
  for (int32_t i = 0; i < counts.polygonCount; ++i) {
    PolygonRecord record = ReadPolygonLine(ply);
    CheckIndices(record, i, counts);
    uint8_t bytes[kPolygonRecordBytes];
    StorePolygon(record, bytes);
    spool->Write(bytes, sizeof bytes);
  }
  // A lost write would hand wrong polygons to the packets read back below.
  if (!spool->Close()) Fail(Msg::kWriteFailed, {kPolygonScratchName});
}

PolygonRecord FetchPolygon(InputFile& spool, int32_t polygonNumber) {
  // 36 times a polygon number beyond 59 million does not fit 32 bits.
  int64_t offset = static_cast<int64_t>(kPolygonRecordBytes) * polygonNumber;
  uint8_t bytes[kPolygonRecordBytes];
  if (!spool.Seek(offset, platform::SeekFrom::kStart) ||
      spool.Read(bytes, sizeof bytes) != sizeof bytes) {
    // The record was written a moment ago; a file that cannot give it back is no use.
    Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});
  }
  return LoadPolygon(bytes);
}

}  // namespace

int32_t BuildPrimitivePackets(RunContext& context, platform::InputFile& mat,
                              platform::InputFile& ply, const ModelCounts& counts,
                              std::span<const TextureEntry> textures) {
  // Runs that read models of one directory share its "~ply.tmp": each holds it from before it
  // is emptied until after it is deleted, and a run that comes meanwhile waits. Holding it, a
  // run waits for no other lock, so no two runs can wait for each other. After a fault the
  // file stays behind and the lock goes as the run ends.
  std::unique_ptr<platform::LockedScratchFile> file =
      platform::LockedScratchFile::Take(kPolygonScratchName);
  if (file == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});
  SpoolPolygons(*file, ply, counts);
  std::unique_ptr<InputFile> spool = file->OpenReader();
  if (spool == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});

  OutputFile& primitives = *context.scratch[kPrimScratch];
  // Unsigned, so that a total beyond 2^31 bytes wraps instead of overflowing.
  uint32_t total = 0;
  for (int32_t m = 0; m < counts.materialCount; ++m) {
    MaterialRecord material = ReadMaterialLine(mat);
    if (OutOfRange(material.polygonNumber, counts.polygonCount)) {
      Fail(Msg::kPolygonNumberInvalid, {m, material.polygonNumber});
    }
    PolygonRecord polygon = FetchPolygon(*spool, material.polygonNumber);
    PolygonKind kind = PolygonKindOfFlag(polygon.flag);
    if (kind == PolygonKind::kUnknown) Fail(Msg::kFlagUnsupported, {material.polygonNumber});
    uint8_t mode = ModeCode(kind, polygon, material);
    const PacketLayout* layout = FindPacketLayout(mode, material.materialType == 'G');
    if (layout == nullptr) Fail(Msg::kPrimitiveUnsupported, {m, material.polygonNumber});

    TextureEntry texture = TextureEntry::NoEntry();
    if (UsesTexture(*layout)) {
      int32_t number = material.values[0];
      if (number < 0 || static_cast<size_t>(number) >= textures.size()) {
        Fail(Msg::kTextureNumberInvalid, {m});
      }
      texture = textures[static_cast<size_t>(number)];
    }

    uint8_t packet[kMaxPacketBytes];
    size_t length = EncodePacket(*layout, polygon, material, texture, packet);
    primitives.Write(packet, length);
    total += static_cast<uint32_t>(length);
    context.console.Progress(m + 1, counts.materialCount);
  }

  spool.reset();
  // A spool file left behind does no harm to the run; the next RSD file empties it anew.
  file->Delete();
  return static_cast<int32_t>(total);
}

}  // namespace tamrosk2
