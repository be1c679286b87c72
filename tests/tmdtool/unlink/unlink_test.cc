// SPDX-License-Identifier: GPL-3.0-or-later
// The unlinker in memory: the text it writes for each kind of packet, what it finds the RSD
// format cannot say, and the files it refuses.
#include "tmdtool/unlink/unlink.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tmdtool/failure_of.h"
#include "tmdtool/tmd_fixture.h"
#include "tmdtool/unlink/set_text.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

UnlinkOptions Options(std::vector<TimInput> tims, bool grouped, std::string stem) {
  UnlinkOptions options;
  options.stem = std::move(stem);
  options.tims = std::move(tims);
  options.grouped = grouped;
  return options;
}

// The sets of the file; a refusal ends the test with its sentence.
UnlinkResult UnlinkBytes(const std::string& bytes, std::vector<TimInput> tims = {},
                         bool grouped = false, std::string stem = "m") {
  try {
    return Unlink(AsBytes(bytes), Options(std::move(tims), grouped, std::move(stem)));
  } catch (const Failure& failure) {
    throw std::runtime_error("refused: " + failure.sentence);
  }
}

// Why the file cannot be unlinked; status -1 when it can.
Failure Refusal(const std::string& bytes, std::vector<TimInput> tims = {}, std::string stem = "m") {
  UnlinkOptions options = Options(std::move(tims), false, std::move(stem));
  return FailureOf([&] { Unlink(AsBytes(bytes), options); });
}

uint32_t GetWord(const std::string& bytes, size_t offset) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

// The text of the set's file `name`, as the unlinker would write it.
std::string FileText(const UnlinkResult& result, const std::string& name) {
  for (const SetFile& file : SetFiles(result.sets, result.tims)) {
    if (file.name == name) return file.bytes;
  }
  return "(no file " + name + ")";
}

std::string AllDifferences(const UnlinkResult& result) {
  std::string text;
  for (const std::string& d : result.differences) text += d + "\n";
  return text;
}

TEST(Unlink, WritesEachPacketAsOnePolygonLineAndOneMatLine) {
  UnlinkResult result = UnlinkBytes(TwoObjects());
  EXPECT_EQ(AllDifferences(result), "");
  ASSERT_EQ(result.sets.size(), 2u);
  EXPECT_EQ(result.sets[0].stem, "m_00");
  EXPECT_EQ(result.sets[1].stem, "m_01");
  const std::string file = TwoObjects();
  EXPECT_EQ(result.relinked, std::vector<uint8_t>(file.begin(), file.end()));
  // Neither texture came with --tim: a TIM file of its own for each pair, image at the corner.
  ASSERT_EQ(result.tims.size(), 2u);
  EXPECT_EQ(result.tims[0].name, "m_tex00.tim");
  EXPECT_EQ(result.tims[0].source, "");
  EXPECT_EQ(FileText(result, "m_00.ply"),
            "# vertices, normals, polygons\n4 1 2\n# vertices\n0 0 0\n100 0 0\n0 100 0\n"
            "100 100 0\n# normals\n0 0 -1\n"
            "# polygons: kind, 4 vertex indices, 4 normal indices\n"
            "1 0 1 2 3 0 0 0 0\n0 0 1 2 0 0 0 0 0\n");
  // Lit flat quadrilateral of material C; unlit textured triangle with a placeholder U3 V3.
  EXPECT_EQ(FileText(result, "m_00.mat"),
            "# materials\n2\n0 0 F C 200 40 40\n1 1 F T 0 0 0 16 0 0 16 0 0 128 128 128\n");
  // Two-colour line; free-size sprite with its width and height as vertex indices 1 and 2.
  EXPECT_EQ(FileText(result, "m_01.mat"),
            "# materials\n2\n0 0 F G 255 0 0 0 0 255\n1 0 F T 0 0 0\n");
  EXPECT_NE(FileText(result, "m_01.ply").find("\n2 0 1 0 0 0 0 0 0\n3 2 32 24 0 0 0 0 0\n"),
            std::string::npos);
  EXPECT_EQ(FileText(result, "m_00.grp"), "# groups\n1\ngroup0 1 2\n0-1\n");
  EXPECT_EQ(FileText(result, "m_01.rsd"),
            "# RSD set written by tmdtool unlink\nPLY=m_01.ply\nMAT=m_01.mat\nGRP=m_01.grp\n"
            "NTEX=1\nTEX[0]=m_tex01.tim\n");
}

// A --tim image of the first packet's pair at (648, 16) in its 4-bit page: coordinates count
// from its corner, 8 x 4 = 32 texels to the right and 16 lines down.
TEST(Unlink, CoordinatesCountFromTheCornerOfTheImageGiven) {
  TimBlock clut{0, 480, 16, 1, std::vector<uint16_t>(16, 0x7FFF)};
  TimInput offset{"tex/offset.tim", {}};
  std::string bytes = Tim(8, clut, {648, 16, 4, 16, std::vector<uint16_t>(64, 0x1111)});
  offset.bytes.assign(bytes.begin(), bytes.end());
  UnlinkResult result = UnlinkBytes(TwoObjects(), {offset});
  EXPECT_EQ(AllDifferences(result), "");
  EXPECT_EQ(result.tims[0].name, "offset.tim");
  EXPECT_EQ(result.tims[0].source, "tex/offset.tim");
  // (0, 0) (16, 0) (0, 16) less (32, 16), modulo 256.
  EXPECT_EQ(result.sets[0].materials[1].values,
            (std::vector<int32_t>{0, 224, 240, 240, 240, 224, 0, 0, 0, 128, 128, 128}));

  // Of two images with the pair, the one that holds the coordinates wins.
  TimInput corner{"corner.tim", {}};
  bytes = Tim(8, clut, {640, 0, 8, 32, std::vector<uint16_t>(256, 0x1111)});
  corner.bytes.assign(bytes.begin(), bytes.end());
  result = UnlinkBytes(TwoObjects(), {offset, corner});
  EXPECT_EQ(result.tims[0].name, "corner.tim");
  EXPECT_EQ(result.sets[0].materials[1].values[1], 0);
  EXPECT_EQ(result.unusedTims, std::vector<std::string>{"tex/offset.tim"});
}

TEST(Unlink, NamesWhatTheRsdFormatCannotSay) {
  struct Case {
    const char* name;
    size_t offset;
    int byteValue;  // -1: a 16-bit value instead
    uint32_t u16;
    const char* difference;
    int nextU16 = -1;  // a 16-bit value for the two bytes after, or -1: those stay
  } cases[] = {
      {"header flags", at::kFlags, 1, 0, "header: flags 0x00000001, which the linker writes as 0"},
      {"scale", at::kObject0 + 24, 5, 0, "object 0: scale 5, which the linker writes as 0"},
      {"semi-transparent", at::kPacket0 + 3, 0x2A, 0,
       "object 0, packet 0 (file offset 68): mode 0x2a is semi-transparent (mode bit 1), which "
       "the linker never makes"},
      {"flag byte", at::kPacket0 + 2, 1, 0,
       "object 0, packet 0 (file offset 68): flag byte 1, which the linker never makes for this "
       "packet (the nearest is 0)"},
      {"olen", at::kPacket0, 6, 0,
       "object 0, packet 0 (file offset 68): olen 6, the linker writes 5"},
      {"mode echo", at::kPacket0 + 7, 0, 0,
       "object 0, packet 0 (file offset 68): word 1: byte 3 is 0x00, not the mode code 0x28"},
      {"colour pad", at::kPacket1 + 4 + 12 + 3, 9, 0,
       "object 0, packet 1 (file offset 88): word 4: byte 3 is 0x09, not 0"},
      {"coordinate pad", at::kPacket1 + 4 + 8 + 2, -1, 1,
       "object 0, packet 1 (file offset 88): word 3: pad 0x0001, not 0"},
      {"vertex pad", at::kVertices0 + 6, -1, 0x8000,
       "object 0, vertex 0: pad 0x8000, which the linker writes as 0"},
      {"vertex index", at::kPacket0 + 4 + 4 + 2, -1, 9,
       "object 0, packet 0 (file offset 68): word 2: vertex index 9 lies beyond the object's "
       "vertices (4)"},
      {"normal index", at::kPacket0 + 4 + 4, -1, 3,
       "object 0, packet 0 (file offset 68): word 2: normal index 3 lies beyond the object's "
       "normals (1)"},
      {"fixed-size sprite as free size", at::kPacket3 + 12, -1, 8,  // width 8, height 8
       nullptr, 8},
      {"texture page bits", at::kPacket1 + 4 + 4 + 2, -1, 0x020A,
       "object 0, packet 1 (file offset 88): word 2: texture page id 0x020a has bits 5-6 or "
       "9-15 set, which no TIM image gives"},
      {"CLUT 0xffff", at::kPacket1 + 4 + 2, -1, 0xFFFF,
       "object 0, packet 1 (file offset 88): word 1: CLUT id 0xffff, which the linker takes for "
       "no texture at all"},
      {"unknown mode", at::kPacket2 + 3, 0, 0,
       "object 1, packet 0 (file offset 116): mode 0x00 is no packet the linker makes; the RSD "
       "set leaves it out"},
      {"shared vertices", at::kObject1, -1, 136,
       "object 1: vertex offset 136, the linker puts 168 (sections out of order, shared or with "
       "gaps)"},
  };
  for (const Case& c : cases) {
    std::string bytes = TwoObjects();
    if (c.byteValue >= 0) {
      bytes[c.offset] = static_cast<char>(c.byteValue);
    } else {
      SetU16(bytes, c.offset, c.u16);
    }
    if (c.nextU16 >= 0) SetU16(bytes, c.offset + 2, static_cast<uint32_t>(c.nextU16));
    UnlinkResult result = UnlinkBytes(bytes);
    std::string all = AllDifferences(result);
    std::string wanted = c.difference != nullptr
                             ? c.difference
                             : "object 1, packet 1 (file offset 132): mode 0x64, the RSD set "
                               "gives 0x74: a free-size sprite of 8 x 8, which the linker makes "
                               "with its own mode code";
    EXPECT_NE(all.find(wanted + std::string("\n")), std::string::npos) << c.name << "\n" << all;
    // The nearest sets still link, to a file that differs from the input.
    EXPECT_FALSE(result.relinked.empty()) << c.name;
    EXPECT_NE(result.relinked, std::vector<uint8_t>(bytes.begin(), bytes.end())) << c.name;
  }
  // Offsets stored as addresses (header flags bit 0): the nearest sets are those of the file
  // with offsets, and each address is a difference of its own.
  std::string addresses = TwoObjects();
  SetU32(addresses, at::kFlags, 1);
  for (size_t entry : {at::kObject0, at::kObject1}) {
    for (size_t word : {0, 2, 4}) {
      size_t offset = entry + 4 * word;
      bool empty = word == 2 && entry == at::kObject1;  // no normals: left as it is
      if (!empty) SetU32(addresses, offset, 0x80010000u + GetWord(addresses, offset));
    }
  }
  UnlinkResult rebased = UnlinkBytes(addresses);
  const std::string plain = TwoObjects();
  EXPECT_EQ(rebased.relinked, std::vector<uint8_t>(plain.begin(), plain.end()));
  EXPECT_EQ(rebased.differences.size(), 1u + 5u) << AllDifferences(rebased);
  // Bytes behind the last section belong to nothing.
  UnlinkResult longer = UnlinkBytes(TwoObjects() + "abcd");
  EXPECT_EQ(AllDifferences(longer), "the file is 216 bytes long, the RSD sets give 212\n");
}

TEST(Unlink, RefusesFilesCutShortOrNotTmdAndNamesThatCollide) {
  // Every cut of the file lies inside some section it names.
  const std::string whole = TwoObjects();
  for (size_t size = 0; size < whole.size(); ++size) {
    Failure cut = Refusal(whole.substr(0, size));
    EXPECT_NE(cut.sentence, "") << size;
    EXPECT_EQ(cut.exitStatus, kExitFailedCheck) << size;
  }
  std::string other = whole;
  other[0] = 0x42;
  EXPECT_EQ(Refusal(other).sentence,
            "its identifier is 0x00000042, not the 0x41 of every file the linker writes");
  EXPECT_EQ(Refusal(Header(0)).sentence, "it holds no objects, and the linker writes none");
  std::string huge = whole;
  SetU32(huge, at::kObjectCount, 0x10000000);
  EXPECT_EQ(Refusal(huge).sentence,
            "its object table of 268435456 entries runs past the end of the file");

  TimBlock clut{0, 480, 16, 1, std::vector<uint16_t>(16, 0)};
  std::string tim = Tim(8, clut, {640, 0, 4, 16, std::vector<uint16_t>(64, 0)});
  TimInput named{"x/M_00.PLY", {tim.begin(), tim.end()}};
  Failure collision = Refusal(whole, {named});
  EXPECT_EQ(collision.sentence,
            "two files of the RSD sets would both be named m_00.ply (names that differ only in "
            "case are one name to the linker)");
  EXPECT_EQ(collision.exitStatus, kExitUsageOrIo);
  Failure comment = Refusal(whole, {}, "a#b");
  EXPECT_EQ(comment.exitStatus, kExitUsageOrIo);
  EXPECT_NE(comment.sentence.find("cannot hold a '#'"), std::string::npos) << comment.sentence;
  TimInput cut{"cut.tim", {tim.begin(), tim.begin() + 20}};
  Failure notTim = Refusal(whole, {cut});
  EXPECT_EQ(notTim.sentence,
            "--tim cut.tim: not a TIM image: its CLUT block runs past the end of the file");
  EXPECT_EQ(notTim.exitStatus, kExitUsageOrIo);
}

TEST(Unlink, GroupedRunsShareOneSet) {
  // Both objects on object 0's vertices and normals: one set of two groups.
  std::string bytes = TwoObjects();
  SetU32(bytes, at::kObject1, 136);
  SetU32(bytes, at::kObject1 + 4, 4);
  SetU32(bytes, at::kObject1 + 8, 192);
  SetU32(bytes, at::kObject1 + 12, 1);
  bytes.resize(at::kVertices1);
  bytes += Vector(0, 0, -4096);
  SetU32(bytes, at::kObject0 + 8, 168);
  SetU32(bytes, at::kObject1 + 8, 168);
  UnlinkResult result = UnlinkBytes(bytes, {}, true);
  EXPECT_EQ(AllDifferences(result), "");
  ASSERT_EQ(result.sets.size(), 1u);
  EXPECT_EQ(result.sets[0].stem, "m");
  EXPECT_EQ(result.sets[0].groups, (std::vector<uint32_t>{2, 2}));
  EXPECT_EQ(FileText(result, "m.grp"), "# groups\n2\ngroup0 1 2\n0-1\ngroup1 1 2\n2-3\n");
  // Without --grouped each object has its own copy of the vertices, which the file has not.
  UnlinkResult ungrouped = UnlinkBytes(bytes);
  EXPECT_NE(AllDifferences(ungrouped), "");
  EXPECT_TRUE(ungrouped.sharedSections);
  EXPECT_FALSE(UnlinkBytes(TwoObjects()).sharedSections);
}

}  // namespace
}  // namespace tamrosk2::tmdtool
