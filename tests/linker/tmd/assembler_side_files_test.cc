// SPDX-License-Identifier: GPL-3.0-or-later
// The side files of -p, -v and -n beside the TMD file.
#include <gtest/gtest.h>

#include <map>

#include "linker/tmd/assembler.h"
#include "linker/tmd/assembly_fixture.h"

namespace tamrosk2::testing {
namespace {

// Checks the primitive, vertex and normal sections that assembly copies into side files next to
// the TMD file. The constants describe one small run of two RSD files, with the expected TMD bytes
// built by hand for ungrouped and grouped mode. Each test writes the scratch files, sets the
// options, calls Assemble and then compares the files left behind, so scratch data and options
// must be in place before that call.
const std::string kP0 = Packet(3, 0xC0);
const std::string kP1 = Packet(4, 0xC1);
const std::string kP2 = Packet(5, 0xC2);
const std::string kV = Vectors(2, 1) + Vectors(1, 2);
const std::string kN = Vectors(1, 3) + Vectors(3, 4);

// Two RSD files, P = 60, V = 24, N = 32; one group per file in grouped mode: {1, 0} and {0}.
const std::vector<ObjectSummary> kSummaries = {{16, 2, 8, 1, 36, 2, 1}, {8, 1, 24, 3, 24, 1, 1}};
const ScratchFiles kScratch = {kP0 + kP1 + kP2, kV, kN, Group({1, 0}) + Group({0})};

// Offsets count from the end of the 12-byte header. Two 28-byte table entries put the packets at
// 56, the 60 bytes of packets put the vertices at 116, and 24 bytes of vertices put the normals at
// 140. The second object starts 36, 16 and 8 bytes further into these sections, at 92, 132 and
// 148.
const std::string kUngroupedTmd = Words({0x41, 0, 2}) + Words({116, 2, 140, 1, 56, 2, 0}) +
                                  Words({132, 1, 148, 3, 92, 1, 0}) + kP0 + kP1 + kP2 + kV + kN;
// Grouped, the second file's index 0 is the run's packet 2.
const std::string kGroupedTmd = Words({0x41, 0, 2}) + Words({116, 2, 140, 1, 56, 2, 0}) +
                                Words({132, 1, 148, 3, 92, 1, 0}) + kP1 + kP0 + kP2 + kV + kN;

struct SideCase {
  const char* name;
  bool grouped;
  const char* primitivePath;  // -p, or nullptr
  // The -n rows set both flags and expect vertices followed by normals in one file; the vertex
  // flag alone gives vertices only.
  bool vertexFlag;
  bool normalFlag;
  const char* vertexPath;
  // Keys use forward slashes even where the option has backslashes. When both options name one
  // path, the single entry holds what the later file wrote.
  std::map<std::string, std::string> files;  // every side file, as it must end up
};

std::vector<SideCase> SideCases() {
  return {
      {"-p", false, "prim.bin", false, false, nullptr, {{"prim.bin", kP0 + kP1 + kP2}}},
      {"-p grouped: the packets in group order",
       true,
       "prim.bin",
       false,
       false,
       nullptr,
       {{"prim.bin", kP1 + kP0 + kP2}}},
      {"-v", false, nullptr, true, false, "vert.bin", {{"vert.bin", kV}}},
      {"-n", false, nullptr, true, true, "vn.bin", {{"vn.bin", kV + kN}}},
      {"-p and -n",
       true,
       "p.bin",
       true,
       true,
       "vn.bin",
       {{"p.bin", kP1 + kP0 + kP2}, {"vn.bin", kV + kN}}},
      // The vertex side file is created after the primitive side file is closed.
      {"-p and -v on one path", false, "same.bin", true, false, "same.bin", {{"same.bin", kV}}},
      {"-p and -n on one path", false, "same.bin", true, true, "same.bin", {{"same.bin", kV + kN}}},
      {"a side path with backslashes",
       false,
       "side\\p.bin",
       true,
       false,
       "side\\v.bin",
       {{"side/p.bin", kP0 + kP1 + kP2}, {"side/v.bin", kV}}},
  };
}

class AssembleTmdSideFiles : public AssemblyTest {};

TEST_F(AssembleTmdSideFiles, CopySectionsAndReplaceEarlierFiles) {
  for (const SideCase& c : SideCases()) {
    SCOPED_TRACE(c.name);
    WriteScratch(kScratch);
    // The 500 old bytes are longer than any expected side file, so one that was overwritten
    // without being emptied first would keep a tail of 'x'.
    for (const auto& [path, content] : c.files) files.Seed(path, std::string(500, 'x'));
    // Starting from fresh options keeps the flags and paths of one row from leaking into the next.
    options = RunOptions{};
    options.groupMode = c.grouped ? 1 : 0;
    if (c.primitivePath != nullptr) {
      options.primitiveSideFile = 1;
      options.primitiveSidePath = c.primitivePath;
    }
    options.vertexSideFile = c.vertexFlag ? 1 : 0;
    options.normalSideFile = c.normalFlag ? 1 : 0;
    // A std::string must not be assigned from a null pointer, so rows without a vertex path leave
    // the option alone.
    if (c.vertexPath != nullptr) options.vertexSidePath = c.vertexPath;

    std::string printed = Assemble(kSummaries, 2);
    EXPECT_FALSE(fault);
    const std::string& tmd = c.grouped ? kGroupedTmd : kUngroupedTmd;
    EXPECT_EQ(Read("a.tmd"), tmd);
    // The expected console text depends only on the TMD file, so side files must add no output of
    // their own.
    EXPECT_EQ(printed, ExpectedConsole("a.tmd", 2, tmd.size()));
    for (const auto& [path, content] : c.files) {
      SCOPED_TRACE(path);
      EXPECT_EQ(Read(path), content);
    }
  }
}

TEST_F(AssembleTmdSideFiles, SideFilesOfEmptySectionsAreCreatedEmpty) {
  WriteScratch({"", "", "", ""});
  // Old content shows that a requested side file is replaced even when its section has no bytes to
  // copy.
  files.Seed("p.bin", "old");
  files.Seed("vn.bin", "old");
  options.primitiveSideFile = 1;
  options.primitiveSidePath = "p.bin";
  options.vertexSideFile = options.normalSideFile = 1;
  options.vertexSidePath = "vn.bin";
  Assemble({{0, 0, 0, 0, 0, 0, 0}});
  EXPECT_FALSE(fault);
  // With a single object the table is 28 bytes long, and since no section has data, all three
  // offsets are 28 with counts of 0.
  EXPECT_EQ(Read("a.tmd"), Words({0x41, 0, 1}) + Words({28, 0, 28, 0, 28, 0, 0}));
  // Existence is checked apart from content, to tell an empty file from an absent one.
  EXPECT_TRUE(files.Exists("p.bin"));
  EXPECT_EQ(Read("p.bin"), "");
  EXPECT_TRUE(files.Exists("vn.bin"));
  EXPECT_EQ(Read("vn.bin"), "");
}

// The flags decide whether a side file is made; with only the paths set, the TMD file must still
// come out complete.
TEST_F(AssembleTmdSideFiles, NoSideFileWithoutItsOption) {
  WriteScratch(kScratch);
  options.primitiveSidePath = "p.bin";  // a path alone asks for nothing
  options.vertexSidePath = "v.bin";
  Assemble(kSummaries);
  EXPECT_FALSE(fault);
  EXPECT_EQ(Read("a.tmd"), kUngroupedTmd);
  EXPECT_FALSE(files.Exists("p.bin"));
  EXPECT_FALSE(files.Exists("v.bin"));
}

}  // namespace
}  // namespace tamrosk2::testing
