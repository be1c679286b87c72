// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/inspect/dump.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "format/little_endian.h"
#include "tmdtool/tmd/packet_names.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// A threshold, not a limit: the buffers are compared with it after a piece has been added, so one
// write can be larger than this by the size of that piece.
constexpr size_t kChunkBytes = 64 * 1024;  // handed to the sink at a time
// Stands for "in no list". It is not a valid index, so code that indexes `lists` has to compare
// with it first.
constexpr uint32_t kNoList = UINT32_MAX;

std::string N(uint64_t value) { return std::to_string(value); }

// Hands `text` to `out` once it holds a chunk, so that the dump of a large file is written as
// it goes in little memory.
void PassFullChunk(std::string& text, OutputSink& out) {
  if (text.size() < kChunkBytes) return;
  out.Write(text);
  text.clear();
}

// The vertex or the normal sections of every object, those that overlap at the same place of
// their entries merged into one list.
struct VectorList {
  // The start of the list's lowest section. Entry k begins at fileOffset + 8 * k, which need not
  // be a multiple of 8 itself.
  uint64_t fileOffset = 0;
  uint64_t entries = 0;         // all inside the file
  // The ascending order is relied on: users[0] decides both the list's number and the object under
  // which the list is shown.
  std::vector<uint32_t> users;  // the objects whose section lies in it, ascending
};

// Places one object's section inside a merged list. With first 2 and available 4, the object's own
// entries 0 to 3 are the list's entries 2 to 5.
struct VectorRange {
  uint32_t list = kNoList;  // kNoList for a section without an entry inside the file
  uint64_t first = 0;       // the list's entry where the section begins
  uint64_t available = 0;   // the section's entries inside the file
};

struct VectorLists {
  std::vector<VectorRange> ranges;  // one per object
  std::vector<VectorList> lists;    // numbered in the order of their first users
};

// Turns the sections into byte ranges, sorts them, merges overlapping ones in one sweep and then
// renumbers the results. For example, 4 entries at file offset 100 (up to 132) and 4 entries at
// 116 (up to 148) share the remainder 4 modulo 8 and overlap. They become one list at offset 100
// with 48 / 8 = 6 entries, and the second section gets first = (116 - 100) / 8 = 2.
VectorLists PlanLists(const std::vector<ObjectTableEntry>& objects, uint64_t fileSize,
                      bool normals) {
  VectorLists plan;
  plan.ranges.resize(objects.size());
  struct Item {
    uint64_t start, end;
    uint32_t object;
  };
  std::vector<Item> items;
  for (uint32_t i = 0; i < objects.size(); ++i) {
    uint32_t offset = normals ? objects[i].normalOffset : objects[i].vertexOffset;
    uint32_t count = normals ? objects[i].normalCount : objects[i].vertexCount;
    uint64_t start = FileOffset(offset);
    // The comparison keeps the unsigned subtraction from wrapping when a section starts past the
    // end. The division rounds down, so an entry cut off by the end of the file does not count: 20
    // bytes left give 2 entries.
    uint64_t inside = start < fileSize ? (fileSize - start) / kVectorEntryBytes : 0;
    plan.ranges[i].available = std::min<uint64_t>(count, inside);
    // An empty section, or one wholly outside the file, keeps kNoList and becomes no list's user.
    // That is why every list has at least one entry and one user.
    if (plan.ranges[i].available == 0) continue;
    items.push_back({start, start + kVectorEntryBytes * plan.ranges[i].available, i});
  }
  // Sections overlap as entries only at the same place of their 8-byte entries.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // The remainder comes first so that sections which can share entries stand next to each other.
    // Within one remainder they ascend by start, which lets the sweep below compare with a single
    // running end. The object number breaks ties, so the order is fully determined.
    uint64_t ra = a.start % kVectorEntryBytes, rb = b.start % kVectorEntryBytes;
    if (ra != rb) return ra < rb;
    return a.start != b.start ? a.start < b.start : a.object < b.object;
  });
  std::vector<VectorList> merged;
  // End of the list being built, as a file offset. It means something only for the last element of
  // `merged`.
  uint64_t end = 0;
  for (const Item& item : items) {
    // The remainder has to be compared as well, because `end` may still belong to the previous
    // remainder group. The strict `<` keeps sections that merely touch apart: ranges 100 to 132
    // and 132 to 164 make two lists.
    bool joins = !merged.empty() &&
                 merged.back().fileOffset % kVectorEntryBytes == item.start % kVectorEntryBytes &&
                 item.start < end;
    if (!joins) {
      merged.push_back(VectorList{item.start, 0, {}});
      // Starts afresh for the new list. A new remainder group can begin at a lower offset than the
      // old `end`, which the maximum below would otherwise carry over.
      end = item.start;
    }
    // A section may lie wholly within an earlier, longer one, so the end must not move back.
    end = std::max(end, item.end);
    VectorList& list = merged.back();
    // Divides without a remainder, since the list's start and the ends of its sections all have
    // the same remainder modulo 8.
    list.entries = (end - list.fileOffset) / kVectorEntryBytes;
    list.users.push_back(item.object);
    // A provisional number, the position in `merged`; the last loop of this function replaces it
    // with the final one.
    plan.ranges[item.object].list = static_cast<uint32_t>(merged.size() - 1);
    plan.ranges[item.object].first = (item.start - list.fileOffset) / kVectorEntryBytes;
  }
  // Numbered by their first users, the order in which the dump shows them.
  std::vector<uint32_t> order(merged.size()), number(merged.size());
  // Users were added by file offset, not by object number. They must be sorted before the next
  // sort, which reads users[0].
  for (VectorList& list : merged) std::sort(list.users.begin(), list.users.end());
  for (uint32_t k = 0; k < merged.size(); ++k) order[k] = k;
  // No two lists compare equal here, because an object's section lies in one list only and so
  // cannot be the first user of two.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return merged[a].users[0] < merged[b].users[0]; });
  // `order` maps new numbers to old ones and `number` maps old to new. If merged list 0 is first
  // used by object 2 and merged list 1 by object 0, `order` is {1, 0}, so number[1] = 0 and
  // number[0] = 1.
  for (uint32_t k = 0; k < order.size(); ++k) {
    number[order[k]] = k;
    // The move empties the element of `merged`, so nothing may read users or offsets from there
    // after this loop.
    plan.lists.push_back(std::move(merged[order[k]]));
  }
  for (VectorRange& range : plan.ranges) {
    if (range.list != kNoList) range.list = number[range.list];
  }
  return plan;
}

// "object 3", "objects 0 and 2", "objects 0 to 99 and 120".
std::string Users(const std::vector<uint32_t>& users) {
  // Collects runs of consecutive numbers, for which `users` must be ascending. {0, 1, 2, 5} gives
  // the runs "0 to 2" and "5", joined as "objects 0 to 2 and 5".
  std::vector<std::string> runs;
  for (size_t i = 0; i < users.size();) {
    size_t j = i;
    while (j + 1 < users.size() && users[j + 1] == users[j] + 1) ++j;
    // Taking back j ends the run after its first number; the second one then starts a run of its
    // own in the next round.
    if (j == i + 1) j = i;  // two in a row read better as "3 and 4"
    runs.push_back(N(users[i]) + (j > i ? " to " + N(users[j]) : ""));
    i = j + 1;
  }
  std::string text = users.size() == 1 ? "object " : "objects ";
  for (size_t k = 0; k < runs.size(); ++k) {
    text += (k == 0 ? "" : k + 1 == runs.size() ? " and " : ", ") + runs[k];
  }
  return text;
}

// The file read once through: header, object table, the lists, and the packets of each object
// as the writers ask for them.
class DumpSource {
 public:
  // Keeps a reference, so the file must outlive this object. Without a header there are no objects
  // and both plans stay empty, which lets the writers run their loops over nothing.
  explicit DumpSource(const TmdFile& file) : file_(file), header_(file.Header()) {
    if (!header_) {
      problems_.push_back("the file is shorter than the 12-byte header");
      return;
    }
    // Stops at the first entry that cannot be read, so an index into objects_ is also the index in
    // the file's table, even when the table is cut short.
    for (uint32_t i = 0; i < header_->objectCount; ++i) {
      std::optional<ObjectTableEntry> entry = file.Object(i);
      if (!entry) {
        tableProblem_ = "object table entries " + N(i) + " to " + N(header_->objectCount - 1) +
                        " lie outside the file";
        break;
      }
      objects_.push_back(*entry);
    }
    // Needs the finished objects_: the plans hold one range per object, and the other methods
    // index them with the same object number.
    vertices_ = PlanLists(objects_, file.size(), false);
    normals_ = PlanLists(objects_, file.size(), true);
  }

  const TmdFile& file() const { return file_; }
  const std::optional<TmdHeader>& header() const { return header_; }
  const std::vector<ObjectTableEntry>& objects() const { return objects_; }
  const VectorLists& lists(bool normals) const { return normals ? normals_ : vertices_; }

  // Object `i`'s table entry and where its sections lie in the lists.
  struct Object {
    // These refer into the source's own vectors, so an Object is valid only as long as the
    // DumpSource it came from.
    const ObjectTableEntry& entry;
    const VectorRange& vertices;
    const VectorRange& normals;
  };
  Object object(uint32_t i) const { return {objects_[i], vertices_.ranges[i], normals_.ranges[i]}; }

  struct Packet {
    uint32_t index = 0;
    RawPacket raw;
    std::optional<DecodedPacket> decoded;  // when a layout has the mode code and the ilen
  };

  // Hands each packet of object `i` to `each`, in file order, and notes what is left out.
  void ForEachPacket(uint32_t i, const std::function<void(const Packet&)>& each) {
    // Meant to run once per object and dump: another call for the same object would use up more of
    // packetsLeft_ and add its problems a second time.
    PacketWalk walk(file_, objects_[i]);
    while (!walk.Done()) {
      // Tested before the next packet is taken, so that NextIndex() still names the first packet
      // that is left out.
      if (packetsLeft_ == 0) {
        problems_.push_back("object " + N(i) + ": packet " + N(walk.NextIndex()) +
                            " and those after it are not shown: the objects' packets overlap");
        break;
      }
      std::optional<RawPacket> raw = walk.Next();
      if (!raw) break;
      --packetsLeft_;
      // Next() has already moved the walk on, so the packet just read has the index before
      // NextIndex().
      each(Packet{walk.NextIndex() - 1, *raw, DecodeRawPacket(*raw)});
    }
    if (walk.CutShort()) {
      problems_.push_back("object " + N(i) + ": packet " + N(walk.NextIndex()) +
                          " at file offset " + N(walk.NextOffset()) +
                          " and those after it lie outside the file");
    }
    const ObjectTableEntry& e = objects_[i];
    // Reported here rather than in the constructor, so that an object's missing vertices and
    // normals follow the problems of its own packets.
    SectionProblem(i, "vertices", e.vertexCount, vertices_.ranges[i].available);
    SectionProblem(i, "normals", e.normalCount, normals_.ranges[i].available);
  }

  // Entry `k` of a list. Never fails: lists lie inside the file.
  Vector3 Entry(const VectorList& list, uint64_t k) const {
    // Dereferences without a test. This holds for k below list.entries, because PlanLists counts
    // only entries that lie wholly inside the file.
    return *file_.VectorAtFileOffset(list.fileOffset + kVectorEntryBytes * k);
  }

  // The list that object `i` is the first to use, or nullptr.
  const VectorList* ListShownWith(uint32_t i, bool normals) const {
    // Lets a shared list be printed once: if objects 0 and 2 use it, it is returned for 0, and 2
    // gets nullptr and refers to it by number.
    const VectorLists& plan = lists(normals);
    uint32_t list = plan.ranges[i].list;
    if (list == kNoList || plan.lists[list].users[0] != i) return nullptr;
    return &plan.lists[list];
  }

  // What could not be shown, the object table's end last.
  std::vector<std::string> Problems() const {
    // Complete only after ForEachPacket has run for every object, since that is where most kinds
    // of problem are noted. The writers therefore ask for it after their object loop.
    std::vector<std::string> all = problems_;
    if (!tableProblem_.empty()) all.push_back(tableProblem_);
    return all;
  }

 private:
  void SectionProblem(uint32_t i, const char* what, uint32_t count, uint64_t available) {
    // With a count of 10 and 7 available this reports "7 to 9". The test also implies a count of
    // at least 1, so count - 1 cannot wrap.
    if (available < count) {
      problems_.push_back("object " + N(i) + ": " + what + " " + N(available) + " to " +
                          N(count - 1) + " lie outside the file");
    }
  }

  const TmdFile& file_;
  std::optional<TmdHeader> header_;
  std::vector<ObjectTableEntry> objects_;
  VectorLists vertices_, normals_;
  // Every packet takes 4 bytes at least, so a file whose objects do not overlap holds at most
  // size / 4 of them; past that, objects share packets and showing them again would make the
  // output grow with the square of the file.
  uint64_t packetsLeft_ = file_.size() / 4;
  std::vector<std::string> problems_;
  // Found in the constructor, before any packet is read, and kept apart so that Problems() can
  // still put it last.
  std::string tableProblem_;
};

using DumpPacket = DumpSource::Packet;

std::string Traits(const ModeTraits& t) {
  std::string text = KindName(t.kind);
  if (t.kind == PolygonKind::kUnknown) return "unknown mode";
  // A sprite's shading is left out of the text; PacketJson writes the shading for every kind.
  if (t.kind != PolygonKind::kSprite) text += std::string(", ") + ShadingName(t);
  text += t.lit ? ", lit" : ", unlit";
  text += t.textured ? ", textured" : ", untextured";
  if (t.semiTransparent) text += ", semi-transparent";
  return text;
}

std::string Words(std::span<const uint8_t> body) {
  std::string text;
  // Takes whole words only. Adding 4 to i, rather than subtracting it from the size, keeps the
  // test right for a body shorter than 4 bytes.
  for (size_t i = 0; i + 4 <= body.size(); i += 4) {
    text += (i ? " " : "") + Hex(GetU32(body.data() + i), 8);
  }
  return text;
}

// Fixed point with 4096 as one: 2048 is 0.5 and -4096 is -1. RealsArray puts the result into JSON
// without quotes, so it has to remain a valid JSON number.
std::string Real(int16_t fixed) { return FormatReal(fixed / 4096.0); }

// Appends to `out` without writing it; the caller decides when the text goes to the sink.
void PacketText(const DumpPacket& packet, std::string& out) {
  const RawPacket& raw = packet.raw;
  out += "  packet " + N(packet.index) + " at file offset " + N(raw.fileOffset) + ": mode " +
         Hex(raw.mode, 2) + ", " + Traits(DescribeMode(raw.mode)) + "; olen " + N(raw.olen) +
         ", ilen " + N(raw.ilen) + ", flag " + Hex(raw.flag, 2) + "\n";
  // Two cases end here: a mode without any layout, and a known mode whose ilen does not match.
  // LayoutOf tells them apart, and the raw words are shown because no field can be named.
  if (!packet.decoded) {
    out +=
        std::string("    ") +
        (LayoutOf(raw) ? "ilen differs from the layout of this mode" : "no layout has this mode") +
        "; words: " + Words(raw.body) + "\n";
    return;
  }
  const DecodedPacket& d = *packet.decoded;
  if (d.blend != BlendMode::kOpaque)
    out += std::string("    blend: ") + BlendModeName(d.blend) + "\n";
  if (d.doubleSided) out += "    double-sided\n";
  if (d.colourCount > 0) {
    out += "    colours:";
    for (int k = 0; k < d.colourCount; ++k) {
      out += " (" + N(d.colours[k].r) + ", " + N(d.colours[k].g) + ", " + N(d.colours[k].b) + ")";
    }
    out += "\n";
  }
  if (d.hasTexture) {
    TexturePage page = DecodeTexturePage(d.texturePage);
    ClutPosition clut = DecodeClut(d.clut);
    // Pixel mode 3 is named as such instead of being given a bit depth.
    out += "    texture page " + Hex(page.id, 4) + ": X " + N(page.x) + ", Y " + N(page.y) + ", " +
           (page.pixelMode == 3 ? std::string("pixel mode 3") : N(page.BitsPerPixel()) + "-bit") +
           "\n";
    out += "    CLUT " + Hex(clut.id, 4) + ": X " + N(clut.x) + ", Y " + N(clut.y) + "\n";
  }
  if (d.uvCount > 0) {
    out += "    uv:";
    for (int k = 0; k < d.uvCount; ++k) {
      out += " (" + N(d.uv[k].u) + ", " + N(d.uv[k].v) + ")";
    }
    out += "\n";
  }
  if (d.normalCount > 0) {
    out += "    normals:";
    for (int k = 0; k < d.normalCount; ++k) out += " " + N(d.normals[k]);
    out += "\n";
  }
  out += "    vertices:";
  for (int k = 0; k < d.vertexCount; ++k) out += " " + N(d.vertices[k]);
  out += "\n";
  if (d.traits.kind == PolygonKind::kSprite) {
    out += "    size: " + N(d.width) + " x " + N(d.height) + "\n";
  }
}

std::string SectionText(const char* name, uint32_t offset, uint32_t count, const char* one,
                        const char* many, const VectorRange* range, const char* listName) {
  std::string text = std::string("  ") + name + ": offset " + N(offset) + " (file offset " +
                     N(FileOffset(offset)) + "), " + N(count) + " " + (count == 1 ? one : many);
  if (range != nullptr && range->list != kNoList) {
    // Cannot wrap: PlanLists assigns a list only to a section with at least one available entry.
    // The count printed before it is the table's own and may be larger than this span.
    uint64_t last = range->first + range->available - 1;
    text += ", " +
            (range->available == 1 ? "entry " + N(range->first)
                                   : "entries " + N(range->first) + " to " + N(last)) +
            " of " + listName + " " + N(range->list);
  }
  return text + "\n";
}

void ListText(const DumpSource& source, const VectorList& list, uint32_t number, bool normals,
              OutputSink& out) {
  std::string text = std::string("  ") + (normals ? "normal" : "vertex") + " list " + N(number) +
                     ": file offset " + N(list.fileOffset) + ", " + N(list.entries) +
                     (list.entries == 1 ? " entry" : " entries") + ", used by " +
                     Users(list.users) + "\n";
  // Entries are numbered within the list, not within an object's section. A reader gets from a
  // packet's index to this number by adding the first entry shown on the object's section line.
  for (uint64_t k = 0; k < list.entries; ++k) {
    Vector3 v = source.Entry(list, k);
    text += std::string("  ") + (normals ? "normal " : "vertex ") + N(k) + ": " +
            std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
    if (normals) text += " (" + Real(v.x) + " " + Real(v.y) + " " + Real(v.z) + ")";
    text += "\n";
    PassFullChunk(text, out);
  }
  // Writes whatever is left since the last full chunk.
  out.Write(text);
}

void WriteText(DumpSource& source, std::string_view name, OutputSink& out) {
  const TmdFile& file = source.file();
  std::string text = "file: " + std::string(name) + ", " + N(file.size()) + " bytes\n";
  if (const std::optional<TmdHeader>& h = source.header()) {
    text += "header: identifier " + Hex(h->identifier, 2) + ", flags " + N(h->flags) + ", " +
            N(h->objectCount) + (h->objectCount == 1 ? " object\n" : " objects\n");
    // Widened to 64 bits before multiplying, because the count comes straight from the header:
    // 200000000 objects would need 5600000000 bytes, more than 32 bits hold.
    text += "object table: file offset 12, " + N(kObjectEntryBytes * uint64_t{h->objectCount}) +
            " bytes (28 an object)\n";
    if (file.addresses().resolved) {
      text +=
          "offsets: the file holds addresses (flags bit 0); shown here counted from the "
          "object table at address " +
          Hex(file.addresses().base, 8) + "\n";
    }
  }
  out.Write(text);
  for (uint32_t i = 0; i < source.objects().size(); ++i) {
    auto [e, vertices, normals] = source.object(i);
    // Assigns instead of appending: everything in `text` has been written by now, and the same
    // buffer is used again for each object.
    text = "\nobject " + N(i) + ": table entry at file offset " + N(TmdFile::EntryFileOffset(i)) +
           "\n";
    text += SectionText("vertices", e.vertexOffset, e.vertexCount, "entry", "entries", &vertices,
                        "vertex list");
    text += SectionText("normals", e.normalOffset, e.normalCount, "entry", "entries", &normals,
                        "normal list");
    text += SectionText("primitives", e.primitiveOffset, e.primitiveCount, "packet", "packets",
                        nullptr, "");
    text += "  scale: " + std::to_string(e.scale) + "\n";
    source.ForEachPacket(i, [&](const DumpPacket& packet) {
      PacketText(packet, text);
      PassFullChunk(text, out);
    });
    // Must come before the lists, since ListText writes to the sink from its own buffer and would
    // otherwise overtake the packets.
    out.Write(text);
    if (const VectorList* list = source.ListShownWith(i, false)) {
      ListText(source, *list, vertices.list, false, out);
    }
    if (const VectorList* list = source.ListShownWith(i, true)) {
      ListText(source, *list, normals.list, true, out);
    }
  }
  // The last text written is still in the buffer and would be written twice without this.
  text.clear();
  for (const std::string& problem : source.Problems()) text += "not shown: " + problem + "\n";
  out.Write(text);
}

// A tiny streaming JSON writer: the caller gives keys and values in order; commas and
// indentation follow from the nesting.
class Json {
 public:
  explicit Json(OutputSink& sink) : sink_(sink) {}
  void Open(std::string_view key, char bracket) {
    Key(key);
    out_ += bracket;
    // Pushed after Key, whose comma and line break belong to the enclosing level.
    first_.push_back(true);
  }
  void Close(char bracket) {
    // Needs a matching Open. A bracket pair without members stays together as "[]" or "{}", with
    // no line break between.
    bool empty = first_.back();
    // Removed before Newline, so that the closing bracket is indented like the line that opened
    // it.
    first_.pop_back();
    if (!empty) Newline();
    out_ += bracket;
    if (out_.size() >= kChunkBytes) Pass();
  }
  // Writes `literal` unchanged, so it must already be valid JSON; text that needs quoting goes
  // through String.
  void Value(std::string_view key, std::string_view literal) {
    Key(key);
    out_ += literal;
  }
  void Number(std::string_view key, uint64_t value) { Value(key, N(value)); }
  void Signed(std::string_view key, int64_t value) { Value(key, std::to_string(value)); }
  void Bool(std::string_view key, bool value) { Value(key, value ? "true" : "false"); }
  void String(std::string_view key, std::string_view value) { Value(key, JsonString(value)); }
  // A short array of numbers on one line.
  template <typename T>
  void Numbers(std::string_view key, std::initializer_list<T> values) {
    std::string text = "[";
    // A size above 1 means that something follows the opening bracket, so a comma is due.
    for (T v : values) text += (text.size() > 1 ? ", " : "") + std::to_string(v);
    Value(key, text + "]");
  }
  void Raw(std::string_view key, const std::string& text) { Value(key, text); }
  void Finish() {
    // Call this once, after the outermost Close: what is still in the buffer reaches the sink only
    // through this last Pass.
    out_ += '\n';
    Pass();
  }

 private:
  // Hands what has been written so far to the sink.
  void Pass() {
    sink_.Write(out_);
    out_.clear();
  }
  void Key(std::string_view key) {
    // At the top level no bracket is open, so the root value gets neither a comma nor a line
    // break.
    if (!first_.empty()) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
      Newline();
    }
    // An empty key stands for an element of an array, or the root value, and writes no name.
    if (!key.empty()) out_ += JsonString(key) + ": ";
  }
  void Newline() {
    out_ += '\n';
    out_.append(2 * first_.size(), ' ');
  }
  OutputSink& sink_;
  std::string out_;
  // One flag per open bracket, true until its first member is written. Its size is also the
  // nesting depth that Newline indents by, two spaces a level.
  std::vector<bool> first_;
};

void SectionJson(Json& json, std::string_view key, uint32_t offset, uint32_t count,
                 const VectorRange* range) {
  json.Open(key, '{');
  json.Number("offset", offset);
  json.Number("fileOffset", FileOffset(offset));
  json.Number("count", count);
  // Both keys are absent for primitives and for a section without an entry inside the file, so a
  // consumer has to test for them.
  if (range != nullptr && range->list != kNoList) {
    json.Number("list", range->list);
    json.Number("firstEntry", range->first);
  }
  json.Close('}');
}

std::string RealsArray(const Vector3& n) {
  return "[" + Real(n.x) + ", " + Real(n.y) + ", " + Real(n.z) + "]";
}

// "[1, 2, 3]" of the first `count` of `values`.
template <typename T, size_t Size>
std::string IndexArray(const std::array<T, Size>& values, int count) {
  std::string list = "[";
  // Does not check against the array's size: `count` must not exceed it.
  for (int k = 0; k < count; ++k) list += (k ? ", " : "") + N(values[k]);
  return list + "]";
}

// The texture page and CLUT of a textured packet.
void TextureJson(Json& json, const DecodedPacket& d) {
  TexturePage page = DecodeTexturePage(d.texturePage);
  json.Open("texturePage", '{');
  json.Number("id", page.id);
  json.Number("x", page.x);
  json.Number("y", page.y);
  json.Number("pixelMode", page.pixelMode);
  json.Close('}');
  ClutPosition clut = DecodeClut(d.clut);
  json.Open("clut", '{');
  json.Number("id", clut.id);
  json.Number("x", clut.x);
  json.Number("y", clut.y);
  json.Close('}');
}

// What the layout of a packet whose mode code says `traits` decodes from its words.
void DecodedJson(Json& json, const ModeTraits& traits, const DecodedPacket& d) {
  // Colours, uv and the index arrays are written even when empty, whereas "blend", the texture
  // keys and "spriteSize" appear only where they apply.
  json.Bool("doubleSided", d.doubleSided);
  if (d.blend != BlendMode::kOpaque) json.String("blend", BlendModeName(d.blend));
  json.Open("colours", '[');
  for (int k = 0; k < d.colourCount; ++k) {
    json.Numbers<int>("", {d.colours[k].r, d.colours[k].g, d.colours[k].b});
  }
  json.Close(']');
  json.Open("uv", '[');
  for (int k = 0; k < d.uvCount; ++k) json.Numbers<int>("", {d.uv[k].u, d.uv[k].v});
  json.Close(']');
  if (d.hasTexture) TextureJson(json, d);
  json.Raw("normalIndices", IndexArray(d.normals, d.normalCount));
  json.Raw("vertexIndices", IndexArray(d.vertices, d.vertexCount));
  if (traits.kind == PolygonKind::kSprite) {
    json.Open("spriteSize", '{');
    json.Number("width", d.width);
    json.Number("height", d.height);
    json.Close('}');
  }
}

void PacketJson(Json& json, const DumpPacket& packet) {
  const RawPacket& raw = packet.raw;
  ModeTraits traits = DescribeMode(raw.mode);
  json.Open("", '{');
  json.Number("index", packet.index);
  json.Number("fileOffset", raw.fileOffset);
  json.Number("mode", raw.mode);
  json.String("modeHex", Hex(raw.mode, 2));
  json.Number("olen", raw.olen);
  json.Number("ilen", raw.ilen);
  json.Number("flag", raw.flag);
  // Separate from "decoded" below: a known mode whose ilen differs from its layout has "known"
  // true and "decoded" false.
  json.Bool("known", LayoutOf(raw) != nullptr);
  json.String("kind", KindName(traits.kind));
  json.String("shading", ShadingName(traits));
  json.Bool("lit", traits.lit);
  json.Bool("textured", traits.textured);
  json.Bool("semiTransparent", traits.semiTransparent);
  std::string words = "[";
  for (size_t i = 0; i + 4 <= raw.body.size(); i += 4) {
    words += (i ? ", " : "") + JsonString(Hex(GetU32(raw.body.data() + i), 8));
  }
  json.Raw("words", words + "]");
  json.Bool("decoded", packet.decoded.has_value());
  if (packet.decoded) DecodedJson(json, traits, *packet.decoded);
  json.Close('}');
}

void ListJson(Json& json, const DumpSource& source, const VectorList& list, uint32_t number,
              bool normals) {
  json.Open(normals ? "normalList" : "vertexList", '{');
  json.Number("index", number);
  json.Number("fileOffset", list.fileOffset);
  json.Number("count", list.entries);
  std::string users = "[";
  for (uint32_t user : list.users) users += (users.size() > 1 ? ", " : "") + N(user);
  json.Raw("usedBy", users + "]");
  json.Open("entries", '[');
  for (uint64_t k = 0; k < list.entries; ++k) {
    Vector3 v = source.Entry(list, k);
    // A vertex is a plain array of three numbers. A normal is an object with the stored integers
    // and their values divided by 4096, so 4096 appears beside 1.
    if (!normals) {
      json.Numbers<int>("", {v.x, v.y, v.z});
      continue;
    }
    json.Open("", '{');
    json.Numbers<int>("fixed", {v.x, v.y, v.z});
    json.Raw("real", RealsArray(v));
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
}

void WriteJson(DumpSource& source, std::string_view name, OutputSink& out) {
  const TmdFile& file = source.file();
  Json json(out);
  json.Open("", '{');
  json.String("file", name);
  json.Number("size", file.size());
  if (const std::optional<TmdHeader>& h = source.header()) {
    json.Open("header", '{');
    json.Number("identifier", h->identifier);
    json.Number("flags", h->flags);
    json.Number("objectCount", h->objectCount);
    json.Close('}');
    if (file.addresses().resolved) json.Number("addressBase", file.addresses().base);
  } else {
    // The key stays present without a header, and "objects" then follows as an empty array.
    json.Value("header", "null");
  }
  json.Open("objects", '[');
  for (uint32_t i = 0; i < source.objects().size(); ++i) {
    auto [e, vertices, normals] = source.object(i);
    json.Open("", '{');
    json.Number("index", i);
    json.Number("entryFileOffset", TmdFile::EntryFileOffset(i));
    SectionJson(json, "vertexSection", e.vertexOffset, e.vertexCount, &vertices);
    SectionJson(json, "normalSection", e.normalOffset, e.normalCount, &normals);
    SectionJson(json, "primitiveSection", e.primitiveOffset, e.primitiveCount, nullptr);
    json.Signed("scale", e.scale);
    json.Open("packets", '[');
    // Runs while the "packets" array is open, so every packet becomes an element of it; the lists
    // come after its Close as members of the object.
    source.ForEachPacket(i, [&](const DumpPacket& packet) { PacketJson(json, packet); });
    json.Close(']');
    if (const VectorList* list = source.ListShownWith(i, false)) {
      ListJson(json, source, *list, vertices.list, false);
    }
    if (const VectorList* list = source.ListShownWith(i, true)) {
      ListJson(json, source, *list, normals.list, true);
    }
    json.Close('}');
  }
  json.Close(']');
  json.Open("problems", '[');
  // Has to follow the objects, because walking their packets is what fills in most of these.
  for (const std::string& problem : source.Problems()) json.String("", problem);
  json.Close(']');
  json.Close('}');
  json.Finish();
}

}  // namespace

std::vector<std::string> WriteDump(const TmdFile& file, std::string_view name, DumpFormat format,
                                   OutputSink& out) {
  // A fresh source for every dump, since writing uses up its packet allowance and collects its
  // problems. The list returned at the end is the same one the dump itself closes with, and it is
  // empty when everything could be shown.
  DumpSource source(file);
  if (format == DumpFormat::kJson) {
    WriteJson(source, name, out);
  } else {
    WriteText(source, name, out);
  }
  return source.Problems();
}

}  // namespace tamrosk2::tmdtool
