// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-made TMD and TIM files for the tmdtool tests, byte by byte from the file format, and a
// runner for the built tmdtool program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool::testing {

std::string Bytes(std::initializer_list<int> bytes);
std::string Words(std::initializer_list<uint32_t> words);  // little-endian 32-bit words
std::string Pair(uint32_t low, uint32_t high);             // two 16-bit halves of one word
std::string Vector(int x, int y, int z);                   // a vertex or normal entry
std::string Header(uint32_t objects);

inline std::span<const uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Two objects, 212 bytes, every section where the linker would put it:
//   object 0 (entry at 12): 4 vertices at file offset 148, 1 normal at 204, packets at 68:
//     packet 0 at 68:  mode 0x28, flat lit quadrilateral (200, 40, 40), normal 0, vertices 0-3
//     packet 1 at 88:  mode 0x25, flat unlit textured triangle, flag 1, colour (128, 128, 128),
//                      uv (0, 0) (16, 0) (0, 16), texture page 0x000a, CLUT 0x7800
//   object 1 (entry at 40): 3 vertices at 180, no normals (offset 200, file offset 212):
//     packet 0 at 116: mode 0x50, two-colour line (255, 0, 0) to (0, 0, 255), vertices 0, 1
//     packet 1 at 132: mode 0x64, free-size sprite at vertex 2, flag 1, 32 x 24 texels from
//                      (0, 0), texture page 0x008b, CLUT 0x7840
std::string TwoObjects();

// File offsets in TwoObjects(), for the tests that change one byte.
namespace at {
inline constexpr size_t kIdentifier = 0, kFlags = 4, kObjectCount = 8;
inline constexpr size_t kObject0 = 12, kObject1 = 40;  // entries; word k at + 4k
inline constexpr size_t kPacket0 = 68, kPacket1 = 88, kPacket2 = 116, kPacket3 = 132;
inline constexpr size_t kVertices0 = 148, kVertices1 = 180, kNormals0 = 204, kEnd = 212;
}  // namespace at

void SetU32(std::string& bytes, size_t offset, uint32_t value);
void SetU16(std::string& bytes, size_t offset, uint32_t value);

// A block's rectangle and words, as the TIM codec holds it.
using tmdtool::TimBlock;
// A whole TIM file: identifier 0x10, `flags` (bit 3 when `clut` has words), the CLUT block
// when it has words, then the image block.
std::string Tim(uint32_t flags, const TimBlock& clut, const TimBlock& image);

struct ToolRun {
  std::string out, err;
  int status = -1;
};
// Runs the built tmdtool with `args` in `directory`.
ToolRun RunTmdtool(const std::string& directory, const std::vector<std::string>& args);

}  // namespace tamrosk2::tmdtool::testing
