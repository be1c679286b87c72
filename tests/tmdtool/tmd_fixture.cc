// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "support/test_support.h"

namespace tamrosk2::tmdtool::testing {

using tamrosk2::testing::U16;
using tamrosk2::testing::U32;

// Each int is cut to its low eight bits, so 200 becomes the byte 0xC8. Like the other builders
// here it returns a string that callers join with +, so the order of the joins is the layout of
// the file.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

std::string Words(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) out += U32(w);
  return out;
}

std::string Pair(uint32_t low, uint32_t high) { return U16(low) + U16(high); }

// The mask gives negative components their 16-bit two's complement form: -50 becomes 0xFFCE. The
// zero half pads the entry to 8 bytes.
std::string Vector(int x, int y, int z) {
  return U16(x & 0xFFFF) + U16(y & 0xFFFF) + U16(z & 0xFFFF) + U16(0);
}

std::string Header(uint32_t objects) { return Words({0x41, 0, objects}); }

std::string TwoObjects() {
  // Table offsets count from file offset 12: packets at 56 and 104, vertices at 136 and 168,
  // normals at 192 and 200.
  std::string file =
      Header(2) + Words({136, 4, 192, 1, 56, 2, 0}) + Words({168, 3, 200, 0, 104, 2, 0});
  // The second byte counts the 32-bit words after the 4-byte packet header: 4 here, so this packet
  // takes 20 bytes and the next one starts at 88.
  file += Bytes({5, 4, 0, 0x28, 200, 40, 40, 0x28}) + Pair(0, 0) + Pair(1, 2) + Pair(3, 0);
  file += Bytes({7, 6, 1, 0x25}) + Bytes({0, 0}) + U16(0x7800) + Bytes({16, 0}) + U16(0x000A) +
          Bytes({0, 16, 0, 0}) + Bytes({128, 128, 128, 0}) + Pair(0, 1) + Pair(2, 0);
  file += Bytes({4, 3, 0, 0x50, 255, 0, 0, 0x50, 0, 0, 255, 0}) + Pair(0, 1);
  file += Bytes({5, 3, 1, 0x64}) + Pair(2, 0x008B) + Bytes({0, 0}) + U16(0x7840) + Pair(32, 24);
  file += Vector(0, 0, 0) + Vector(100, 0, 0) + Vector(0, 100, 0) + Vector(100, 100, 0);
  file += Vector(0, 0, 0) + Vector(0, -50, 0) + Vector(10, 20, 30);
  file += Vector(0, 0, -4096);
  return file;
}

// Overwrites in place: the file keeps its length as long as `offset` + 4 lies within it.
void SetU32(std::string& bytes, size_t offset, uint32_t value) {
  bytes.replace(offset, 4, U32(value));
}

void SetU16(std::string& bytes, size_t offset, uint32_t value) {
  bytes.replace(offset, 2, U16(value));
}

namespace {
// The length word counts itself and the 8-byte rectangle, hence the 12: a block of 16 words says
// 44. Width and height are not checked against the number of words.
std::string Block(const TimBlock& block) {
  std::string data;
  for (uint16_t w : block.words) data += U16(w);
  return U32(12 + static_cast<uint32_t>(data.size())) + U16(block.x) + U16(block.y) +
         U16(block.width) + U16(block.height) + data;
}
}  // namespace

std::string Tim(uint32_t flags, const TimBlock& clut, const TimBlock& image) {
  std::string out = U32(0x10) + U32(flags);
  if (!clut.words.empty()) out += Block(clut);
  return out + Block(image);
}

ToolRun RunTmdtool(const std::string& directory, const std::vector<std::string>& args) {
  tamrosk2::testing::ProgramRun run;
  run.directory = directory;
  run.argv = {TMDTOOL_BINARY};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.captureError = true;
  run.timeoutSeconds = 120;
  tamrosk2::testing::ProgramResult done = tamrosk2::testing::RunProgram(run);
  return {std::move(done.out), std::move(done.err), done.status};
}

}  // namespace tamrosk2::tmdtool::testing
