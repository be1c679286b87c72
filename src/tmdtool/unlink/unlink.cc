// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/unlink.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "format/little_endian.h"
#include "platform/ascii_case.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/unlink/names.h"
#include "tmdtool/unlink/packet_text.h"
#include "tmdtool/unlink/relink.h"
#include "tmdtool/unlink/set_text.h"
#include "tmdtool/unlink/tim_files.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Objects may share their data, but a file whose objects name the same bytes over and over
// would make sets far larger than itself: 64 times its size (and 64 MB) is the most taken.
constexpr uint64_t kMaxReferencedFactor = 64;
constexpr uint64_t kMinReferencedLimit = 64ULL << 20;

struct SourcePacket {
  uint32_t object = 0;
  uint32_t index = 0;  // within its object
  RawPacket raw;
};

// One set in the making: the objects it comes from and their packets.
struct SetSource {
  std::vector<uint32_t> objects;
  uint32_t vertexOffset = 0, vertexCount = 0, normalOffset = 0, normalCount = 0;
  std::vector<SourcePacket> packets;
};

std::string PacketPlace(const SourcePacket& p) {
  return "object " + std::to_string(p.object) + ", packet " + std::to_string(p.index) +
         " (file offset " + std::to_string(p.raw.fileOffset) + ")";
}

void ReadVectors(const TmdFile& file, uint32_t offset, uint32_t count, const std::string& what,
                 std::vector<VectorEntry>& out, std::vector<std::string>& diffs) {
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Vector3 v = *file.VectorAt(offset, i);
    if (v.pad != 0) {
      diffs.push_back(what + " " + std::to_string(i) + ": pad " + Hex(v.pad, 4) +
                      ", which the linker writes as 0");
    }
    out.push_back({v.x, v.y, v.z});
  }
}

// The linker's grouped mode writes the vertices and normals of an RSD file without groups all
// the same, and no object names them. Such entries between (and after) the runs of objects
// become sets of their own without groups, wherever whole entries fill the gap.
std::vector<SetSource> WithSetsWithoutGroups(std::vector<SetSource> runs, const TmdFile& file,
                                             uint64_t objectCount, uint64_t packetBytes) {
  std::vector<SetSource> out;
  std::vector<uint64_t> vertexGaps, normalGaps;
  auto gapBefore = [](uint64_t& cursor, uint32_t offset, uint32_t count) {
    bool whole = offset >= cursor && (offset - cursor) % kVectorEntryBytes == 0;
    uint64_t gap = whole ? offset - cursor : 0;
    cursor = std::max<uint64_t>(cursor, uint64_t{offset} + kVectorEntryBytes * count);
    return gap;
  };
  uint64_t vertexCursor = kObjectEntryBytes * objectCount + packetBytes;
  for (const SetSource& run : runs) {
    vertexGaps.push_back(gapBefore(vertexCursor, run.vertexOffset, run.vertexCount));
  }
  uint64_t normalCursor = vertexCursor;
  for (const SetSource& run : runs) {
    normalGaps.push_back(gapBefore(normalCursor, run.normalOffset, run.normalCount));
  }
  auto filler = [&](uint64_t vertexEnd, uint64_t vertexGap, uint64_t normalEnd,
                    uint64_t normalGap) {
    if (vertexGap == 0 && normalGap == 0) return;
    SetSource source;
    source.vertexOffset = static_cast<uint32_t>(vertexEnd - vertexGap);
    source.vertexCount = static_cast<uint32_t>(vertexGap / kVectorEntryBytes);
    source.normalOffset = static_cast<uint32_t>(normalEnd - normalGap);
    source.normalCount = static_cast<uint32_t>(normalGap / kVectorEntryBytes);
    out.push_back(source);
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    filler(runs[i].vertexOffset, vertexGaps[i], runs[i].normalOffset, normalGaps[i]);
    out.push_back(std::move(runs[i]));
  }
  uint64_t end = file.size() - kTmdHeaderBytes;
  if (end > normalCursor && (end - normalCursor) % kVectorEntryBytes == 0) {
    filler(vertexCursor, 0, end, end - normalCursor);
  }
  return out;
}

// Why the file is no TMD file that RSD sets can come from (no header, another identifier, an
// object table past its end, no objects), or an empty string.
std::string HeaderFault(const std::optional<TmdHeader>& header, const TmdFile& file) {
  if (!header) return "it is shorter than the 12-byte TMD header";
  if (header->identifier != kTmdIdentifier) {
    return "its identifier is " + Hex(header->identifier, 8) +
           ", not the 0x41 of every file the linker writes";
  }
  if (!file.TableFits()) {
    return "its object table of " + std::to_string(header->objectCount) +
           " entries runs past the end of the file";
  }
  if (header->objectCount == 0) return "it holds no objects, and the linker writes none";
  return {};
}

// Every object's entry and packets, each section inside the file (what they hold is looked at
// later). Throws Failure (status 1) for a section outside the file, or for objects that name
// more bytes than the sets may hold.
void ReadObjects(const TmdFile& file, uint32_t count, std::vector<ObjectTableEntry>& objects,
                 std::vector<std::vector<RawPacket>>& objectPackets, UnlinkResult& result) {
  uint64_t referenced = 0;
  uint64_t limit = std::max(kMinReferencedLimit, kMaxReferencedFactor * file.size());
  for (uint32_t r = 0; r < count; ++r) {
    ObjectTableEntry entry = *file.Object(r);
    std::string place = "object " + std::to_string(r);
    if (entry.scale != 0) {
      result.differences.push_back(place + ": scale " + std::to_string(entry.scale) +
                                   ", which the linker writes as 0");
    }
    if (!file.RangeFits(FileOffset(entry.vertexOffset), entry.vertexCount, kVectorEntryBytes) ||
        !file.RangeFits(FileOffset(entry.normalOffset), entry.normalCount, kVectorEntryBytes)) {
      throw Failure{kExitFailedCheck,
                    place + ": its vertices or normals run past the end of the file"};
    }
    referenced += kVectorEntryBytes * (uint64_t{entry.vertexCount} + entry.normalCount);
    std::vector<RawPacket> packets;
    PacketWalk walk(file, entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      referenced += raw->Bytes();
      if (referenced > limit) {
        throw Failure{kExitFailedCheck,
                      "its objects name the same bytes over and over, more than " +
                          std::to_string(limit >> 20) + " MB in all"};
      }
      packets.push_back(*raw);
    }
    if (!walk.Done()) {
      throw Failure{kExitFailedCheck, place + ", packet " + std::to_string(walk.NextIndex()) +
                                          " (file offset " + std::to_string(walk.NextOffset()) +
                                          "): it runs past the end of the file"};
    }
    objects.push_back(entry);
    objectPackets.push_back(std::move(packets));
  }
}

// One source per object, or, grouped, one per run of objects that share their vertices and
// normals. `shared` tells whether any objects do.
std::vector<SetSource> FormSources(const std::vector<ObjectTableEntry>& objects, bool grouped,
                                   bool& shared) {
  std::vector<SetSource> sources;
  for (uint32_t r = 0; r < objects.size(); ++r) {
    const ObjectTableEntry& e = objects[r];
    bool same = !sources.empty() && sources.back().vertexOffset == e.vertexOffset &&
                sources.back().vertexCount == e.vertexCount &&
                sources.back().normalOffset == e.normalOffset &&
                sources.back().normalCount == e.normalCount;
    shared |= same && e.vertexCount + uint64_t{e.normalCount} > 0;
    if (!grouped || !same) {
      sources.push_back({{}, e.vertexOffset, e.vertexCount, e.normalOffset, e.normalCount, {}});
    }
    sources.back().objects.push_back(r);
  }
  return sources;
}

// The set of one source: its vertices and normals, and a polygon line and MAT line for each
// packet, whose textures `chooser` finds.
RsdSet BuildSet(const TmdFile& file, SetSource& source,
                const std::vector<std::vector<RawPacket>>& objectPackets, bool grouped,
                TextureChooser& chooser, UnlinkResult& result) {
  RsdSet set;
  set.style = UnlinkTextStyle();
  std::unordered_map<size_t, size_t> slots;  // TIM file -> TEX line
  std::string place = source.objects.empty()
                          ? std::string("entries that no object names, ")
                          : "object " + std::to_string(source.objects.front()) + ", ";
  ReadVectors(file, source.vertexOffset, source.vertexCount, place + "vertex", set.vertices,
              result.differences);
  ReadVectors(file, source.normalOffset, source.normalCount, place + "normal", set.normals,
              result.differences);
  for (uint32_t r : source.objects) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < objectPackets[r].size(); ++i) {
      SourcePacket packet{r, i, objectPackets[r][i]};
      PacketLines lines = PacketToLines(packet.raw, source.vertexCount, source.normalCount);
      if (lines.dropped) {
        result.differences.push_back(PacketPlace(packet) + ": " + lines.dropReason +
                                     "; the RSD set leaves it out");
        continue;
      }
      lines.material.polygon = static_cast<int32_t>(set.polygons.size());
      if (lines.textured) {
        size_t tim = chooser.Choose(lines, result.tims);
        auto [slot, added] = slots.try_emplace(tim, set.textures.size());
        if (added) set.textures.push_back(tim);
        SetTexture(lines, static_cast<int32_t>(slot->second), result.tims[tim].Texture());
      }
      set.polygons.push_back(lines.polygon);
      set.materials.push_back(lines.material);
      source.packets.push_back(std::move(packet));
      ++kept;
    }
    set.groups.push_back(kept);
  }
  if (!grouped) set.groups = {static_cast<uint32_t>(set.materials.size())};
  return set;
}

// Names the sets stem, or stem_00, stem_01, ..., and refuses TIM names an RSD line cannot hold
// and two files under one name, in any case (they would be one file): throws Failure (status
// 2) for them.
void NameFiles(const std::string& stem, UnlinkResult& result) {
  std::vector<RsdSet>& sets = result.sets;
  for (size_t s = 0; s < sets.size(); ++s) {
    sets[s].stem = stem + SetSuffix(s, sets.size());
  }
  std::vector<std::pair<std::string, std::string>> names;  // lowercased, as written
  for (const RsdSet& set : sets) {
    for (RsdFile kind : kRsdFilesInOrder) names.push_back({"", RsdFileName(set, kind)});
  }
  for (const SetTim& tim : result.tims) {
    if (std::string problem = NameProblem(tim.name); !problem.empty()) {
      throw Failure{kExitUsageOrIo,
                    "--tim " + tim.source + ": its name cannot be used: " + problem};
    }
    names.push_back({"", tim.name});
  }
  for (auto& [lower, name] : names) lower = platform::LowerAscii(name);
  std::sort(names.begin(), names.end());
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) {
      throw Failure{kExitUsageOrIo,
                    "two files of the RSD sets would both be named " + names[i].second +
                        " (names that differ only in case are one name to the linker)"};
    }
  }
}

// Every difference between `tmd` and the relinked file: each packet against the linker's
// (`packetLengths` long, in the order they follow each other), then the object table and the
// size.
void Compare(std::span<const uint8_t> tmd, uint32_t objectCount,
             const std::vector<SetSource>& sources, const std::vector<size_t>& packetLengths,
             UnlinkResult& result) {
  std::vector<std::string>& diffs = result.differences;
  const std::vector<uint8_t>& relinked = result.relinked;
  uint32_t relinkedObjects = GetTmdHeader(relinked.data()).objectCount;
  // The packets follow the object table, set after set.
  const uint8_t* rebuilt =
      relinked.data() + kTmdHeaderBytes + kObjectEntryBytes * size_t{relinkedObjects};
  size_t next = 0;
  for (const SetSource& source : sources) {
    for (const SourcePacket& packet : source.packets) {
      size_t length = packetLengths[next++];
      for (const std::string& what : DescribePacketDifferences(
               packet.raw, {rebuilt, length}, source.vertexCount, source.normalCount)) {
        diffs.push_back(PacketPlace(packet) + ": " + what);
      }
      rebuilt += length;
    }
  }
  if (relinkedObjects != objectCount) {
    diffs.push_back("header: " + std::to_string(objectCount) + " objects, the RSD sets give " +
                    std::to_string(relinkedObjects));
  }
  static constexpr const char* kFields[6] = {"vertex offset",    "vertex count",
                                             "normal offset",    "normal count",
                                             "primitive offset", "primitive count"};
  for (uint32_t r = 0; r < std::min(relinkedObjects, objectCount); ++r) {
    const uint8_t* have = tmd.data() + TmdFile::EntryFileOffset(r);
    const uint8_t* want = relinked.data() + TmdFile::EntryFileOffset(r);
    for (size_t w = 0; w < 6; ++w) {
      uint32_t a = GetU32(have + 4 * w), b = GetU32(want + 4 * w);
      if (a == b) continue;
      // Words 1, 3 and 5 are offsets.
      diffs.push_back("object " + std::to_string(r) + ": " + kFields[w] + " " + std::to_string(a) +
                      ", the linker puts " + std::to_string(b) +
                      (w % 2 == 0 ? " (sections out of order, shared or with gaps)" : ""));
    }
  }
  if (relinked.size() != tmd.size()) {
    diffs.push_back("the file is " + std::to_string(tmd.size()) + " bytes long, the RSD sets " +
                    "give " + std::to_string(relinked.size()));
  }
  // Every byte lies in a place compared above; this catches a fault of that reasoning.
  if (diffs.empty() && !std::equal(tmd.begin(), tmd.end(), relinked.begin(), relinked.end())) {
    size_t at = std::mismatch(tmd.begin(), tmd.end(), relinked.begin()).first - tmd.begin();
    diffs.push_back("byte " + std::to_string(at) + " differs from the relinked file");
  }
}

// The ids of every --tim image, in order. Throws Failure (status 2: the fault lies in the
// images given, not in the file) for one that is no TIM image.
std::vector<TimIds> ReadAllTimIds(const std::vector<TimInput>& tims) {
  std::vector<TimIds> ids;
  for (const TimInput& tim : tims) {
    try {
      ids.push_back(ReadTimIds(tim.bytes));
    } catch (const Failure& failure) {
      throw Failure{kExitUsageOrIo, "--tim " + tim.path + ": not a TIM image: " + failure.sentence};
    }
  }
  return ids;
}

}  // namespace

UnlinkResult Unlink(std::span<const uint8_t> tmd, const UnlinkOptions& options) {
  UnlinkResult result;
  TmdFile file(tmd);
  std::optional<TmdHeader> header = file.Header();
  if (std::string fault = HeaderFault(header, file); !fault.empty()) {
    throw Failure{kExitFailedCheck, std::move(fault)};
  }
  if (std::string problem = NameProblem(options.stem); !problem.empty()) {
    throw Failure{kExitUsageOrIo, "the name \"" + options.stem + "\" cannot be used: " + problem};
  }
  std::vector<TimIds> timIds = ReadAllTimIds(options.tims);
  if (header->flags != 0) {
    result.differences.push_back("header: flags " + Hex(header->flags, 8) +
                                 ", which the linker writes as 0");
  }

  std::vector<ObjectTableEntry> objects;
  std::vector<std::vector<RawPacket>> objectPackets;
  ReadObjects(file, header->objectCount, objects, objectPackets, result);
  std::vector<SetSource> sources = FormSources(objects, options.grouped, result.sharedSections);
  if (options.grouped) {
    uint64_t packetBytes = 0;
    for (const auto& packets : objectPackets) {
      for (const RawPacket& packet : packets) packetBytes += packet.Bytes();
    }
    sources = WithSetsWithoutGroups(std::move(sources), file, objects.size(), packetBytes);
  }
  TextureChooser chooser(options.tims, std::move(timIds));
  for (SetSource& source : sources) {
    result.sets.push_back(BuildSet(file, source, objectPackets, options.grouped, chooser, result));
  }
  chooser.NameMade(options.stem, result.tims);
  for (const TimInput& tim : options.tims) {
    auto used = [&](const SetTim& copy) { return copy.source == tim.path; };
    if (std::none_of(result.tims.begin(), result.tims.end(), used)) {
      result.unusedTims.push_back(tim.path);
    }
  }
  NameFiles(options.stem, result);

  std::vector<size_t> packetLengths;
  result.relinked = WithContext(
      "the RSD sets made from it do not link (", "): a fault of tmdtool",
      [&] { return LinkSets(result.sets, result.tims, options.grouped, packetLengths); });
  Compare(tmd, header->objectCount, sources, packetLengths, result);
  return result;
}

}  // namespace tamrosk2::tmdtool
