// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/inspect/checker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "tmdtool/tim/tim_file.h"
#include "tmdtool/tmd/packet_names.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {
namespace {

// Examines the bytes of a TMD file and collects errors and warnings instead of ending at the
// first. Run goes from the header to the object table, then through one object after another, its
// vectors before its packets, and last compares the byte ranges found. Ranges that could be read
// gather in intervals_, which CheckLayout searches for overlaps and unowned bytes, so it must
// follow the last object. walked_ holds packet ranges alone, to stop an object whose packets run
// into an earlier one's. The functions at the end count findings and turn them into text.
enum class SectionKind : uint8_t { kPrimitives, kVertices, kNormals };

const char* SectionName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kPrimitives:
      return "packets";
    case SectionKind::kVertices:
      return "vertex section";
    case SectionKind::kNormals:
      return "normal section";
  }
  return "";
}

struct Interval {
  uint64_t start = 0, end = 0;  // file offsets, end exclusive
  SectionKind kind = SectionKind::kPrimitives;
  uint32_t object = 0;
};

// snprintf returns the length the whole text would have had, so a text of 300 characters gives 300
// while the buffer holds 255; the minimum cuts the result there. Strings must be passed as
// c_str(), since the values go through C varargs.
std::string Printf(const char* format, auto... values) {
  char buffer[256];
  int length = std::snprintf(buffer, sizeof buffer, format, values...);
  if (length < 0) return {};
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

// Names the last byte itself, not the one after it: 40 and 48 give "file offsets 40 to 47". The
// range must not be empty, or end - 1 would lie before its start.
std::string Span(uint64_t start, uint64_t end) {
  return Printf("file offsets %llu to %llu", static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(end - 1));
}

// Serves one Run: the report is moved out at its end, and the interval lists are not cleared.
class Checker {
 public:
  explicit Checker(std::span<const uint8_t> bytes) : file_(bytes) {}

  CheckReport Run() {
    // The steps build on each other. A missing header, a table that does not fit or unresolved
    // addresses end the check, as nothing behind them could be located; a wrong identifier is only
    // noted and the reading goes on.
    std::optional<TmdHeader> header = file_.Header();
    if (!header) {
      Add(Severity::kError, {}, {}, 0,
          Printf("the file is %llu bytes long, shorter than the 12-byte header",
                 static_cast<unsigned long long>(file_.size())));
      return std::move(report_);
    }
    if (header->identifier != kTmdIdentifier) {
      Add(Severity::kError, {}, {}, 0,
          Printf("the identifier is 0x%x, not 0x41", header->identifier));
    }
    if (!file_.TableFits()) {
      Add(Severity::kError, {}, {}, 8,
          Printf("the object table of %u objects (28 bytes each from file offset 12) runs past "
                 "the end of the file (%llu bytes)",
                 header->objectCount, static_cast<unsigned long long>(file_.size())));
      return std::move(report_);
    }
    const AddressBase& addresses = file_.addresses();
    if (addresses.addresses && !addresses.resolved) {
      Add(Severity::kError, {}, {}, 4, std::string(kUnresolvedAddresses));
      return std::move(report_);
    }
    if (addresses.addresses) {
      Add(Severity::kWarning, {}, {}, 4,
          Printf("flags bit 0 is set: the offsets are addresses, read here as offsets from the "
                 "object table at address 0x%08x; a loader takes them as they stand, so the "
                 "file works only loaded there",
                 addresses.base));
    }
    // Must be set before the objects are checked, since CheckSection compares section starts with
    // it. Two objects give 12 + 2 * 28 = 68, the first file offset a section may have.
    tableEnd_ = kTmdHeaderBytes + kObjectEntryBytes * uint64_t{header->objectCount};
    report_.objects = header->objectCount;
    // The entry is dereferenced untested because TableFits has already shown that the whole table
    // lies in the file.
    for (uint32_t i = 0; i < header->objectCount; ++i) CheckObject(i, *file_.Object(i));
    CheckLayout();
    return std::move(report_);
  }

 private:
  void Add(Severity severity, std::optional<uint32_t> object, std::optional<uint32_t> packet,
           std::optional<uint64_t> fileOffset, std::string text) {
    report_.findings.push_back(Finding{severity, object, packet, fileOffset, std::move(text)});
  }

  // The checks every section shares; true when the section may be read.
  bool CheckSection(uint32_t object, SectionKind kind, uint32_t offset, uint64_t bytes) {
    uint64_t entry = TmdFile::EntryFileOffset(object);
    uint64_t start = FileOffset(offset);
    const char* name = SectionName(kind);
    // The tests return at the first that fails, so a section gets at most one finding here. Each
    // finding points at the object's table entry, where the offset stands, not at the section.
    if (offset % 4 != 0) {
      Add(Severity::kError, object, {}, entry,
          Printf("the %s offset %u is not a multiple of 4", name, offset));
      return false;
    }
    if (start < tableEnd_) {
      Add(Severity::kError, object, {}, entry,
          Printf("the %s at offset %u (file offset %llu) begins inside the header or the "
                 "object table, which end at file offset %llu",
                 name, offset, static_cast<unsigned long long>(start),
                 static_cast<unsigned long long>(tableEnd_)));
      return false;
    }
    // Packets are left out because their length is not known before they are walked; WalkPackets
    // finds where they run past the end.
    if (kind != SectionKind::kPrimitives && !file_.RangeFits(start, bytes, 1)) {
      Add(Severity::kError, object, {}, entry,
          Printf("the %s (%llu bytes from file offset %llu) runs past the end of the file "
                 "(%llu bytes)",
                 name, static_cast<unsigned long long>(bytes),
                 static_cast<unsigned long long>(start),
                 static_cast<unsigned long long>(file_.size())));
      return false;
    }
    return true;
  }

  // A vertex or normal section of `count` entries: checked, and kept for the overlap checks
  // when it may be read.
  void CheckVectorSection(uint32_t index, SectionKind kind, uint32_t offset, uint32_t count) {
    uint64_t bytes = kVectorEntryBytes * count;
    // An empty section is skipped whatever its offset says, and so never reaches intervals_, whose
    // ranges must not be empty.
    if (count == 0 || !CheckSection(index, kind, offset, bytes)) return;
    uint64_t start = FileOffset(offset);
    intervals_.push_back({start, start + bytes, kind, index});
  }

  void CheckObject(uint32_t index, const ObjectTableEntry& object) {
    CheckVectorSection(index, SectionKind::kVertices, object.vertexOffset, object.vertexCount);
    CheckVectorSection(index, SectionKind::kNormals, object.normalOffset, object.normalCount);
    // The 0 is a placeholder for the length, which CheckSection does not use for packets.
    if (object.primitiveCount > 0 &&
        CheckSection(index, SectionKind::kPrimitives, object.primitiveOffset, 0)) {
      WalkPackets(index, object);
    }
  }

  void WalkPackets(uint32_t index, const ObjectTableEntry& object) {
    uint64_t start = FileOffset(object.primitiveOffset);
    uint64_t at = start;
    // The count comes from the file and may be far too large; the walk then ends at the first
    // packet that does not fit or that belongs to an earlier object. Packets with a bad mode or
    // length field do not end it: they are reported and stepped over by the size their header
    // gives.
    for (uint32_t k = 0; k < object.primitiveCount; ++k) {
      std::optional<RawPacket> packet = file_.PacketAt(at);
      if (!packet) {
        // Tells the two reasons for a missing packet apart. Byte 1 of the header, the number of
        // body words, may be read for the message only if the four header bytes are in the file.
        bool headerFits = file_.RangeFits(at, 1, 4);
        Add(Severity::kError, index, k, at,
            headerFits ? Printf("the packet's %u body words run past the end of the file "
                                "(%llu bytes)",
                                unsigned{file_.bytes()[at + 1]},
                                static_cast<unsigned long long>(file_.size()))
                       : Printf("the packet header runs past the end of the file (%llu bytes)",
                                static_cast<unsigned long long>(file_.size())));
        break;
      }
      // Ending the walk here means that no packet is checked for two objects, however many table
      // entries point at the same packets, and it keeps the ranges in walked_ apart from each
      // other.
      if (const Interval* other = WalkedOverlap(at, at + packet->Bytes())) {
        Add(Severity::kError, index, k, at,
            Printf("the packet lies inside the packets of object %u (%s)", other->object,
                   Span(other->start, other->end).c_str()));
        break;
      }
      CheckPacket(index, k, object, *packet);
      ++report_.packets;
      at += packet->Bytes();
    }
    // Nothing is stored when the first packet already failed. An empty range would break Span, and
    // its key in walked_ would keep out a later object starting at the same offset, as emplace
    // does not replace. After a broken walk the range covers just the packets passed.
    if (at > start) {
      Interval walked{start, at, SectionKind::kPrimitives, index};
      walked_.emplace(start, walked);
      intervals_.push_back(walked);
    }
  }

  // The packets of an earlier object that [start, end) reaches into, or nullptr.
  const Interval* WalkedOverlap(uint64_t start, uint64_t end) const {
    auto next = walked_.lower_bound(end);  // the first interval starting at or after `end`
    if (next == walked_.begin()) return nullptr;
    // The ranges in walked_ do not overlap, so the last one starting before `end` also reaches
    // furthest and is the only one to test. With 100 to 140 and 200 to 260 stored (ends
    // exclusive), a packet from 130 to 150 meets the first; one from 140 to 160 meets none.
    const Interval& before = std::prev(next)->second;
    return before.end > start ? &before : nullptr;
  }

  void CheckPacket(uint32_t index, uint32_t k, const ObjectTableEntry& object,
                   const RawPacket& packet) {
    // Both helpers carry the object, packet and file offset, so that CheckIndices and CheckTexture
    // need only supply the text.
    auto error = [&](std::string text) {
      Add(Severity::kError, index, k, packet.fileOffset, std::move(text));
    };
    auto warning = [&](std::string text) {
      Add(Severity::kWarning, index, k, packet.fileOffset, std::move(text));
    };
    const PacketLayout* layout = LayoutOf(packet);
    // Without a layout there is nothing to compare the lengths or fields with, so this is the
    // packet's only finding.
    if (layout == nullptr) {
      error(
          Printf("unknown mode 0x%02x (flag byte 0x%02x): no packet layout has this mode "
                 "code; stepped over by its ilen %u",
                 packet.mode, packet.flag, packet.ilen));
      return;
    }
    std::string what =
        Printf("mode 0x%02x (%s)", packet.mode, DescribeModeText(packet.mode).c_str());
    // A wrong olen does not end the check, because the body is decoded without it; a wrong ilen
    // below does.
    if (packet.olen != layout->olen) {
      error(Printf("olen is %u, but %s has olen %u", packet.olen, what.c_str(), layout->olen));
    }
    // Bit 2 picks the row of a lit untextured polygon; anywhere else it, or a bit above it,
    // matches no packet kind of a loader that looks packets up by mode code and flag byte.
    if ((packet.flag & 0xF8) != 0 || ((packet.flag & 4) != 0 && !HasColourRows(packet.mode))) {
      warning(
          Printf("flag byte 0x%02x: %s has no kind with bit%s set; a loader that looks "
                 "packets up by their flag byte finds none",
                 packet.flag, what.c_str(),
                 (packet.flag & 0xF8) != 0 ? "s 3 to 7" : " 2 (a colour per vertex)"));
    }
    if (packet.ilen != layout->ilen) {
      // Decoding would take the fields from a body of the wrong length, so the indices and texture
      // of this packet go unchecked.
      error(Printf("ilen is %u, but %s has %u body words; its fields are not checked", packet.ilen,
                   what.c_str(), layout->ilen));
      return;
    }
    DecodedPacket decoded = DecodePacket(*layout, packet.flag, packet.body);
    // A negative echo is passed over: there is then no mode byte to compare.
    if (decoded.modeEcho >= 0 && decoded.modeEcho != packet.mode) {
      error(Printf("byte 3 of the first colour word is 0x%02x, not the mode code 0x%02x",
                   unsigned(decoded.modeEcho), packet.mode));
    }
    CheckIndices("vertex", decoded.vertices, decoded.vertexCount, object.vertexCount, error);
    CheckIndices("normal", decoded.normals, decoded.normalCount, object.normalCount, error);
    if (decoded.hasTexture) CheckTexture(decoded, warning);
  }

  // An error for each of the first `count` of a packet's `indices` of `what` ("vertex" or
  // "normal") that is not below the object's count `limit` of them.
  static void CheckIndices(const char* what, const std::array<uint16_t, 4>& indices, int count,
                           uint32_t limit, const auto& error) {
    for (int j = 0; j < count; ++j) {
      // Each bad index gets its own error. With a count of 8, index 7 is the last allowed and 8 is
      // reported; with a count of 0 no index passes.
      if (indices[j] >= limit) {
        error(Printf("%s index %u (%s %d of the packet) is not below the object's %s count %u",
                     what, unsigned{indices[j]}, what, j, what, limit));
      }
    }
  }

  // Findings here are warnings only. The checks go from the page to the CLUT and end early where
  // the pixel mode leaves nothing more to test.
  void CheckTexture(const DecodedPacket& decoded, const auto& warning) {
    TexturePage page = DecodeTexturePage(decoded.texturePage);
    if (page.pixelMode == 3) {
      warning(Printf("texture page 0x%04x has pixel mode 3, which no texture uses", page.id));
      return;
    }
    // The page's width is taken in frame-buffer columns, which depend on its pixel depth. A 16-bit
    // page at X 832 reaches 832 + 256 = 1088 and is reported; ending exactly at 1024 is allowed.
    if (page.x + page.Columns() > kFrameBufferWidth) {
      warning(
          Printf("texture page 0x%04x at X %d, Y %d (%d-bit) reaches X %d, past the "
                 "1024 x 512 frame buffer",
                 page.id, page.x, page.y, page.BitsPerPixel(), page.x + page.Columns()));
    }
    if (page.pixelMode == 2) return;  // direct colour: the CLUT is not used
    ClutPosition clut = DecodeClut(decoded.clut);
    // A 4-bit texture has a CLUT of 16 entries, an 8-bit one of 256. At X 1008 the 16 entries end
    // at 1024 and fit, while 256 would reach 1264.
    int entries = page.pixelMode == 0 ? 16 : 256;
    if (clut.y >= kFrameBufferHeight) {
      warning(Printf("CLUT 0x%04x at X %d, Y %d lies outside the 1024 x 512 frame buffer", clut.id,
                     clut.x, clut.y));
    } else if (clut.x + entries > kFrameBufferWidth) {
      warning(
          Printf("CLUT 0x%04x at X %d, Y %d: its %d entries reach X %d, past the "
                 "1024 x 512 frame buffer",
                 clut.id, clut.x, clut.y, entries, clut.x + entries));
    }
  }

  // Sections that overlap, and bytes that belong to no object.
  void CheckLayout() {
    // Sorting by start lets one pass find overlaps and gaps. End and kind break ties so that
    // identical sections of one kind become neighbours, which the comparison with unique.back()
    // below relies on.
    std::sort(intervals_.begin(), intervals_.end(), [](const Interval& a, const Interval& b) {
      if (a.start != b.start) return a.start < b.start;
      if (a.end != b.end) return a.end < b.end;
      return a.kind < b.kind;
    });
    // Objects made from one model share its vertex and normal sections exactly.
    std::vector<Interval> unique;
    for (const Interval& interval : intervals_) {
      if (!unique.empty() && interval.kind != SectionKind::kPrimitives &&
          unique.back().kind == interval.kind && unique.back().start == interval.start &&
          unique.back().end == interval.end) {
        continue;
      }
      unique.push_back(interval);
    }
    // Comparing with the preceding interval would not do: after 100 to 200 and 110 to 120, one
    // from 150 to 160 is clear of its neighbour but lies inside the first. The pointer stays valid
    // because `unique` no longer changes.
    const Interval* reach = nullptr;  // the interval that reaches furthest so far
    uint64_t lastPacketEnd = tableEnd_;
    std::vector<std::pair<uint64_t, uint64_t>> gaps;
    uint64_t covered = tableEnd_;
    for (const Interval& interval : unique) {
      // Packets against packets are excepted, as WalkPackets reports those. An interval gets at
      // most one overlap finding, against the furthest-reaching one before it.
      if (reach != nullptr && interval.start < reach->end &&
          !(interval.kind == SectionKind::kPrimitives && reach->kind == SectionKind::kPrimitives)) {
        Add(Severity::kError, interval.object, {}, interval.start,
            Printf("the %s (%s) %s the %s of object %u (%s)", SectionName(interval.kind),
                   Span(interval.start, interval.end).c_str(),
                   interval.kind == SectionKind::kPrimitives ? "overlap" : "overlaps",
                   SectionName(reach->kind), reach->object,
                   Span(reach->start, reach->end).c_str()));
      }
      if (reach == nullptr || interval.end > reach->end) reach = &interval;
      // With 68 bytes covered and the next interval starting at 80, the gap is 68 to 80. Sections
      // that CheckSection turned down and packets after a broken walk are not in the list, so
      // their bytes can appear here as a further finding.
      if (interval.start > covered) gaps.emplace_back(covered, interval.start);
      covered = std::max(covered, interval.end);
      if (interval.kind == SectionKind::kPrimitives) {
        lastPacketEnd = std::max(lastPacketEnd, interval.end);
      }
    }
    if (file_.size() > covered) gaps.emplace_back(covered, file_.size());
    // Judged only after the loop over the intervals, because lastPacketEnd is not final until all
    // of them have been seen. Without any packets it remains the end of the table, and any gap may
    // then count as vectors.
    for (auto [start, end] : gaps) {
      uint64_t bytes = end - start;
      // A model without groups keeps its vertices and normals in a grouped file: whole
      // 8-byte entries behind the packets, each with its pad (bytes 6 and 7) zero.
      if (start >= lastPacketEnd && LooksLikeVectors(start, end)) {
        Add(Severity::kWarning, {}, {}, start,
            Printf("%llu bytes behind the packets (%llu %s of 8 bytes) belong to no object's "
                   "vertices or normals",
                   static_cast<unsigned long long>(bytes),
                   static_cast<unsigned long long>(bytes / kVectorEntryBytes),
                   bytes == kVectorEntryBytes ? "entry" : "entries"));
      } else {
        Add(Severity::kError, {}, {}, start,
            Printf("%llu bytes (%s) belong to no object", static_cast<unsigned long long>(bytes),
                   Span(start, end).c_str()));
      }
    }
  }

  bool LooksLikeVectors(uint64_t start, uint64_t end) const {
    // 24 bytes are three entries, whose bytes 6, 7, 14, 15, 22 and 23 must be zero; 12 bytes are
    // no whole number of entries and fail at once.
    if ((end - start) % kVectorEntryBytes != 0) return false;
    for (uint64_t at = start; at < end; at += kVectorEntryBytes) {
      if (file_.bytes()[at + 6] != 0 || file_.bytes()[at + 7] != 0) return false;
    }
    return true;
  }

  TmdFile file_;
  CheckReport report_;
  uint64_t tableEnd_ = kTmdHeaderBytes;
  // Vertex and normal sections that passed CheckSection and the packets actually walked, in the
  // order of the objects until CheckLayout sorts them.
  std::vector<Interval> intervals_;
  std::map<uint64_t, Interval> walked_;  // the packets of the objects walked so far, by start
};

}  // namespace

size_t CheckReport::Errors() const {
  return std::count_if(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::kError; });
}

// Whatever is not an error counts as a warning, so a further severity would be included here.
size_t CheckReport::Warnings() const { return findings.size() - Errors(); }

CheckReport CheckTmd(std::span<const uint8_t> bytes) { return Checker(bytes).Run(); }

// Builds lines such as "error: object 2, packet 5 at file offset 120: " followed by the text.
// Parts without a value are left out, but a packet needs its object, as its part begins with a
// comma; the Checker sets a packet only together with one.
std::string FormatFinding(const Finding& finding) {
  std::string line = finding.severity == Severity::kError ? "error: " : "warning: ";
  std::string where;
  if (finding.object) where = "object " + std::to_string(*finding.object);
  if (finding.packet) where += ", packet " + std::to_string(*finding.packet);
  if (finding.fileOffset) {
    where +=
        (where.empty() ? "file offset " : " at file offset ") + std::to_string(*finding.fileOffset);
  }
  if (!where.empty()) line += where + ": ";
  return line + finding.text;
}

std::string FormatReport(const CheckReport& report) {
  std::string out;
  // Findings are joined as strings, since Printf would cut a long line at 255 characters; only the
  // closing line, which is short, goes through it. That line is written even when there are no
  // findings.
  for (const Finding& finding : report.findings) out += FormatFinding(finding) + "\n";
  size_t errors = report.Errors(), warnings = report.Warnings();
  out += Printf("%u objects, %llu packets: %zu error%s, %zu warning%s\n", report.objects,
                static_cast<unsigned long long>(report.packets), errors, errors == 1 ? "" : "s",
                warnings, warnings == 1 ? "" : "s");
  return out;
}

}  // namespace tamrosk2::tmdtool
