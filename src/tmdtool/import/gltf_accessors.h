// SPDX-License-Identifier: GPL-3.0-or-later
// The data of a glTF file's accessors, as the glTF reader takes it: every accessor checked for
// the types its use allows, its elements (and its sparse indices and values) checked to lie
// inside their buffer view and every buffer view inside its buffer before a byte is read, all
// of it counted in 64 bits that refuse to wrap. tinygltf parses the entries and leaves these
// checks to its caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tmdtool/import/gltf_document.h"

namespace tamrosk2::tmdtool::import {

// What an accessor may be for one of its uses.
struct AccessorUse {
  const char* what;         // for messages: "POSITION", "indices"
  uint32_t types;           // a bit for each of 1 to 4 components (SCALAR to VEC4) allowed
  uint32_t componentTypes;  // a bit for each component type allowed, 5120 (byte) as bit 0
  bool normalizedIntegers;  // integer components stand for 0..1 (-1..1), whatever the file says
};

// The bit of `n` components in AccessorUse::types, and that of the component type `type`
// (TINYGLTF_COMPONENT_TYPE_*, 5120 to 5126) in AccessorUse::componentTypes. Never fail.
inline constexpr uint32_t Components(int n) { return 1u << n; }
inline constexpr uint32_t ComponentType(int type) {
  return 1u << (type - TINYGLTF_COMPONENT_TYPE_BYTE);
}

inline constexpr uint32_t kFloatComponents = ComponentType(TINYGLTF_COMPONENT_TYPE_FLOAT);
inline constexpr uint32_t kSignedComponents =
    ComponentType(TINYGLTF_COMPONENT_TYPE_BYTE) | ComponentType(TINYGLTF_COMPONENT_TYPE_SHORT);
inline constexpr uint32_t kUnsignedComponents =
    ComponentType(TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) |
    ComponentType(TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);

// The attributes the reader takes and what glTF allows each to be (with the integer forms
// of KHR_mesh_quantization), and the indices.
inline constexpr AccessorUse kPositionUse{
    "POSITION", Components(3), kFloatComponents | kSignedComponents | kUnsignedComponents, false};
inline constexpr AccessorUse kNormalUse{"NORMAL", Components(3),
                                        kFloatComponents | kSignedComponents, true};
inline constexpr AccessorUse kTexcoordUse{
    "TEXCOORD_0", Components(2), kFloatComponents | kSignedComponents | kUnsignedComponents, false};
inline constexpr AccessorUse kColourUse{"COLOR_0", Components(3) | Components(4),
                                        kFloatComponents | kUnsignedComponents, true};
inline constexpr AccessorUse kIndicesUse{
    "indices", Components(1),
    kUnsignedComponents | ComponentType(TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT), false};

// Reads the accessors of `document`, which must outlive it, for the file `path`.
class AccessorReader {
 public:
  // Never fails.
  AccessorReader(const GltfDocument& document, const std::string& path)
      : document_(document), path_(path) {}

  // The count of elements of accessor `index`, which must exist and be of a type and
  // component type that `use` allows. Throws Failure (status 1) naming the file and the
  // accessor for one that does not or is not.
  uint64_t Count(int index, const AccessorUse& use) const;

  // The number of components of each element of accessor `index` (1 to 4). Throws as Count.
  int ComponentCount(int index, const AccessorUse& use) const;

  // Every component of every element of accessor `index`, as Count checks it, one element
  // after another: floats as they are, integers as glTF converts normalized ones (255 is 1,
  // -127 and -128 are -1) or as whole numbers. An accessor without a buffer view is all zeros
  // but for its sparse values. Throws Failure (status 1) naming the file and the accessor
  // for one whose elements, sparse indices or sparse values do not lie inside their buffer
  // view, a buffer view that does not lie inside its buffer, or a sparse index that is not
  // below the accessor's count; std::bad_alloc when memory runs out.
  std::vector<float> Floats(int index, const AccessorUse& use) const;

  // The same of an accessor of integers (its components as they are), as Floats reads them.
  std::vector<uint32_t> Integers(int index, const AccessorUse& use) const;

  // The bytes of buffer view `view`, which `user` names (for messages). Throws Failure
  // (status 1) naming the file for a view the file does not have, or one that does not lie
  // inside its buffer.
  std::span<const uint8_t> ViewBytes(int64_t view, const std::string& user) const;

 private:
  const tinygltf::Accessor& Checked(int index, const AccessorUse& use) const;
  std::vector<uint8_t> Dense(const tinygltf::Accessor& accessor, int index) const;
  void PutSparse(const tinygltf::Accessor& accessor, int index, size_t elementSize,
                 std::vector<uint8_t>& dense) const;
  [[noreturn]] void Fault(const std::string& sentence) const;

  const GltfDocument& document_;
  const std::string& path_;
};

}  // namespace tamrosk2::tmdtool::import
