// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/gltf_accessors.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "format/little_endian.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Turns accessor entries of a glTF document into plain arrays of floats or unsigned integers.
// Floats and Integers share one path: Checked validates the entry against its use, Dense gathers
// the elements without gaps, PutSparse overwrites the sparse ones, and each component is then
// converted. ViewBytes gives the bounded bytes that Dense and PutSparse read from. Bounds are
// tested before the bytes concerned are read, and a failed test leaves through Fault, so later
// steps can rely on the earlier ones.
constexpr int kByte = TINYGLTF_COMPONENT_TYPE_BYTE;
constexpr int kUnsignedByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
constexpr int kShort = TINYGLTF_COMPONENT_TYPE_SHORT;
constexpr int kUnsignedShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
constexpr int kUnsignedInt = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;

// The bytes of one component, 0 for a type glTF 2.0 has no accessors of (int, double).
size_t ComponentSize(int type) {
  // Checked refuses a size of 0, so the code that divides by this size never meets it.
  switch (type) {
    case kByte:
    case kUnsignedByte:
      return 1;
    case kShort:
    case kUnsignedShort:
      return 2;
    case kUnsignedInt:
    case kFloat:
      return 4;
    default:
      return 0;
  }
}

// 1 to 4 for SCALAR and VEC2 to VEC4; 0 for the matrices, which no use reads.
int ComponentsOf(int type) {
  // tinygltf's constants for VEC2 to VEC4 are the numbers 2 to 4, so the type is its own count;
  // SCALAR's is not 1 and needs its own line.
  if (type == TINYGLTF_TYPE_SCALAR) return 1;
  return type >= TINYGLTF_TYPE_VEC2 && type <= TINYGLTF_TYPE_VEC4 ? type : 0;
}

// True when `count` elements of `size` bytes, `stride` apart from `offset` on, end within
// `length` bytes. No sum or product here can wrap.
bool Fits(uint64_t offset, uint64_t stride, uint64_t count, uint64_t size, uint64_t length) {
  // Must come first, since count - 1 would wrap at 0. No elements may start right at the end.
  if (count == 0) return offset <= length;
  if (offset > length || size > length - offset) return false;
  // The last element needs its size, not a full stride. With offset 4, stride 12, size 12 and
  // length 40, three elements end exactly at 40: (40 - 4 - 12) / 12 = 2 steps are there and 2 are
  // needed. At length 39 only one step is. A stride of 0 divides by 1 instead.
  return count - 1 <= (length - offset - size) / std::max<uint64_t>(stride, 1);
}

// A type other than the two smaller ones is read as four bytes, so callers must let only unsigned
// types come here.
uint32_t UnsignedAt(const uint8_t* p, int type) {
  if (type == kUnsignedByte) return p[0];
  if (type == kUnsignedShort) return GetU16(p);
  return GetU32(p);
}

// A component as glTF reads it into a float: a normalized integer stands for 0 to 1 (or -1
// to 1), its largest value for 1.
float FloatAt(const uint8_t* p, int type, bool normalized) {
  switch (type) {
    case kFloat:
      return std::bit_cast<float>(GetU32(p));
    case kByte: {
      // The cast gives the byte its sign back: 0xFF is -1, not 255.
      float c = static_cast<int8_t>(p[0]);
      // The signed range has one more value below 0 than above; -128 / 127 is about -1.008, and
      // the maximum brings it to -1.
      return normalized ? std::max(c / 127.0f, -1.0f) : c;
    }
    case kUnsignedByte:
      return normalized ? p[0] / 255.0f : p[0];
    case kShort: {
      float c = static_cast<int16_t>(GetU16(p));
      return normalized ? std::max(c / 32767.0f, -1.0f) : c;
    }
    case kUnsignedShort:
      return normalized ? GetU16(p) / 65535.0f : GetU16(p);
    default:
      // `normalized` has no effect on 32-bit integers, and those above 2^24 may be rounded, as a
      // float has 24 bits of precision.
      return static_cast<float>(GetU32(p));
  }
}

std::string Accessor(int index) { return "accessor " + std::to_string(index); }

}  // namespace

// Does not return, which lets callers index or subtract right after a check without an else
// branch.
void AccessorReader::Fault(const std::string& sentence) const {
  throw Failure{kExitFailedCheck, path_ + ": " + sentence};
}

// The gate that the public accessor methods pass first. The result refers into the document's own
// list, so it lives as long as the document.
const tinygltf::Accessor& AccessorReader::Checked(int index, const AccessorUse& use) const {
  const std::vector<tinygltf::Accessor>& accessors = document_.model.accessors;
  if (index < 0 || size_t(index) >= accessors.size()) {
    Fault(std::string(use.what) + " names " + Accessor(index) + ", which the file does not have");
  }
  const tinygltf::Accessor& accessor = accessors[size_t(index)];
  int type = accessor.componentType;
  // The range is tested before ComponentType shifts by type - 5120, because a shift by a negative
  // number or by 32 and more is undefined.
  bool typeAllowed =
      type >= kByte && type < kByte + 32 && (use.componentTypes & ComponentType(type));
  // A matrix has 0 components and so asks for bit 0, which none of the uses in the header sets.
  if (!typeAllowed || !(use.types & Components(ComponentsOf(accessor.type))) ||
      ComponentSize(type) == 0) {
    Fault(Accessor(index) + " cannot be " + use.what +
          ": its type or component type is not one that glTF allows there");
  }
  return accessor;
}

// Looks at the entry only. That the elements really lie inside their buffer view is tested when
// Floats or Integers reads them.
uint64_t AccessorReader::Count(int index, const AccessorUse& use) const {
  return Checked(index, use).count;
}

int AccessorReader::ComponentCount(int index, const AccessorUse& use) const {
  return ComponentsOf(Checked(index, use).type);
}

// Returns a window into the document's buffer, not a copy, so it must not outlive the document.
std::span<const uint8_t> AccessorReader::ViewBytes(int64_t view, const std::string& user) const {
  const std::vector<tinygltf::BufferView>& views = document_.model.bufferViews;
  std::string name = "buffer view " + std::to_string(view);
  if (view < 0 || uint64_t(view) >= views.size()) {
    Fault(user + " names " + name + ", which the file does not have");
  }
  const tinygltf::BufferView& bufferView = views[size_t(view)];
  int buffer = bufferView.buffer;
  if (buffer < 0 || size_t(buffer) >= document_.buffers.size()) {
    Fault(name + " names buffer " + std::to_string(buffer) + ", which the file does not have");
  }
  std::span<const uint8_t> bytes = document_.buffers[size_t(buffer)];
  // The view is tested as byteLength elements of one byte each. This has to precede subspan, which
  // does no checking of its own.
  if (!Fits(bufferView.byteOffset, 1, bufferView.byteLength, 1, bytes.size())) {
    Fault(name + " reaches past the end of buffer " + std::to_string(buffer));
  }
  return bytes.subspan(bufferView.byteOffset, bufferView.byteLength);
}

// Copies the elements next to each other in their stored component type, so that the callers can
// step by component size alone.
std::vector<uint8_t> AccessorReader::Dense(const tinygltf::Accessor& accessor, int index) const {
  size_t elementSize = ComponentSize(accessor.componentType) * size_t(ComponentsOf(accessor.type));
  uint64_t count = accessor.count;
  // Keeps count * elementSize from wrapping, which would allocate too little for the copies that
  // follow. The divisor is at least 1 after Checked.
  if (count > SIZE_MAX / elementSize) Fault(Accessor(index) + " has more elements than fit");
  std::vector<uint8_t> dense;
  if (accessor.bufferView == -1) {
    dense.assign(count * elementSize, 0);  // zeros, as glTF has it, but for the sparse values
  } else {
    std::span<const uint8_t> bytes = ViewBytes(accessor.bufferView, Accessor(index));
    // Indexing is in range because ViewBytes has just accepted this view. A stride of 0 means
    // packed elements; with VEC3 floats and a stride of 24, element 2 is read 48 bytes in and
    // written at byte 24.
    size_t given = document_.model.bufferViews[size_t(accessor.bufferView)].byteStride;
    size_t stride = given != 0 ? given : elementSize;
    if (!Fits(accessor.byteOffset, stride, count, elementSize, bytes.size())) {
      Fault(Accessor(index) + " reaches past the end of buffer view " +
            std::to_string(accessor.bufferView));
    }
    // Sized only after the fit test, so a huge count that the view cannot back asks for no memory.
    dense.resize(count * elementSize);
    for (uint64_t i = 0; i < count; ++i) {
      std::memcpy(dense.data() + i * elementSize, bytes.data() + accessor.byteOffset + i * stride,
                  elementSize);
    }
  }
  // Last, because sparse values replace what the buffer view or the zeros put there.
  if (accessor.sparse.isSparse) PutSparse(accessor, index, elementSize, dense);
  return dense;
}

// `dense` must already hold all of the accessor's elements, as they are overwritten in place.
void AccessorReader::PutSparse(const tinygltf::Accessor& accessor, int index, size_t elementSize,
                               std::vector<uint8_t>& dense) const {
  const auto& sparse = accessor.sparse;
  std::string name = Accessor(index) + "'s sparse ";
  int indexType = sparse.indices.componentType;
  if (indexType != kUnsignedByte && indexType != kUnsignedShort && indexType != kUnsignedInt) {
    Fault(name + "indices are not of an unsigned integer type");
  }
  // These fields are signed; a negative one would become a huge number in the conversions to
  // uint64_t below.
  if (sparse.count < 0 || sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) {
    Fault(name + "count or offsets are below 0");
  }
  uint64_t count = uint64_t(sparse.count), indexSize = ComponentSize(indexType);
  std::span<const uint8_t> indices = ViewBytes(sparse.indices.bufferView, name + "indices");
  // Indices and values are both taken as packed: the stride handed over is the element's own size.
  if (!Fits(uint64_t(sparse.indices.byteOffset), indexSize, count, indexSize, indices.size())) {
    Fault(name + "indices reach past the end of buffer view " +
          std::to_string(sparse.indices.bufferView));
  }
  std::span<const uint8_t> values = ViewBytes(sparse.values.bufferView, name + "values");
  if (!Fits(uint64_t(sparse.values.byteOffset), elementSize, count, elementSize, values.size())) {
    Fault(name + "values reach past the end of buffer view " +
          std::to_string(sparse.values.bufferView));
  }
  for (uint64_t k = 0; k < count; ++k) {
    uint32_t at = UnsignedAt(indices.data() + sparse.indices.byteOffset + k * indexSize, indexType);
    // Tested for each index before its copy, since this alone keeps the write inside `dense`.
    // Should an index occur twice, the later value stays.
    if (at >= accessor.count) {
      Fault(name + "index " + std::to_string(at) + " is not below its count of " +
            std::to_string(accessor.count));
    }
    std::memcpy(dense.data() + size_t(at) * elementSize,
                values.data() + sparse.values.byteOffset + k * elementSize, elementSize);
  }
}

// Gives count times components floats, so element i of a VEC3 starts at 3 * i.
std::vector<float> AccessorReader::Floats(int index, const AccessorUse& use) const {
  const tinygltf::Accessor& accessor = Checked(index, use);
  std::vector<uint8_t> dense = Dense(accessor, index);
  size_t size = ComponentSize(accessor.componentType);
  // Either side can ask for normalizing, so a use that demands it overrides a file that does not
  // set the flag. Float components are unaffected.
  bool normalized = accessor.normalized || use.normalizedIntegers;
  std::vector<float> out(dense.size() / size);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = FloatAt(dense.data() + i * size, accessor.componentType, normalized);
  }
  return out;
}

// The accessor's normalized flag is not looked at. `use` must allow unsigned types only, as
// kIndicesUse does, because UnsignedAt tells no others apart.
std::vector<uint32_t> AccessorReader::Integers(int index, const AccessorUse& use) const {
  const tinygltf::Accessor& accessor = Checked(index, use);
  std::vector<uint8_t> dense = Dense(accessor, index);
  size_t size = ComponentSize(accessor.componentType);
  std::vector<uint32_t> out(dense.size() / size);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = UnsignedAt(dense.data() + i * size, accessor.componentType);
  }
  return out;
}

}  // namespace tamrosk2::tmdtool::import
