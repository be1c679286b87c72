// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/packet_builder.h"

#include <memory>

#include "format/little_endian.h"
#include "format/packet_encoder.h"
#include "linker/convert/polygon_material.h"
#include "linker/run/fault.h"
#include "platform/buffered_read.h"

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

// The linker's message for a refusal of polygon line `polygon` for its index at `position`,
// or of MAT line `m` naming polygon line `polygon`.
[[noreturn]] void FailRefusal(PacketRefusal refusal, int32_t m, int32_t polygon, int32_t position) {
  switch (refusal) {
    case PacketRefusal::kVertexIndex:
      Fail(Msg::kVertexIndexInvalid, {polygon, position});
    case PacketRefusal::kNormalIndex:
      Fail(Msg::kNormalIndexInvalid, {polygon, position});
    case PacketRefusal::kPolygonNumber:
      Fail(Msg::kPolygonNumberInvalid, {m, polygon});
    case PacketRefusal::kPolygonKind:
      Fail(Msg::kFlagUnsupported, {polygon});
    case PacketRefusal::kTextureNumber:
      Fail(Msg::kTextureNumberInvalid, {m});
    case PacketRefusal::kUnsupported:
    case PacketRefusal::kNone:  // not a refusal: never passed
      break;
  }
  Fail(Msg::kPrimitiveUnsupported, {m, polygon});
}

// Every polygon line, checked, in its 36-byte stored form, record n at byte 36 * n.
void SpoolPolygons(platform::LockedScratchFile& file, InputFile& ply, const ModelCounts& counts) {
  std::unique_ptr<OutputFile> spool = file.CreateWriter();
  if (spool == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});
  for (int32_t i = 0; i < counts.polygonCount; ++i) {
    PolygonRecord record = ReadPolygonLine(ply);
    IndexCheck check = CheckPolygonIndices(record, counts.vertexCount, counts.normalCount);
    if (check.refusal != PacketRefusal::kNone) FailRefusal(check.refusal, 0, i, check.position);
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
      ReadBuffered(spool, bytes, sizeof bytes) != sizeof bytes) {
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
      context.files.TakeScratch(kPolygonScratchName);
  if (file == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});
  SpoolPolygons(*file, ply, counts);
  std::unique_ptr<InputFile> spool = file->OpenReader();
  if (spool == nullptr) Fail(Msg::kScratchCannotCreate, {kPolygonScratchName});

  OutputFile& primitives = *context.scratch[kPrimScratch];
  // Unsigned, so that a total beyond 2^31 bytes wraps instead of overflowing.
  uint32_t total = 0;
  for (int32_t m = 0; m < counts.materialCount; ++m) {
    MaterialRecord material = ReadMaterialLine(mat);
    int32_t number = material.polygonNumber;
    PacketRefusal refusal = CheckPolygonNumber(number, counts.polygonCount);
    if (refusal != PacketRefusal::kNone) FailRefusal(refusal, m, number, 0);
    PolygonRecord polygon = FetchPolygon(*spool, number);
    uint8_t packet[kMaxPacketBytes];
    size_t length = 0;
    refusal = MakePacket(polygon, material, textures, packet, length);
    if (refusal != PacketRefusal::kNone) FailRefusal(refusal, m, number, 0);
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
