// SPDX-License-Identifier: GPL-3.0-or-later
// Whole TMD files from hand-written scratch files: header, object table, sections and the
// progress lines, ungrouped and grouped.
#include "linker/tmd/assembler.h"

#include <gtest/gtest.h>

#include <chrono>

#include "linker/tmd/assembly_fixture.h"

namespace tamrosk2::testing {
namespace {

struct LayoutCase {
  const char* name;
  bool grouped;
  std::vector<ObjectSummary> summaries;
  int32_t groupTotal;
  ScratchFiles scratch;
  std::string tmd;  // the whole expected file
  size_t size;      // its size, worked out from the layout
  int entries;
};

// Packets of 16, 20 and 24 bytes.
const std::string kP0 = Packet(3, 0xA0);
const std::string kP1 = Packet(4, 0xA1);
const std::string kP2 = Packet(5, 0xA2);
const std::string kP3 = Packet(3, 0xA3);

std::vector<LayoutCase> LayoutCases() {
  std::string tenPackets;
  for (uint32_t i = 0; i < 10; ++i) tenPackets += Packet(3, 0xB0 + i);
  const std::string v8 = Vectors(8, 1), n4 = Vectors(4, 2);
  const std::string v2 = Vectors(2, 3), n1 = Vectors(1, 4);
  const std::string v1 = Vectors(1, 5), n3 = Vectors(3, 6), n1b = Vectors(1, 7);
  // Group lists left in "~grp.tmp" that ungrouped output must not read.
  const std::string junkGroups = Group({7, 7, 7});

  return {
      // P = 160, V = 64, N = 32: primitives at 40, vertices at 200, normals at 264.
      {"one RSD file",
       false,
       {{64, 8, 32, 4, 160, 10, 0}},
       0,
       {tenPackets, v8, n4, junkGroups},
       Words({0x41, 0, 1}) + Words({188, 8, 252, 4, 28, 10, 0}) + tenPackets + v8 + n4,
       296,
       1},
      // First file: P1 = 36, V1 = 16, N1 = 8; second: 24, 8, 24. The second entry has
      // vertex offset 56 + 60 + 16, normal offset 56 + 60 + 24 + 8, primitive offset 56 + 36.
      {"two RSD files",
       false,
       {{16, 2, 8, 1, 36, 2, 0}, {8, 1, 24, 3, 24, 1, 0}},
       0,
       {kP0 + kP1 + kP2, v2 + v1, n1 + n3, junkGroups},
       Words({0x41, 0, 2}) + Words({116, 2, 140, 1, 56, 2, 0}) + Words({132, 1, 148, 3, 92, 1, 0}) +
           kP0 + kP1 + kP2 + v2 + v1 + n1 + n3,
       184,
       2},
      // Groups {0, 2} and {1}: packets 0, 2, 1 in that order.
      {"grouped",
       true,
       {{16, 2, 8, 1, 60, 3, 2}},
       2,
       {kP0 + kP1 + kP2, v2, n1, Group({0, 2}) + Group({1})},
       Words({0x41, 0, 2}) + Words({116, 2, 132, 1, 56, 2, 0}) + Words({116, 2, 132, 1, 96, 1, 0}) +
           kP0 + kP2 + kP1 + v2 + n1,
       152,
       2},
      // The empty group shares its primitive offset with the group after it.
      {"an empty group",
       true,
       {{16, 2, 8, 1, 60, 3, 3}},
       3,
       {kP0 + kP1 + kP2, v2, n1, Group({2}) + Group({}) + Group({0, 1})},
       Words({0x41, 0, 3}) + Words({144, 2, 160, 1, 84, 1, 0}) +
           Words({144, 2, 160, 1, 108, 0, 0}) + Words({144, 2, 160, 1, 108, 2, 0}) + kP2 + kP0 +
           kP1 + v2 + n1,
       180,
       3},
      // The first file has no groups: no entry and none of its packets, but its vertices and
      // normals are written and counted. Index 0 of the second file is the run's packet 2.
      {"an RSD file without groups",
       true,
       {{8, 1, 8, 1, 36, 2, 0}, {16, 2, 8, 1, 24, 1, 1}},
       1,
       {kP0 + kP1 + kP2, v1 + v2, n1 + n1b, Group({0})},
       Words({0x41, 0, 1}) + Words({28 + 24 + 8, 2, 28 + 24 + 24 + 8, 1, 28, 1, 0}) + kP2 + v1 +
           v2 + n1 + n1b,
       104,
       1},
      // Each file's indices count from its own first packet: the second file's {1, 0} are
      // the run's packets 3 and 2. Its first group starts behind the first file's 36 bytes.
      {"two RSD files grouped",
       true,
       {{8, 1, 8, 1, 36, 2, 2}, {16, 2, 8, 1, 40, 2, 1}},
       3,
       {kP0 + kP1 + kP2 + kP3, v1 + v2, n1 + n1b, Group({1}) + Group({0}) + Group({1, 0})},
       Words({0x41, 0, 3}) + Words({160, 1, 184, 1, 84, 1, 0}) +
           Words({160, 1, 184, 1, 104, 1, 0}) + Words({168, 2, 192, 1, 120, 2, 0}) + kP1 + kP0 +
           kP3 + kP2 + v1 + v2 + n1 + n1b,
       212,
       3},
      // A negative MAT count gives no packets: the second file's index 1 is the run's packet 1.
      {"an earlier RSD file with a negative MAT count",
       true,
       {{8, 1, 0, 0, 0, -1, 0}, {16, 2, 8, 1, 36, 2, 1}},
       1,
       {kP0 + kP1, v1 + v2, n1, Group({1})},
       Words({0x41, 0, 1}) + Words({28 + 20 + 8, 2, 28 + 20 + 24, 1, 28, 1, 0}) + kP1 + v1 + v2 +
           n1,
       92,
       1},
      // Packet 2 twice, packet 1 never: the section is 64 bytes, and the vertex and normal
      // offsets and the file size follow from that.
      {"a packet listed twice and one left out",
       true,
       {{16, 2, 8, 1, 60, 3, 2}},
       2,
       {kP0 + kP1 + kP2, v2, n1, Group({2, 2}) + Group({0})},
       Words({0x41, 0, 2}) + Words({120, 2, 136, 1, 56, 2, 0}) +
           Words({120, 2, 136, 1, 104, 1, 0}) + kP2 + kP2 + kP0 + v2 + n1,
       156,
       2},
      // Nothing to write but the header.
      {"no objects",
       true,
       {{0, 0, 0, 0, 0, 0, 0}},
       0,
       {"", "", "", ""},
       Words({0x41, 0, 0}),
       12,
       0},
  };
}

class AssembleTmdLayout : public AssemblyTest {};

TEST_F(AssembleTmdLayout, WritesTheWholeFileAndOneProgressLinePerEntryAndWord) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    WriteScratch(c.scratch);
    options.groupMode = c.grouped ? 1 : 0;
    std::string printed = Assemble(c.summaries, c.groupTotal);
    EXPECT_FALSE(fault);
    ASSERT_EQ(c.tmd.size(), c.size);
    EXPECT_EQ(Read("a.tmd"), c.tmd);
    EXPECT_EQ(printed, ExpectedConsole("a.tmd", c.entries, c.size));
  }
}

TEST_F(AssembleTmdLayout, TheLastProgressLineOfTheOneFileExampleShowsTheWholeFile) {
  std::string packets;
  for (uint32_t i = 0; i < 10; ++i) packets += Packet(3, i);
  WriteScratch({packets, Vectors(8, 1), Vectors(4, 2), ""});
  std::string printed = Assemble({{64, 8, 32, 4, 160, 10, 0}});
  EXPECT_EQ(printed.substr(0, 43), "Create TMD file [a.tmd] :\n   40/  296 byte\r");
  EXPECT_EQ(printed.substr(printed.size() - 18), "  296/  296 byte\r\n");
  EXPECT_EQ(Read("a.tmd").size(), 296u);
}

TEST_F(AssembleTmdLayout, ReplacesAnExistingOutputFileAtTheGivenPath) {
  files.Seed("out/model.tmd", std::string(1000, 'x'));
  WriteScratch({kP0, Vectors(1, 1), "", ""});
  options.outputPath = "out\\model.tmd";
  std::string printed = Assemble({{8, 1, 0, 0, 16, 1, 0}});
  EXPECT_FALSE(fault);
  EXPECT_EQ(
      Read("out/model.tmd"),
      Words({0x41, 0, 1}) + Words({28 + 16, 1, 28 + 16 + 8, 0, 28, 1, 0}) + kP0 + Vectors(1, 1));
  EXPECT_EQ(printed, ExpectedConsole("out\\model.tmd", 1, 64));
}

// Many packets, listed back to front: finding each one must not rescan the primitive file,
// and sections larger than any copy block come out whole.
TEST_F(AssembleTmdLayout, LargeModelsInBothLayouts) {
  constexpr uint32_t kPackets = 40000;
  std::string packets, reversed, reverseGroup = U32(kPackets);
  std::vector<std::string> each;
  for (uint32_t i = 0; i < kPackets; ++i) {
    each.push_back(Packet(static_cast<uint8_t>(3 + i % 8), i));
    packets += each.back();
  }
  for (uint32_t i = kPackets; i-- > 0;) {
    reversed += each[i];
    reverseGroup += U32(i);
  }
  const std::string vertices = Vectors(20000, 1), normals = Vectors(10000, 2);
  WriteScratch({packets, vertices, normals, reverseGroup});
  const auto p = static_cast<int32_t>(packets.size());
  const int32_t v = 160000, n = 80000;

  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "grouped" : "ungrouped");
    options.groupMode = grouped ? 1 : 0;
    auto start = std::chrono::steady_clock::now();
    std::string printed = Assemble({{v, 20000, n, 10000, p, static_cast<int32_t>(kPackets), 1}}, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fault);
    const uint32_t table = 28;
    std::string expected = Words({0x41, 0, 1}) +
                           Words({table + p, 20000, table + p + v, 10000, table, kPackets, 0}) +
                           (grouped ? reversed : packets) + vertices + normals;
    EXPECT_TRUE(Read("a.tmd") == expected);
    EXPECT_TRUE(printed == ExpectedConsole("a.tmd", 1, expected.size()));
  }
}

}  // namespace
}  // namespace tamrosk2::testing
