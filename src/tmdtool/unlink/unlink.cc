// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/unlink.h"

#include <algorithm>
#include <optional>

#include "common/little_endian.h"
#include "common/packet_encoder.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/unlink/packet_text.h"
#include "tmdtool/unlink/tim_files.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr uint16_t kUnusedPageBits = 0xFE60;  // bits 5-6 and 9-15: no TIM image sets them

// Objects may share their data, but a file whose objects name the same bytes over and over
// would make sets far larger than itself: 64 times its size (and 64 MB) is the most taken.
constexpr uint64_t kMaxReferencedFactor = 64;
constexpr uint64_t kMinReferencedLimit = 64ULL << 20;

struct SourcePacket {
  uint32_t object = 0;
  uint32_t index = 0;  // within its object
  RawPacket raw;
  PacketLines lines;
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

std::string Suffix(size_t index, size_t count) {
  size_t digits = 2;
  for (size_t n = count > 0 ? count - 1 : 0; n >= 100; n /= 10) ++digits;
  std::string number = std::to_string(index);
  return std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name the RSD file's lines hand to the linker unchanged: no comment sign or line end
// inside, nothing that the value scan skips at its start, no directory part.
std::string NameProblem(const std::string& name) {
  if (name.empty()) return "it is empty";
  if (name.find_first_of(std::string("#\r\n\0/\\", 6)) != std::string::npos) {
    return "an RSD line cannot hold a '#', a line end, a NUL or a directory separator in a name";
  }
  if (name[0] == ' ' || name[0] == '\t' || name[0] == '=') {
    return "an RSD line drops blanks, tabs and '=' at the start of a name";
  }
  if (name.size() > 400) return "it is too long for an RSD line";
  return {};
}

void ReadVectors(const TmdFile& file, uint32_t offset, uint32_t count, const std::string& what,
                 std::vector<Vector3>& out, std::vector<std::string>& diffs) {
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Vector3 v = *file.VectorAt(offset, i);
    if (v.pad != 0) {
      diffs.push_back(what + " " + std::to_string(i) + ": pad " + Hex(v.pad, 4) +
                      ", which the linker writes as 0");
      v.pad = 0;
    }
    out.push_back(v);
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
    uint64_t gap = offset >= cursor && (offset - cursor) % 8 == 0 ? offset - cursor : 0;
    cursor = std::max<uint64_t>(cursor, uint64_t{offset} + 8ULL * count);
    return gap;
  };
  uint64_t vertexCursor = 28 * objectCount + packetBytes;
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
    source.vertexCount = static_cast<uint32_t>(vertexGap / 8);
    source.normalOffset = static_cast<uint32_t>(normalEnd - normalGap);
    source.normalCount = static_cast<uint32_t>(normalGap / 8);
    out.push_back(source);
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    filler(runs[i].vertexOffset, vertexGaps[i], runs[i].normalOffset, normalGaps[i]);
    out.push_back(std::move(runs[i]));
  }
  uint64_t end = file.size() - kTmdHeaderBytes;
  if (end > normalCursor && (end - normalCursor) % 8 == 0) {
    filler(vertexCursor, 0, end, end - normalCursor);
  }
  return out;
}

bool HoldsCoordinates(const TimIds& ids, const PacketLines& lines) {
  for (int k = 0; k < lines.uvCount; ++k) {
    uint32_t u = lines.uv[k].u, v = lines.uv[k].v;
    if (u < ids.offsetU || u - ids.offsetU >= ids.widthTexels) return false;
    if (v < ids.offsetV || v - ids.offsetV >= ids.height) return false;
  }
  return true;
}

class TextureChooser {
 public:
  TextureChooser(const std::vector<TimInput>& inputs, std::vector<TimIds> ids)
      : inputs_(inputs), ids_(std::move(ids)) {}

  // The index in `files` of the TIM file for `lines`: a --tim image with its ids (the first
  // that holds the coordinates, else the first), else a small one made for the pair.
  size_t Choose(const PacketLines& lines, const std::string& stem, std::vector<SetTim>& files) {
    std::optional<size_t> pick;
    for (size_t i = 0; i < ids_.size(); ++i) {
      const TimIds& ids = ids_[i];
      // A CLUT id of 0xffff makes the linker pass the TEX line over.
      if (ids.texturePage != lines.texturePage || ids.clut != lines.clut || ids.clut == 0xFFFF) {
        continue;
      }
      if (!pick) pick = i;
      if (HoldsCoordinates(ids, lines)) {
        pick = i;
        break;
      }
    }
    if (pick) {
      const TimIds& ids = ids_[*pick];
      std::string name = BaseName(inputs_[*pick].path);
      for (size_t f = 0; f < files.size(); ++f) {
        if (files[f].source == inputs_[*pick].path) return f;
      }
      files.push_back({name, inputs_[*pick].path, inputs_[*pick].bytes, ids.texturePage, ids.clut,
                       ids.offsetU, ids.offsetV});
      return files.size() - 1;
    }
    uint16_t page = static_cast<uint16_t>(lines.texturePage & ~kUnusedPageBits);
    uint16_t clut = lines.clut == 0xFFFF ? 0xFFFE : lines.clut;
    for (size_t f = 0; f < files.size(); ++f) {
      if (files[f].source.empty() && files[f].texturePage == page && files[f].clut == clut) {
        return f;
      }
    }
    made_.push_back(files.size());
    files.push_back({stem, "", SmallTim(page, clut), page, clut, 0, 0});
    return files.size() - 1;
  }

  // Names the TIM files made here stem_tex00.tim, stem_tex01.tim, ...
  void NameMade(const std::string& stem, std::vector<SetTim>& files) const {
    for (size_t i = 0; i < made_.size(); ++i) {
      files[made_[i]].name = stem + "_tex" + Suffix(i, made_.size()) + ".tim";
    }
  }

 private:
  const std::vector<TimInput>& inputs_;
  std::vector<TimIds> ids_;
  std::vector<size_t> made_;
};

TextureUse UseOf(const SetTim& file) {
  return {file.texturePage, file.clut, file.offsetU, file.offsetV};
}

// The packet the linker builds from MAT line `m` of `set`, into `bytes`; 0 when it refuses it.
size_t EncodeSetPacket(const RsdSet& set, size_t m, const std::vector<SetTim>& tims,
                       uint8_t* bytes) {
  const MatLine& line = set.materials[m];
  if (line.polygon < 0 || static_cast<size_t>(line.polygon) >= set.polygons.size()) return 0;
  const PolygonRecord& polygon = set.polygons[static_cast<size_t>(line.polygon)];
  if (static_cast<uint32_t>(polygon.flag) > 3) return 0;
  MaterialRecord material = ToMaterialRecord(line);
  const PacketLayout* layout = PacketLayoutFor(polygon, material);
  if (layout == nullptr) return 0;
  TextureEntry texture = TextureEntry::NoEntry();
  if (UsesTexture(*layout)) {
    int32_t number = material.values[0];
    if (number < 0 || static_cast<size_t>(number) >= set.textures.size()) return 0;
    const SetTim& tim = tims[set.textures[static_cast<size_t>(number)]];
    texture = TextureEntry{tim.texturePage, tim.clut, static_cast<uint8_t>(tim.offsetU),
                           static_cast<uint8_t>(tim.offsetV)};
  }
  return EncodePacket(*layout, polygon, material, texture, bytes);
}

// The linker's index checks over every polygon line of the set.
std::string IndexFault(const RsdSet& set) {
  for (size_t i = 0; i < set.polygons.size(); ++i) {
    const PolygonRecord& p = set.polygons[i];
    size_t positions = p.flag == 3 ? 1 : 4;
    for (size_t j = 0; j < positions; ++j) {
      if (p.vertexIndex[j] < 0 || static_cast<size_t>(p.vertexIndex[j]) >= set.vertices.size()) {
        return set.stem + ": polygon " + std::to_string(i) + " names a vertex beyond the list";
      }
    }
    for (size_t k = 0; !set.normals.empty() && k < 4; ++k) {
      if (p.normalIndex[k] < 0 || static_cast<size_t>(p.normalIndex[k]) >= set.normals.size()) {
        return set.stem + ": polygon " + std::to_string(i) + " names a normal beyond the list";
      }
    }
  }
  return {};
}

void PutVectors(const std::vector<Vector3>& vectors, std::vector<uint8_t>& out) {
  for (const Vector3& v : vectors) {
    size_t at = out.size();
    out.resize(at + 8);
    PutU16(&out[at], static_cast<uint16_t>(v.x));
    PutU16(&out[at + 2], static_cast<uint16_t>(v.y));
    PutU16(&out[at + 4], static_cast<uint16_t>(v.z));
    PutU16(&out[at + 6], 0);
  }
}

}  // namespace

std::vector<uint8_t> LinkSets(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims,
                              bool grouped, std::string& error) {
  std::vector<std::vector<uint8_t>> packets(sets.size());
  uint64_t objects = 0, primitiveBytes = 0, vertexBytes = 0;
  for (size_t s = 0; s < sets.size(); ++s) {
    const RsdSet& set = sets[s];
    error = IndexFault(set);
    if (!error.empty()) return {};
    for (size_t m = 0; m < set.materials.size(); ++m) {
      uint8_t bytes[kMaxPacketBytes];
      size_t length = EncodeSetPacket(set, m, tims, bytes);
      if (length == 0) {
        error = set.stem + ": MAT line " + std::to_string(m) + " makes no packet";
        return {};
      }
      packets[s].insert(packets[s].end(), bytes, bytes + length);
    }
    uint64_t listed = 0;
    for (uint32_t count : set.groups) listed += count;
    if (listed != set.materials.size()) {
      error = set.stem + ": the groups do not list every packet once";
      return {};
    }
    objects += grouped ? set.groups.size() : 1;
    primitiveBytes += packets[s].size();
    vertexBytes += 8 * set.vertices.size();
  }
  std::vector<uint8_t> out(kTmdHeaderBytes + kObjectEntryBytes * objects);
  PutTmdHeader({kTmdIdentifier, 0, static_cast<uint32_t>(objects)}, out.data());
  uint64_t primitiveOffset = kObjectEntryBytes * objects;
  uint64_t vertexOffset = primitiveOffset + primitiveBytes;
  uint64_t normalOffset = vertexOffset + vertexBytes;
  size_t entry = kTmdHeaderBytes;
  auto putEntry = [&](const RsdSet& set, uint64_t count) {
    PutObjectTableEntry(
        {static_cast<uint32_t>(vertexOffset), static_cast<uint32_t>(set.vertices.size()),
         static_cast<uint32_t>(normalOffset), static_cast<uint32_t>(set.normals.size()),
         static_cast<uint32_t>(primitiveOffset), static_cast<uint32_t>(count), 0},
        &out[entry]);
    entry += kObjectEntryBytes;
  };
  for (size_t s = 0; s < sets.size(); ++s) {
    const RsdSet& set = sets[s];
    if (!grouped) {
      putEntry(set, set.materials.size());
      primitiveOffset += packets[s].size();
    } else {
      // The groups list the packets in order, so each group's packets follow the last one's.
      size_t at = 0;
      for (uint32_t count : set.groups) {
        putEntry(set, count);
        for (uint32_t k = 0; k < count; ++k) {
          size_t bytes = 4 + 4 * size_t{packets[s][at + 1]};
          at += bytes;
          primitiveOffset += bytes;
        }
      }
    }
    vertexOffset += 8 * set.vertices.size();
    normalOffset += 8 * set.normals.size();
  }
  for (const auto& bytes : packets) out.insert(out.end(), bytes.begin(), bytes.end());
  for (const RsdSet& set : sets) PutVectors(set.vertices, out);
  for (const RsdSet& set : sets) PutVectors(set.normals, out);
  return out;
}

UnlinkResult Unlink(std::span<const uint8_t> tmd, const UnlinkOptions& options) {
  UnlinkResult result;
  std::vector<std::string>& diffs = result.differences;
  TmdFile file(tmd);
  std::optional<TmdHeader> header = file.Header();
  if (!header) {
    result.fault = "it is shorter than the 12-byte TMD header";
    return result;
  }
  if (header->identifier != kTmdIdentifier) {
    result.fault = "its identifier is " + Hex(header->identifier, 8) + ", not 0x41: no TMD file";
    return result;
  }
  if (!file.TableFits()) {
    result.fault = "its object table of " + std::to_string(header->objectCount) +
                   " entries runs past the end of the file";
    return result;
  }
  if (header->objectCount == 0) {
    result.fault = "it holds no objects, and the linker writes none";
    return result;
  }
  if (std::string problem = NameProblem(options.stem); !problem.empty()) {
    result.fault = "the name \"" + options.stem + "\" cannot be used: " + problem;
    result.usageFault = true;
    return result;
  }
  if (header->flags != 0) {
    diffs.push_back("header: flags " + Hex(header->flags, 8) + ", which the linker writes as 0");
  }

  std::vector<TimIds> timIds;
  for (const TimInput& tim : options.tims) {
    std::string why;
    std::optional<TimIds> ids = ReadTimIds(tim.bytes, why);
    if (!ids) {
      result.fault = "--tim " + tim.path + ": not a TIM image: " + why;
      result.usageFault = true;
      return result;
    }
    timIds.push_back(*ids);
  }

  // Every object's sections must lie inside the file; what they hold is checked later.
  uint64_t referenced = 0;
  uint64_t limit = std::max(kMinReferencedLimit, kMaxReferencedFactor * file.size());
  std::vector<ObjectTableEntry> objects;
  std::vector<std::vector<RawPacket>> objectPackets;
  for (uint32_t r = 0; r < header->objectCount; ++r) {
    ObjectTableEntry entry = *file.Object(r);
    std::string place = "object " + std::to_string(r);
    if (entry.scale != 0) {
      diffs.push_back(place + ": scale " + std::to_string(entry.scale) +
                      ", which the linker writes as 0");
    }
    if (!file.RangeFits(FileOffset(entry.vertexOffset), entry.vertexCount, kVectorEntryBytes) ||
        !file.RangeFits(FileOffset(entry.normalOffset), entry.normalCount, kVectorEntryBytes)) {
      result.fault = place + ": its vertices or normals run past the end of the file";
      return result;
    }
    referenced += 8 * (uint64_t{entry.vertexCount} + entry.normalCount);
    std::vector<RawPacket> packets;
    PacketWalk walk(file, entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      referenced += raw->Bytes();
      if (referenced > limit) break;
      packets.push_back(*raw);
    }
    if (referenced > limit) {
      result.fault = "its objects name the same bytes over and over, more than " +
                     std::to_string(limit >> 20) + " MB in all";
      return result;
    }
    if (!walk.Done()) {
      result.fault = place + ", packet " + std::to_string(walk.NextIndex()) + " (file offset " +
                     std::to_string(walk.NextOffset()) + "): it runs past the end of the file";
      return result;
    }
    objects.push_back(entry);
    objectPackets.push_back(std::move(packets));
  }

  // Sets: one per object, or one per run of objects that share their vertices and normals.
  std::vector<SetSource> sources;
  for (uint32_t r = 0; r < objects.size(); ++r) {
    const ObjectTableEntry& e = objects[r];
    bool same = !sources.empty() && sources.back().vertexOffset == e.vertexOffset &&
                sources.back().vertexCount == e.vertexCount &&
                sources.back().normalOffset == e.normalOffset &&
                sources.back().normalCount == e.normalCount;
    result.sharedSections |= same && e.vertexCount + uint64_t{e.normalCount} > 0;
    bool joins = options.grouped && same;
    if (!joins) {
      sources.push_back({{}, e.vertexOffset, e.vertexCount, e.normalOffset, e.normalCount, {}});
    }
    sources.back().objects.push_back(r);
  }

  if (options.grouped) {
    uint64_t packetBytes = 0;
    for (const auto& packets : objectPackets) {
      for (const RawPacket& packet : packets) packetBytes += packet.Bytes();
    }
    sources = WithSetsWithoutGroups(std::move(sources), file, objects.size(), packetBytes);
  }

  TextureChooser chooser(options.tims, std::move(timIds));
  std::vector<RsdSet>& sets = result.sets;
  for (SetSource& source : sources) {
    RsdSet set;
    std::string place = source.objects.empty()
                            ? std::string("entries that no object names, ")
                            : "object " + std::to_string(source.objects.front()) + ", ";
    ReadVectors(file, source.vertexOffset, source.vertexCount, place + "vertex", set.vertices,
                diffs);
    ReadVectors(file, source.normalOffset, source.normalCount, place + "normal", set.normals,
                diffs);
    for (uint32_t r : source.objects) {
      uint32_t kept = 0;
      for (uint32_t i = 0; i < objectPackets[r].size(); ++i) {
        SourcePacket packet{r, i, objectPackets[r][i], {}};
        packet.lines = PacketToLines(packet.raw, source.vertexCount, source.normalCount);
        if (packet.lines.dropped) {
          diffs.push_back(PacketPlace(packet) + ": " + packet.lines.dropReason +
                          "; the RSD set leaves it out");
          continue;
        }
        PacketLines& lines = packet.lines;
        lines.material.polygon = static_cast<int32_t>(set.polygons.size());
        if (lines.textured) {
          size_t tim = chooser.Choose(lines, options.stem, result.tims);
          auto slot = std::find(set.textures.begin(), set.textures.end(), tim);
          if (slot == set.textures.end()) slot = set.textures.insert(slot, tim);
          SetTexture(lines, static_cast<int32_t>(slot - set.textures.begin()),
                     UseOf(result.tims[tim]));
        }
        set.polygons.push_back(lines.polygon);
        set.materials.push_back(lines.material);
        source.packets.push_back(std::move(packet));
        ++kept;
      }
      set.groups.push_back(kept);
    }
    if (!options.grouped) set.groups = {static_cast<uint32_t>(set.materials.size())};
    sets.push_back(std::move(set));
  }
  for (size_t s = 0; s < sets.size(); ++s) {
    sets[s].stem = sets.size() == 1 ? options.stem : options.stem + "_" + Suffix(s, sets.size());
  }
  chooser.NameMade(options.stem, result.tims);

  // Two files of the sets under one name, in any case, would be one file.
  std::vector<std::pair<std::string, std::string>> names;  // lowercased, as written
  for (const RsdSet& set : sets) {
    for (const char* ext : {".rsd", ".ply", ".mat", ".grp"}) names.push_back({"", set.stem + ext});
  }
  for (const SetTim& tim : result.tims) {
    if (std::string problem = NameProblem(tim.name); !problem.empty()) {
      result.fault = "--tim " + tim.source + ": its name cannot be used: " + problem;
      result.usageFault = true;
      return result;
    }
    names.push_back({"", tim.name});
  }
  for (auto& [lower, name] : names) lower = Lower(name);
  std::sort(names.begin(), names.end());
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) {
      result.fault = "two files of the RSD sets would both be named " + names[i].second +
                     " (names that differ only in case are one name to the linker)";
      result.usageFault = true;
      return result;
    }
  }

  std::string error;
  result.relinked = LinkSets(sets, result.tims, options.grouped, error);
  if (result.relinked.empty()) {
    result.fault =
        "the RSD sets made from it do not link (" + error + "): this is a fault " + "of tmdtool";
    return result;
  }

  // What differs: each packet against the linker's, then the object table and the size.
  for (size_t s = 0; s < sets.size(); ++s) {
    for (size_t m = 0; m < sources[s].packets.size(); ++m) {
      const SourcePacket& packet = sources[s].packets[m];
      uint8_t bytes[kMaxPacketBytes];
      size_t length = EncodeSetPacket(sets[s], m, result.tims, bytes);
      for (const std::string& what : DescribePacketDifferences(
               packet.raw, {bytes, length}, sources[s].vertexCount, sources[s].normalCount)) {
        diffs.push_back(PacketPlace(packet) + ": " + what);
      }
    }
  }
  TmdFile relinked(result.relinked);
  uint32_t relinkedObjects = relinked.Header()->objectCount;
  if (relinkedObjects != header->objectCount) {
    diffs.push_back("header: " + std::to_string(header->objectCount) + " objects, the RSD sets " +
                    "give " + std::to_string(relinkedObjects));
  }
  static constexpr const char* kFields[6] = {"vertex offset",    "vertex count",
                                             "normal offset",    "normal count",
                                             "primitive offset", "primitive count"};
  for (uint32_t r = 0; r < std::min(relinkedObjects, header->objectCount); ++r) {
    const uint8_t* have = tmd.data() + TmdFile::EntryFileOffset(r);
    const uint8_t* want = result.relinked.data() + TmdFile::EntryFileOffset(r);
    for (size_t w = 0; w < 6; ++w) {
      uint32_t a = GetU32(have + 4 * w), b = GetU32(want + 4 * w);
      if (a == b) continue;
      diffs.push_back("object " + std::to_string(r) + ": " + kFields[w] + " " + std::to_string(a) +
                      ", the linker puts " + std::to_string(b) +
                      (w % 2 == 0 ? " (sections out of order, shared or with gaps)" : ""));
    }
  }
  if (result.relinked.size() != tmd.size()) {
    diffs.push_back("the file is " + std::to_string(tmd.size()) + " bytes long, the RSD sets " +
                    "give " + std::to_string(result.relinked.size()));
  }
  if (diffs.empty() && !std::equal(tmd.begin(), tmd.end(), result.relinked.begin())) {
    size_t at = std::mismatch(tmd.begin(), tmd.end(), result.relinked.begin()).first - tmd.begin();
    diffs.push_back("byte " + std::to_string(at) + " differs from the relinked file");
  }
  return result;
}

}  // namespace tamrosk2::tmdtool
