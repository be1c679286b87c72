// SPDX-License-Identifier: GPL-3.0-or-later
// A TMD file held in memory, read the way a loader reads it: the 12-byte header, the object
// table of 28-byte entries from file offset 12, and each object's packets, vertices and
// normals at offsets counted from the start of the object table. Every read is checked
// against the file's size, so a broken file yields "not there" instead of a read past the end.
//
// A file whose header flags have bit 0 set holds addresses in place of offsets: a loader has
// added the address of the object table to each of them. Such a file is read by taking that
// address back off, the one base that puts the lowest section right behind the object table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/packet_decoder.h"
#include "format/packet_layouts.h"
#include "format/tmd_format.h"
#include "tmdtool/util/geometry.h"

namespace tamrosk2::tmdtool {

inline constexpr uint32_t kOffsetsAreAddresses = 1;  // bit 0 of the header flags

// A vertex, or a normal in 12-bit fixed point (4096 stands for 1.0), with the pad that follows
// it in the file.
struct Vector3 : Vec3<int16_t> {
  uint16_t pad = 0;
  bool operator==(const Vector3&) const = default;
};

// One packet as it lies in the file: its header bytes and its ilen body words.
struct RawPacket {
  uint64_t fileOffset = 0;
  uint8_t olen = 0, ilen = 0, flag = 0, mode = 0;
  std::span<const uint8_t> body;  // 4 * ilen bytes

  // 4 + 4 * ilen. Never fails.
  uint64_t Bytes() const { return kPacketHeaderBytes + body.size(); }
};

// The layout that decodes `packet`: the row its mode code and flag byte select (bit 2 of the
// flag byte picks the G row), or nullptr for a mode code the format does not define.
const PacketLayout* LayoutOf(const RawPacket& packet);

// The packet decoded by its layout, or nullopt when its mode code has none or its ilen is not
// the layout's.
std::optional<DecodedPacket> DecodeRawPacket(const RawPacket& packet);

// File offset of an offset counted from the object table. Never fails (64-bit).
inline constexpr uint64_t FileOffset(uint32_t tableOffset) {
  return kTmdHeaderBytes + uint64_t{tableOffset};
}

// Where a file whose offsets are addresses has its object table.
struct AddressBase {
  bool addresses = false;  // flags bit 0 is set
  bool resolved = false;   // one base puts every section that has entries inside the file
  uint32_t base = 0;       // the object table's address, taken off every offset
};

class TmdFile {
 public:
  // A view of `bytes`, which must outlive it. Finds the base of a file whose offsets are
  // addresses (its whole object table is read once). Never fails.
  explicit TmdFile(std::span<const uint8_t> bytes);

  // The whole file and its size. Never fail.
  std::span<const uint8_t> bytes() const { return bytes_; }
  uint64_t size() const { return bytes_.size(); }

  // The header, or nullopt when the file is shorter than the header.
  std::optional<TmdHeader> Header() const;

  // True when the header is there and the whole object table lies inside the file.
  bool TableFits() const;

  // Whether the offsets are addresses, and their base. Never fails.
  const AddressBase& addresses() const { return addresses_; }

  // Entry `index` of the object table, or nullopt when it lies past the end of the file. In a
  // file whose offsets are addresses (resolved), the offsets of every section that has entries
  // are counted from the object table like those of any other file. Never fails.
  std::optional<ObjectTableEntry> Object(uint32_t index) const;

  // Entry `index` as the file holds it, addresses untouched. Never fails.
  std::optional<ObjectTableEntry> RawObject(uint32_t index) const;

  // File offset of object table entry `index`. Never fails.
  static uint64_t EntryFileOffset(uint32_t index) {
    return kTmdHeaderBytes + kObjectEntryBytes * uint64_t{index};
  }

  // True when `count` entries of `entryBytes` from file offset `fileOffset` lie inside the file.
  bool RangeFits(uint64_t fileOffset, uint64_t count, uint64_t entryBytes) const;

  // Entry `index` of the vector section at table offset `offset`, or nullopt when it lies
  // outside the file.
  std::optional<Vector3> VectorAt(uint32_t offset, uint32_t index) const;

  // The vector entry at file offset `fileOffset`, or nullopt when it lies outside the file.
  std::optional<Vector3> VectorAtFileOffset(uint64_t fileOffset) const;

  // The packet at file offset `fileOffset`, or nullopt when its header or its body runs past
  // the end of the file.
  std::optional<RawPacket> PacketAt(uint64_t fileOffset) const;

 private:
  std::span<const uint8_t> bytes_;
  AddressBase addresses_;
};

// Walks an object's packets from its primitive offset, stepping by each header's ilen as a
// loader does, whatever the mode code.
class PacketWalk {
 public:
  // Starts at the object's first packet; `file` must outlive the walk. Never fails.
  PacketWalk(const TmdFile& file, const ObjectTableEntry& object)
      : file_(file), next_(FileOffset(object.primitiveOffset)), left_(object.primitiveCount) {}

  // The next packet, or nullopt after the last one (Done()) or when the next one is cut short
  // by the end of the file (CutShort(), with its offset in NextOffset()).
  std::optional<RawPacket> Next();

  // Whether every packet the count names was read; whether the walk ended on a cut-short
  // packet; the file offset and the index (from 0) of the packet Next() reads next.
  bool Done() const { return left_ == 0; }
  bool CutShort() const { return cutShort_; }
  uint64_t NextOffset() const { return next_; }
  uint32_t NextIndex() const { return index_; }

 private:
  const TmdFile& file_;
  uint64_t next_;
  uint32_t left_;
  uint32_t index_ = 0;
  bool cutShort_ = false;
};

}  // namespace tamrosk2::tmdtool
