// SPDX-License-Identifier: GPL-3.0-or-later
// No TMD file at all, told from a TMD file with faults: the first word and the structure both
// wrong, each kind of file named where its first bytes show it.
#include "tmdtool/tmd/file_kind.h"

#include <gtest/gtest.h>

#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

// Checks the sentence that NotTmdFile gives for bytes that are no TMD file, and the empty string
// it gives otherwise. Both tests go through NotTmd, which wraps the bytes in a TmdFile first. One
// test feeds files wrong in identifier and structure alike, the other files with at most one of
// the two faults, which must stay TMD files so that the checks can report on them.
std::string NotTmd(const std::string& bytes) { return NotTmdFile(TmdFile(AsBytes(bytes))); }

TEST(TmdtoolFileKind, AWrongIdentifierOverAStructureThatCannotBeReadIsNoTmdFile) {
  // The word quoted before this ending is the first four bytes read little-endian, so PNG's 89 50
  // 4E 47 gives 0x474e5089. Files under 12 bytes get their length instead.
  const std::string tail = ", a TMD file with 0x00000041)";
  const std::pair<std::string, std::string> cases[] = {
      {Tim(8, {0, 480, 16, 1, std::vector<uint16_t>(16, 0)}, {640, 0, 4, 4, {}}),
       "not a TMD file but a TIM image (it starts with 0x00000010" + tail},
      {"\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IHDR",
       "not a TMD file but a PNG image (it starts with 0x474e5089" + tail},
      {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}) + "JFIF",
       "not a TMD file but a JPEG image (it starts with 0xe0ffd8ff" + tail},
      {"glTF" + Words({2, 1200}),
       "not a TMD file but a binary glTF file (it starts with 0x46546c67" + tail},
      {"{\"asset\":{\"version\":\"2.0\"}}",
       "not a TMD file but JSON, such as a glTF file (it starts with 0x7361227b" + tail},
      {"@RSD940102\nPLY=m.ply\n", "not a TMD file but RSD text (it starts with 0x44535240" + tail},
      {"@PLY940102\n", "not a TMD file but a PLY file (it starts with 0x594c5040" + tail},
      {"@MAT940102\n", "not a TMD file but a MAT file (it starts with 0x54414d40" + tail},
      {"@GRP940102\n", "not a TMD file but a GRP file (it starts with 0x50524740" + tail},
      {"PLY=m.ply\n", "not a TMD file (it starts with 0x3d594c50" + tail},
      // An object table that fits, but offsets that are addresses no one base reads.
      {Words({0x42, 1, 1, 0x500, 0, 0x500, 0, 0x500, 1, 0}),
       "not a TMD file (it starts with 0x00000042" + tail},
      {Bytes({0x41, 0, 0}), "not a TMD file (it is 3 bytes long, a TMD file at least 12)"},
      {"", "not a TMD file (it is 0 bytes long, a TMD file at least 12)"},
  };
  for (const auto& [bytes, sentence] : cases) EXPECT_EQ(NotTmd(bytes), sentence) << bytes;
}

TEST(TmdtoolFileKind, EitherFaultAloneLeavesATmdFileForTheChecks) {
  std::string otherIdentifier = TwoObjects();
  // Only the identifier is wrong here; the object table and its sections can still be read.
  SetU32(otherIdentifier, at::kIdentifier, 0x42);
  std::string tableTooLong = TwoObjects();
  // Nine entries of 28 bytes after the 12-byte header would end at 264, past the 212 bytes of the
  // file.
  SetU32(tableTooLong, at::kObjectCount, 9);
  std::string addresses = TwoObjects();
  SetU32(addresses, at::kFlags, 1);
  // Word 4 of an entry is its packet offset. With flag 1 set the offsets count as addresses, and
  // this one no longer fits the others under one base.
  SetU32(addresses, at::kObject1 + 16, 0x104);
  const std::pair<const char*, std::string> cases[] = {
      {"whole", TwoObjects()},
      {"another identifier", otherIdentifier},
      {"empty, another identifier", Words({0x42, 0, 0})},
      {"a table past the end", tableTooLong},
      {"cut inside the header", TwoObjects().substr(0, 4)},
      {"addresses no base reads", addresses},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(NotTmd(bytes), "") << name;
}

}  // namespace
}  // namespace tamrosk2::tmdtool
