// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/tmd_file.h"

#include <algorithm>

#include "format/little_endian.h"

namespace tamrosk2::tmdtool {

// Reads a TMD's header, object table, vectors and packets out of a byte span, with RangeFits() as
// the bounds check in front of the reads. The constructor settles once whether the offsets are
// addresses and which base to take off, and Object() applies that base while RawObject() does not.
// PacketWalk then steps through an object from the offset Object() gives, and DecodeRawPacket()
// turns each packet into fields. Packet bodies are views into the file's bytes, so those must
// outlive the packets too.
TmdFile::TmdFile(std::span<const uint8_t> bytes) : bytes_(bytes) {
  std::optional<TmdHeader> header = Header();
  if (!header || (header->flags & kOffsetsAreAddresses) == 0) return;
  addresses_.addresses = true;
  if (!TableFits()) return;
  // The lowest address of a section that has entries lies right behind the object table.
  uint64_t lowest = UINT64_MAX;
  // TableFits() has passed, so RawObject() has a value for every index here and can be
  // dereferenced.
  for (uint32_t i = 0; i < header->objectCount; ++i) {
    ObjectTableEntry e = *RawObject(i);
    if (e.vertexCount > 0) lowest = std::min<uint64_t>(lowest, e.vertexOffset);
    if (e.normalCount > 0) lowest = std::min<uint64_t>(lowest, e.normalOffset);
    if (e.primitiveCount > 0) lowest = std::min<uint64_t>(lowest, e.primitiveOffset);
  }
  uint64_t table = kObjectEntryBytes * uint64_t{header->objectCount};
  if (lowest == UINT64_MAX) lowest = table;  // nothing to place: any base will do
  // An address smaller than the table's size would make the base negative. The file then stays
  // unresolved and Object() returns the addresses untouched.
  if (lowest < table) return;
  // Two objects make a table of 56 bytes, so a lowest address of 0x80010038 gives the base
  // 0x80010000.
  uint64_t base = lowest - table;
  // Every section that has entries must then begin inside the file, and the vertex and normal
  // sections end inside it.
  for (uint32_t i = 0; i < header->objectCount; ++i) {
    ObjectTableEntry e = *RawObject(i);
    // Sections with entries start at or above the base, so the subtraction cannot wrap.
    auto fits = [&](uint32_t address, uint64_t count, uint64_t entryBytes) {
      return count == 0 || RangeFits(FileOffset(address) - base, count, entryBytes);
    };
    // Packets vary in length, so only the first header is checked here; PacketWalk finds out
    // whether the rest fit.
    if (!fits(e.vertexOffset, e.vertexCount, kVectorEntryBytes) ||
        !fits(e.normalOffset, e.normalCount, kVectorEntryBytes) ||
        !fits(e.primitiveOffset, e.primitiveCount == 0 ? 0 : 1, kPacketHeaderBytes)) {
      return;
    }
  }
  addresses_.resolved = true;
  addresses_.base = static_cast<uint32_t>(base);
}

std::optional<TmdHeader> TmdFile::Header() const {
  if (size() < kTmdHeaderBytes) return std::nullopt;
  return GetTmdHeader(bytes_.data());
}

bool TmdFile::TableFits() const {
  std::optional<TmdHeader> header = Header();
  return header && RangeFits(kTmdHeaderBytes, header->objectCount, kObjectEntryBytes);
}

// The first test keeps the subtraction from wrapping. An empty range exactly at the end of the
// file fits.
bool TmdFile::RangeFits(uint64_t fileOffset, uint64_t count, uint64_t entryBytes) const {
  // count and entryBytes stay below 2^32 and 2^6, so the product cannot overflow.
  return fileOffset <= size() && count * entryBytes <= size() - fileOffset;
}

std::optional<ObjectTableEntry> TmdFile::Object(uint32_t index) const {
  std::optional<ObjectTableEntry> entry = RawObject(index);
  if (!entry || !addresses_.resolved) return entry;
  // Sections without entries keep what they hold: no base need fit them.
  auto offset = [&](uint32_t& value, uint32_t count) {
    if (count > 0) value -= addresses_.base;
  };
  offset(entry->vertexOffset, entry->vertexCount);
  offset(entry->normalOffset, entry->normalCount);
  offset(entry->primitiveOffset, entry->primitiveCount);
  return entry;
}

std::optional<ObjectTableEntry> TmdFile::RawObject(uint32_t index) const {
  uint64_t at = EntryFileOffset(index);
  if (!RangeFits(at, 1, kObjectEntryBytes)) return std::nullopt;
  return GetObjectTableEntry(bytes_.data() + at);
}

std::optional<Vector3> TmdFile::VectorAt(uint32_t offset, uint32_t index) const {
  return VectorAtFileOffset(FileOffset(offset) + kVectorEntryBytes * uint64_t{index});
}

std::optional<Vector3> TmdFile::VectorAtFileOffset(uint64_t fileOffset) const {
  if (!RangeFits(fileOffset, 1, kVectorEntryBytes)) return std::nullopt;
  const uint8_t* p = bytes_.data() + fileOffset;
  Vector3 v;
  // The cast restores the sign: 0xF000 becomes -4096, which is -1.0 in a normal.
  v.x = static_cast<int16_t>(GetU16(p));
  v.y = static_cast<int16_t>(GetU16(p + 2));
  v.z = static_cast<int16_t>(GetU16(p + 4));
  v.pad = GetU16(p + 6);
  return v;
}

std::optional<RawPacket> TmdFile::PacketAt(uint64_t fileOffset) const {
  if (!RangeFits(fileOffset, 1, 4)) return std::nullopt;
  const uint8_t* p = bytes_.data() + fileOffset;
  RawPacket packet;
  packet.fileOffset = fileOffset;
  packet.olen = p[0];
  packet.ilen = p[1];
  packet.flag = p[2];
  packet.mode = p[3];
  // The header had to fit first, since ilen comes from it. An ilen of 5 asks for 20 more bytes.
  if (!RangeFits(fileOffset + 4, packet.ilen, 4)) return std::nullopt;
  packet.body = bytes_.subspan(fileOffset + 4, 4 * size_t{packet.ilen});
  return packet;
}

std::optional<RawPacket> PacketWalk::Next() {
  if (left_ == 0 || cutShort_) return std::nullopt;
  std::optional<RawPacket> packet = file_.PacketAt(next_);
  if (!packet) {
    // The position and counts stay on the packet that failed, so NextOffset() names it, and later
    // calls return at once.
    cutShort_ = true;
    return std::nullopt;
  }
  next_ += packet->Bytes();
  --left_;
  ++index_;
  return packet;
}

const PacketLayout* LayoutOf(const RawPacket& packet) {
  return FindPacketLayoutForHeader(packet.flag, packet.mode);
}

std::optional<DecodedPacket> DecodeRawPacket(const RawPacket& packet) {
  const PacketLayout* layout = LayoutOf(packet);
  // DecodePacket() relies on a body of exactly the layout's length, which this comparison ensures.
  if (layout == nullptr || layout->ilen != packet.ilen) return std::nullopt;
  return DecodePacket(*layout, packet.flag, packet.body);
}

}  // namespace tamrosk2::tmdtool
