// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/handover.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

#include "format/little_endian.h"

namespace tamrosk2::tmdtool::import {
namespace {

constexpr uint8_t kMagic[4] = {'T', 'K', 'H', 'O'};
// Fields are written without tags and found by their order alone, so a change of layout on either
// side needs a new version.
constexpr uint16_t kVersion = 1;
constexpr uint8_t kModelKind = 0;
constexpr uint8_t kFailureKind = 1;
// Names from a model file are short (Assimp keeps 1,024 bytes of each); a path is a directory
// and a name. A megabyte holds any of them and still stops a count from asking for gigabytes.
constexpr uint32_t kMaxString = 1 << 20;

// The fewest bytes each entry of a list takes, which bounds the count the bytes left allow.
constexpr size_t kStringBytes = 4;
// Three empty strings and an image of no bytes: 16. These sizes must never exceed what the
// smallest entry really takes, or Reader::Count would refuse valid data.
constexpr size_t kTextureBytes = 3 * kStringBytes + 4;
constexpr size_t kMaterialBytes = kStringBytes + 3 * 4 + 1 + 4;
constexpr size_t kGroupBytes = kStringBytes + 4 + 4;
// The six counts are those of positions, normals, texture coordinates, colours, triangles and
// lines; then come the 8 bytes of points and the mirroring byte, 41 in all.
constexpr size_t kMeshBytes = kStringBytes + 4 + 6 * 4 + 8 + 1;

class Writer {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U32(uint32_t value) {
    uint8_t word[4];
    PutU32(word, value);
    bytes_.insert(bytes_.end(), word, word + 4);
  }
  void U64(uint64_t value) {
    // Low half first, the order in which Reader::U64 puts them together.
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
  }
  // The bits travel unchanged, so NaN and -0 come through as they are.
  void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
  void Count(size_t count) {
    // The count's field has 32 bits. A larger number cut to fit would make the reader take the
    // entries that follow for other fields.
    if (count > UINT32_MAX) throw Failure{kExitFailedCheck, "the model holds too many parts"};
    U32(static_cast<uint32_t>(count));
  }
  // Length first, then the bytes, without the bound that String sets: an image may well be larger
  // than kMaxString.
  void Bytes(std::string_view bytes) {
    Count(bytes.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void String(std::string_view text) {
    // The same bound as in Reader::String, so that no name is written that the reading side would
    // refuse.
    if (text.size() > kMaxString) {
      throw Failure{kExitFailedCheck,
                    "the model holds a name longer than " + std::to_string(kMaxString) + " bytes"};
    }
    Bytes(text);
  }
  void Strings(const std::vector<std::string>& strings) {
    Count(strings.size());
    for (const std::string& text : strings) String(text);
  }
  void Header(uint8_t kind) {
    bytes_.insert(bytes_.end(), kMagic, kMagic + 4);
    // The version fills the low 16 bits and the kind the high ones: a failure of version 1 is the
    // word 0x00010001.
    U32(kVersion | uint32_t{kind} << 16);
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// ReadMesh reads these fields back in this very order; the two must change together, and
// kMeshBytes with them.
void WriteMesh(Writer& out, const SourceMesh& mesh) {
  out.String(mesh.name);
  out.U32(mesh.material);
  for (const std::vector<Vec3<float>>* list : {&mesh.positions, &mesh.normals}) {
    out.Count(list->size());
    for (const Vec3<float>& v : *list) out.F32(v.x), out.F32(v.y), out.F32(v.z);
  }
  out.Count(mesh.uvs.size());
  for (const Vec2& uv : mesh.uvs) out.F32(uv.u), out.F32(uv.v);
  out.Count(mesh.colours.size());
  for (const Colour& c : mesh.colours) out.F32(c.r), out.F32(c.g), out.F32(c.b);
  for (const std::vector<uint32_t>* list : {&mesh.triangles, &mesh.lines}) {
    out.Count(list->size());
    for (uint32_t index : *list) out.U32(index);
  }
  out.U64(mesh.points);
  out.U8(mesh.mirrored ? 1 : 0);
}

// The reading side: every read checks the bytes left, every failure is the one message.
class Reader {
 public:
  // The bytes are not copied: they must stay in place while the reader is in use.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  [[noreturn]] static void Malformed(const std::string& what) {
    throw Failure{kExitFailedCheck, "the model reader's hand-over is malformed: " + what};
  }

  // Cannot wrap, because Take moves at_ only after checking the size against the bytes left.
  size_t Left() const { return bytes_.size() - at_; }
  const uint8_t* Take(size_t size) {
    // Compared with what is left instead of adding to at_, a sum that could overflow. Asking for 4
    // bytes with 1 left reports 3 bytes early.
    if (size > Left()) Malformed("it ends " + std::to_string(size - Left()) + " bytes early");
    const uint8_t* p = bytes_.data() + at_;
    at_ += size;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint32_t U32() { return GetU32(Take(4)); }
  uint64_t U64() {
    // Read in a statement of its own because C++ does not fix which operand of | is evaluated
    // first, and the low half must be taken first.
    uint64_t low = U32();
    return low | uint64_t{U32()} << 32;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  float Finite(const char* what) {
    float value = F32();
    if (!std::isfinite(value)) Malformed(std::string(what) + " is not a finite number");
    return value;
  }
  // A list's count, each entry taking at least `each` bytes: no larger than the bytes left
  // can hold, so that nothing is allocated for entries that are not there.
  uint32_t Count(size_t each, const char* what) {
    uint32_t count = U32();
    // Dividing avoids the overflow that count * each could have. With 100 bytes left and 12 a
    // position, 8 are accepted and 9 refused.
    if (count > Left() / each) {
      Malformed(std::string(what) + ": " + std::to_string(count) + " do not fit the " +
                std::to_string(Left()) + " bytes left");
    }
    return count;
  }
  std::string String() {
    uint32_t size = U32();
    if (size > kMaxString) Malformed("a string of " + std::to_string(size) + " bytes");
    const uint8_t* p = Take(size);
    // Made from a pointer and a length, so zero bytes inside the text are kept.
    return std::string(reinterpret_cast<const char*>(p), size);
  }
  void End() {
    if (Left() != 0) Malformed(std::to_string(Left()) + " bytes after its end");
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// An attribute list of `Entry`, each `floats` floats: empty, or one entry a position.
template <typename Entry, size_t floats, typename Make>
std::vector<Entry> ReadAttribute(Reader& in, size_t positions, const char* what, Make make) {
  uint32_t count = in.Count(4 * floats, what);
  // 0 stands for a mesh without this attribute. Any other count must match, since the entries
  // belong to the positions by index.
  if (count != 0 && count != positions) {
    Reader::Malformed(std::string(what) + ": " + std::to_string(count) + " for " +
                      std::to_string(positions) + " positions");
  }
  std::vector<Entry> list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) list.push_back(make());
  return list;
}

// Triangle or line indices: whole primitives, each index below `positions`, the positions it
// names finite.
std::vector<uint32_t> ReadIndices(Reader& in, const std::vector<Vec3<float>>& positions,
                                  uint32_t corners, const char* what) {
  uint32_t count = in.Count(4, what);
  // With 3 corners, 8 indices are refused rather than cut to 6.
  if (count % corners != 0) {
    Reader::Malformed(std::string(what) + ": " + std::to_string(count) + " indices");
  }
  std::vector<uint32_t> indices(count);
  for (uint32_t& index : indices) {
    index = in.U32();
    // Needs the mesh's positions read beforehand. A mesh without positions can have no indices, as
    // even index 0 is refused.
    if (index >= positions.size()) {
      Reader::Malformed(std::string(what) + ": index " + std::to_string(index) + " of " +
                        std::to_string(positions.size()) + " positions");
    }
    // Only positions that a triangle or line uses are checked; one that no index names may be NaN
    // or infinite.
    const Vec3<float>& p = positions[index];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      Reader::Malformed("a corner's position is not a finite number");
    }
  }
  return indices;
}

SourceMesh ReadMesh(Reader& in, size_t materials) {
  SourceMesh mesh;
  mesh.name = in.String();
  mesh.material = in.U32();
  // The count is of materials already read, so a model without materials cannot hold a mesh.
  if (mesh.material >= materials) {
    Reader::Malformed("material " + std::to_string(mesh.material) + " of " +
                      std::to_string(materials));
  }
  uint32_t count = in.Count(12, "positions");
  mesh.positions.reserve(count);
  // Braces evaluate their items from left to right, which takes x, y and z in the order written.
  // The arguments of an ordinary function call have no such order.
  for (uint32_t i = 0; i < count; ++i) mesh.positions.push_back({in.F32(), in.F32(), in.F32()});
  // Normals are not held to finite numbers, unlike colours: NormalMatrixOf gives NaN for a node
  // that flattens its mesh.
  mesh.normals = ReadAttribute<Vec3<float>, 3>(in, count, "normals", [&in] {
    return Vec3<float>{in.F32(), in.F32(), in.F32()};
  });
  mesh.uvs = ReadAttribute<Vec2, 2>(in, count, "texture coordinates", [&in] {
    return Vec2{in.F32(), in.F32()};
  });
  mesh.colours = ReadAttribute<Colour, 3>(in, count, "colours", [&in] {
    return Colour{in.Finite("a colour"), in.Finite("a colour"), in.Finite("a colour")};
  });
  mesh.triangles = ReadIndices(in, mesh.positions, 3, "triangles");
  mesh.lines = ReadIndices(in, mesh.positions, 2, "lines");
  mesh.points = in.U64();
  uint8_t mirrored = in.U8();
  if (mirrored > 1) Reader::Malformed("a mesh's mirroring is " + std::to_string(mirrored));
  mesh.mirrored = mirrored == 1;
  return mesh;
}

SourceMaterial ReadMaterial(Reader& in, size_t textures) {
  SourceMaterial material;
  material.name = in.String();
  material.base = {in.Finite("a material's colour"), in.Finite("a material's colour"),
                   in.Finite("a material's colour")};
  uint8_t flags = in.U8();
  // Bit 0 is unlit and bit 1 double-sided, so 3 means both and anything above has bits that
  // EncodeModel does not write.
  if (flags > 3) Reader::Malformed("a material's flags are " + std::to_string(flags));
  material.unlit = flags & 1;
  material.doubleSided = flags & 2;
  // -1 is written as 0xFFFFFFFF and the cast brings it back. It is the one value accepted that is
  // not an index into the textures; the sign is tested before the cast to size_t, which would turn
  // a negative number into a huge one.
  int32_t texture = static_cast<int32_t>(in.U32());
  if (texture < -1 || (texture >= 0 && size_t(texture) >= textures)) {
    Reader::Malformed("texture " + std::to_string(texture) + " of " + std::to_string(textures));
  }
  material.texture = texture;
  return material;
}

SourceTexture ReadTexture(Reader& in) {
  SourceTexture texture;
  texture.name = in.String();
  texture.path = in.String();
  texture.besideModel = in.String();
  // Bounded by the bytes left alone, one for each byte of the image.
  uint32_t size = in.Count(1, "an image's bytes");
  const uint8_t* p = in.Take(size);
  texture.bytes.assign(p, p + size);
  return texture;
}

std::vector<std::string> ReadStrings(Reader& in, const char* what) {
  std::vector<std::string> strings(in.Count(kStringBytes, what));
  for (std::string& text : strings) text = in.String();
  return strings;
}

// The model is only partly filled at this point: its materials and top-level names must already be
// there, as the group and its meshes are checked against them.
SourceGroup ReadGroup(Reader& in, const SourceModel& model) {
  SourceGroup group;
  group.name = in.String();
  group.topLevel = in.U32();
  if (group.topLevel >= model.topLevelNames.size()) {
    Reader::Malformed("top-level node " + std::to_string(group.topLevel) + " of " +
                      std::to_string(model.topLevelNames.size()));
  }
  group.meshes.resize(in.Count(kMeshBytes, "meshes"));
  for (SourceMesh& mesh : group.meshes) mesh = ReadMesh(in, model.materials.size());
  return group;
}

// Textures come before materials, and materials and top-level names before groups, so that every
// index can be checked against a finished list as soon as it is read.
SourceModel ReadSourceModel(Reader& in) {
  SourceModel model;
  // The count is bounded before resize allocates: 160 bytes left allow at most 10 textures.
  model.textures.resize(in.Count(kTextureBytes, "textures"));
  for (SourceTexture& texture : model.textures) texture = ReadTexture(in);
  model.materials.resize(in.Count(kMaterialBytes, "materials"));
  for (SourceMaterial& material : model.materials)
    material = ReadMaterial(in, model.textures.size());
  model.topLevelNames = ReadStrings(in, "top-level names");
  model.groups.resize(in.Count(kGroupBytes, "groups"));
  for (SourceGroup& group : model.groups) group = ReadGroup(in, model);
  model.notes = ReadStrings(in, "notes");
  in.End();
  return model;
}

Failure ReadFailure(Reader& in) {
  int32_t status = static_cast<int32_t>(in.U32());
  // Only the two failing statuses are taken, so a failure cannot arrive with status 0 and pass for
  // success.
  if (status != kExitFailedCheck && status != kExitUsageOrIo) {
    Reader::Malformed("exit status " + std::to_string(status));
  }
  std::string sentence = in.String();
  in.End();
  if (sentence.empty()) Reader::Malformed("a failure without a message");
  return Failure{status, std::move(sentence)};
}

}  // namespace

// The counterpart of ReadSourceModel, section for section. Throws Failure for a name longer than
// kMaxString or a list whose count does not fit 32 bits.
std::vector<uint8_t> EncodeModel(const SourceModel& model) {
  Writer out;
  out.Header(kModelKind);
  out.Count(model.textures.size());
  for (const SourceTexture& texture : model.textures) {
    out.String(texture.name);
    out.String(texture.path);
    out.String(texture.besideModel);
    out.Bytes(std::string_view(reinterpret_cast<const char*>(texture.bytes.data()),
                               texture.bytes.size()));
  }
  out.Count(model.materials.size());
  for (const SourceMaterial& material : model.materials) {
    out.String(material.name);
    out.F32(material.base.r), out.F32(material.base.g), out.F32(material.base.b);
    out.U8(static_cast<uint8_t>((material.unlit ? 1 : 0) | (material.doubleSided ? 2 : 0)));
    out.U32(static_cast<uint32_t>(material.texture));
  }
  out.Strings(model.topLevelNames);
  out.Count(model.groups.size());
  for (const SourceGroup& group : model.groups) {
    out.String(group.name);
    out.U32(group.topLevel);
    out.Count(group.meshes.size());
    for (const SourceMesh& mesh : group.meshes) WriteMesh(out, mesh);
  }
  out.Strings(model.notes);
  return out.Take();
}

std::vector<uint8_t> EncodeFailure(const Failure& failure) {
  Writer out;
  out.Header(kFailureKind);
  out.U32(static_cast<uint32_t>(failure.exitStatus));
  // Cut instead of refused: String would throw for a longer sentence, and the failure being
  // reported would be lost behind that one.
  out.String(std::string_view(failure.sentence).substr(0, kMaxString));
  return out.Take();
}

// A Failure that is returned is one that was handed over; a Failure that is thrown means the bytes
// themselves are malformed. DecodeModel throws both alike.
std::variant<SourceModel, Failure> DecodeHandOver(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  const uint8_t* magic = in.Take(4);
  if (!std::equal(magic, magic + 4, kMagic)) Reader::Malformed("it does not begin with TKHO");
  uint32_t word = in.U32();
  // Checked before the kind and the body, whose meaning depends on the version.
  if ((word & 0xFFFF) != kVersion) {
    Reader::Malformed("version " + std::to_string(word & 0xFFFF) + ", not " +
                      std::to_string(kVersion));
  }
  uint32_t kind = word >> 16;
  if (kind == kFailureKind) return ReadFailure(in);
  if (kind != kModelKind) Reader::Malformed("kind " + std::to_string(kind));
  return ReadSourceModel(in);
}

SourceModel DecodeModel(std::span<const uint8_t> bytes) {
  std::variant<SourceModel, Failure> handedOver = DecodeHandOver(bytes);
  // Throws the stored Failure itself, moved out, so its status and sentence reach the caller as
  // they were handed over.
  if (Failure* failure = std::get_if<Failure>(&handedOver)) throw std::move(*failure);
  return std::get<SourceModel>(std::move(handedOver));
}

}  // namespace tamrosk2::tmdtool::import
