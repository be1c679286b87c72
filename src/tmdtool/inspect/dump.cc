// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/inspect/dump.h"

#include <map>

#include "common/little_endian.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

std::string N(uint64_t value) { return std::to_string(value); }

void ReadVectors(const TmdFile& file, uint32_t index, const char* what, uint32_t offset,
                 uint32_t count, std::vector<Vector3>& out, std::vector<std::string>& problems) {
  for (uint32_t i = 0; i < count; ++i) {
    std::optional<Vector3> vector = file.VectorAt(offset, i);
    if (!vector) {
      problems.push_back("object " + N(index) + ": " + what + " " + N(i) + " to " + N(count - 1) +
                         " lie outside the file");
      return;
    }
    out.push_back(*vector);
  }
}

}  // namespace

DumpModel BuildDump(const TmdFile& file) {
  DumpModel model;
  model.size = file.size();
  model.header = file.Header();
  model.addresses = file.addresses();
  if (!model.header) {
    model.problems.push_back("the file is shorter than the 12-byte header");
    return model;
  }
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> vertexSections, normalSections;
  // Every packet takes 4 bytes at least, so a file whose objects do not overlap holds at most
  // size / 4 of them; past that, objects share packets and showing them again would make the
  // output grow with the square of the file.
  uint64_t packetsLeft = file.size() / 4;
  for (uint32_t i = 0; i < model.header->objectCount; ++i) {
    std::optional<ObjectEntry> entry = file.Object(i);
    if (!entry) {
      model.problems.push_back("object table entries " + N(i) + " to " +
                               N(model.header->objectCount - 1) + " lie outside the file");
      break;
    }
    DumpObject& object = model.objects.emplace_back();
    object.index = i;
    object.entry = *entry;
    PacketWalk walk(file, *entry);
    while (!walk.Done()) {
      if (packetsLeft == 0) {
        model.problems.push_back("object " + N(i) + ": packet " + N(walk.NextIndex()) +
                                 " and those after it are not shown: the objects' packets "
                                 "overlap");
        break;
      }
      std::optional<RawPacket> raw = walk.Next();
      if (!raw) break;
      --packetsLeft;
      DumpPacket& packet = object.packets.emplace_back();
      packet.index = walk.NextIndex() - 1;
      packet.raw = *raw;
      packet.decoded = DecodeRawPacket(*raw);
    }
    if (walk.CutShort()) {
      model.problems.push_back("object " + N(i) + ": packet " + N(walk.NextIndex()) +
                               " at file offset " + N(walk.NextOffset()) +
                               " and those after it lie outside the file");
    }
    auto [vertices, freshVertices] =
        vertexSections.try_emplace({entry->vertexOffset, entry->vertexCount}, i);
    if (freshVertices) {
      ReadVectors(file, i, "vertices", entry->vertexOffset, entry->vertexCount, object.vertices,
                  model.problems);
    } else if (entry->vertexCount > 0) {
      object.verticesOf = vertices->second;
    }
    auto [normals, freshNormals] =
        normalSections.try_emplace({entry->normalOffset, entry->normalCount}, i);
    if (freshNormals) {
      ReadVectors(file, i, "normals", entry->normalOffset, entry->normalCount, object.normals,
                  model.problems);
    } else if (entry->normalCount > 0) {
      object.normalsOf = normals->second;
    }
  }
  return model;
}

namespace {

std::string Traits(const ModeTraits& t) {
  std::string text = KindName(t.kind);
  if (t.kind == PrimitiveKind::kUnknown) return "unknown mode";
  if (t.kind != PrimitiveKind::kSprite) text += std::string(", ") + ShadingName(t);
  text += t.lit ? ", lit" : ", unlit";
  text += t.textured ? ", textured" : ", untextured";
  if (t.semiTransparent) text += ", semi-transparent";
  return text;
}

std::string Words(std::span<const uint8_t> body) {
  std::string text;
  for (size_t i = 0; i + 4 <= body.size(); i += 4) {
    text += (i ? " " : "") + Hex(GetU32(body.data() + i), 8);
  }
  return text;
}

std::string Real(int16_t fixed) { return FormatReal(fixed / 4096.0); }

void PacketText(const DumpPacket& packet, std::string& out) {
  const RawPacket& raw = packet.raw;
  out += "  packet " + N(packet.index) + " at file offset " + N(raw.fileOffset) + ": mode " +
         Hex(raw.mode, 2) + ", " + Traits(DescribeMode(raw.mode)) + "; olen " + N(raw.olen) +
         ", ilen " + N(raw.ilen) + ", flag " + Hex(raw.flag, 2) + "\n";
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
  if (d.traits.kind == PrimitiveKind::kSprite) {
    out += "    size: " + N(d.width) + " x " + N(d.height) + "\n";
  }
}

std::string Section(const char* name, uint32_t offset, uint32_t count, const char* one,
                    const char* many) {
  return std::string("  ") + name + ": offset " + N(offset) + " (file offset " +
         N(FileOffset(offset)) + "), " + N(count) + " " + (count == 1 ? one : many) + "\n";
}

}  // namespace

std::string DumpText(const DumpModel& model, std::string_view name) {
  std::string out = "file: " + std::string(name) + ", " + N(model.size) + " bytes\n";
  if (model.header) {
    const TmdHeader& h = *model.header;
    out += "header: identifier " + Hex(h.identifier, 2) + ", flags " + N(h.flags) + ", " +
           N(h.objectCount) + (h.objectCount == 1 ? " object\n" : " objects\n");
    out += "object table: file offset 12, " + N(kObjectEntryBytes * h.objectCount) +
           " bytes (28 an object)\n";
    if (model.addresses.resolved) {
      out +=
          "offsets: the file holds addresses (flags bit 0); shown here counted from the "
          "object table at address " +
          Hex(model.addresses.base, 8) + "\n";
    }
  }
  for (const DumpObject& object : model.objects) {
    const ObjectEntry& e = object.entry;
    out += "\nobject " + N(object.index) + ": table entry at file offset " +
           N(TmdFile::EntryFileOffset(object.index)) + "\n";
    out += Section("vertices", e.vertexOffset, e.vertexCount, "entry", "entries");
    out += Section("normals", e.normalOffset, e.normalCount, "entry", "entries");
    out += Section("primitives", e.primitiveOffset, e.primitiveCount, "packet", "packets");
    out += "  scale: " + std::to_string(e.scale) + "\n";
    for (const DumpPacket& packet : object.packets) PacketText(packet, out);
    if (object.verticesOf) out += "  vertices: those of object " + N(*object.verticesOf) + "\n";
    if (object.normalsOf) out += "  normals: those of object " + N(*object.normalsOf) + "\n";
    for (size_t i = 0; i < object.vertices.size(); ++i) {
      const Vector3& v = object.vertices[i];
      out += "  vertex " + N(i) + ": " + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
             std::to_string(v.z) + "\n";
    }
    for (size_t i = 0; i < object.normals.size(); ++i) {
      const Vector3& n = object.normals[i];
      out += "  normal " + N(i) + ": " + std::to_string(n.x) + " " + std::to_string(n.y) + " " +
             std::to_string(n.z) + " (" + Real(n.x) + " " + Real(n.y) + " " + Real(n.z) + ")\n";
    }
  }
  for (const std::string& problem : model.problems) out += "not shown: " + problem + "\n";
  return out;
}

namespace {

// A tiny streaming JSON writer: the caller gives keys and values in order; commas and
// indentation follow from the nesting.
class Json {
 public:
  void Open(std::string_view key, char bracket) {
    Key(key);
    out_ += bracket;
    first_.push_back(true);
  }
  void Close(char bracket) {
    bool empty = first_.back();
    first_.pop_back();
    if (!empty) Newline();
    out_ += bracket;
  }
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
    for (T v : values) text += (text.size() > 1 ? ", " : "") + std::to_string(v);
    Value(key, text + "]");
  }
  void Raw(std::string_view key, const std::string& text) { Value(key, text); }
  std::string Finish() { return std::move(out_) + "\n"; }

 private:
  void Key(std::string_view key) {
    if (!first_.empty()) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
      Newline();
    }
    if (!key.empty()) out_ += JsonString(key) + ": ";
  }
  void Newline() {
    out_ += '\n';
    out_.append(2 * first_.size(), ' ');
  }
  std::string out_;
  std::vector<bool> first_;
};

void Section(Json& json, std::string_view key, uint32_t offset, uint32_t count) {
  json.Open(key, '{');
  json.Number("offset", offset);
  json.Number("fileOffset", FileOffset(offset));
  json.Number("count", count);
  json.Close('}');
}

std::string RealsArray(const Vector3& n) {
  return "[" + Real(n.x) + ", " + Real(n.y) + ", " + Real(n.z) + "]";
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
  if (packet.decoded) {
    const DecodedPacket& d = *packet.decoded;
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
    if (d.hasTexture) {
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
    std::string list = "[";
    for (int k = 0; k < d.normalCount; ++k) list += (k ? ", " : "") + N(d.normals[k]);
    json.Raw("normalIndices", list + "]");
    list = "[";
    for (int k = 0; k < d.vertexCount; ++k) list += (k ? ", " : "") + N(d.vertices[k]);
    json.Raw("vertexIndices", list + "]");
    if (traits.kind == PrimitiveKind::kSprite) {
      json.Open("spriteSize", '{');
      json.Number("width", d.width);
      json.Number("height", d.height);
      json.Close('}');
    }
  }
  json.Close('}');
}

}  // namespace

std::string DumpJson(const DumpModel& model, std::string_view name) {
  Json json;
  json.Open("", '{');
  json.String("file", name);
  json.Number("size", model.size);
  if (model.header) {
    json.Open("header", '{');
    json.Number("identifier", model.header->identifier);
    json.Number("flags", model.header->flags);
    json.Number("objectCount", model.header->objectCount);
    json.Close('}');
    if (model.addresses.resolved) json.Number("addressBase", model.addresses.base);
  } else {
    json.Value("header", "null");
  }
  json.Open("objects", '[');
  for (const DumpObject& object : model.objects) {
    const ObjectEntry& e = object.entry;
    json.Open("", '{');
    json.Number("index", object.index);
    json.Number("entryFileOffset", TmdFile::EntryFileOffset(object.index));
    Section(json, "vertexSection", e.vertexOffset, e.vertexCount);
    Section(json, "normalSection", e.normalOffset, e.normalCount);
    Section(json, "primitiveSection", e.primitiveOffset, e.primitiveCount);
    json.Signed("scale", e.scale);
    json.Open("packets", '[');
    for (const DumpPacket& packet : object.packets) PacketJson(json, packet);
    json.Close(']');
    json.Open("vertices", '[');
    for (const Vector3& v : object.vertices) json.Numbers<int>("", {v.x, v.y, v.z});
    json.Close(']');
    if (object.verticesOf) json.Number("verticesOf", *object.verticesOf);
    json.Open("normals", '[');
    for (const Vector3& n : object.normals) {
      json.Open("", '{');
      json.Numbers<int>("fixed", {n.x, n.y, n.z});
      json.Raw("real", RealsArray(n));
      json.Close('}');
    }
    json.Close(']');
    if (object.normalsOf) json.Number("normalsOf", *object.normalsOf);
    json.Close('}');
  }
  json.Close(']');
  json.Open("problems", '[');
  for (const std::string& problem : model.problems) json.String("", problem);
  json.Close(']');
  json.Close('}');
  return json.Finish();
}

}  // namespace tamrosk2::tmdtool
