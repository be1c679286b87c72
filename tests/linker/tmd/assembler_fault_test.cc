// SPDX-License-Identifier: GPL-3.0-or-later
// How assembly ends when a file cannot be created or written, or a scratch file is missing or
// cut short.
#include <gtest/gtest.h>

#include "linker/run/messages.h"
#include "linker/tmd/assembler.h"
#include "linker/tmd/assembly_fixture.h"

namespace tamrosk2::testing {
namespace {

const std::string kP0 = Packet(3, 0xD0);
const std::string kP1 = Packet(4, 0xD1);
const std::string kP2 = Packet(5, 0xD2);
const std::string kV = Vectors(2, 1);
const std::string kN = Vectors(1, 2);

// One RSD file: P = 60, V = 16, N = 8; groups {0, 2} and {1}.
const std::vector<ObjectSummary> kSummaries = {{16, 2, 8, 1, 60, 3, 2}};
const ScratchFiles kScratch = {kP0 + kP1 + kP2, kV, kN, Group({0, 2}) + Group({1})};
const std::string kTmd = Words({0x41, 0, 1}) + Words({28 + 60, 2, 28 + 60 + 16, 1, 28, 3, 0}) +
                         kP0 + kP1 + kP2 + kV + kN;
const std::string kCreateLine = "Create TMD file [a.tmd] :\n";

class AssembleTmdFault : public AssemblyTest {
 protected:
  void SetUp() override { WriteScratch(kScratch); }
};

TEST_F(AssembleTmdFault, AnOutputFileThatCannotBeCreatedStopsBeforeAnythingIsWritten) {
  options.outputPath = "missing\\out.tmd";
  options.primitiveSideFile = 1;
  options.primitiveSidePath = "p.bin";
  std::string printed = Assemble(kSummaries);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, FormatMessage(Msg::kTmdCannotOpen, {"missing\\out.tmd"}));
  EXPECT_EQ(*fault, Sjis("missing\\out.tmd:指定のTMDﾌｧｲﾙを開けません.\n"));
  EXPECT_EQ(printed, "");
  EXPECT_FALSE(files.Exists("p.bin"));
  // The scratch files are left as they were.
  EXPECT_EQ(Read("~prim.tmp"), kScratch.prim);
}

TEST_F(AssembleTmdFault, AScratchFileThatCannotBeReopenedIsNamed) {
  for (const char* name : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
    SCOPED_TRACE(name);
    WriteScratch(kScratch);
    files.Delete(name);
    std::string printed = Assemble(kSummaries);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, FormatMessage(Msg::kScratchCannotCreate, {name}));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Read("a.tmd"), Words({0x41, 0, 1}));
  }
}

// A scratch file shorter than the data it should hold is found before any progress line.
TEST_F(AssembleTmdFault, AScratchFileCutShortIsNamedAtEveryLength) {
  struct Case {
    const char* name;
    bool grouped;
    std::string ScratchFiles::*file;
    const char* scratchName;
  } cases[] = {
      {"primitives", false, &ScratchFiles::prim, "~prim.tmp"},
      {"packets", true, &ScratchFiles::prim, "~prim.tmp"},
      {"vertices", false, &ScratchFiles::vert, "~vert.tmp"},
      {"normals", true, &ScratchFiles::noml, "~noml.tmp"},
      {"group lists", true, &ScratchFiles::grp, "~grp.tmp"},
  };
  for (const Case& c : cases) {
    const std::string& whole = kScratch.*c.file;
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(length));
      ScratchFiles scratch = kScratch;
      scratch.*c.file = whole.substr(0, length);
      WriteScratch(scratch);
      options.groupMode = c.grouped ? 1 : 0;
      std::string printed = Assemble(kSummaries, 2);
      ASSERT_TRUE(fault);
      EXPECT_EQ(*fault, FormatMessage(Msg::kFileEnded, {c.scratchName}));
      EXPECT_EQ(printed, kCreateLine);
    }
  }
}

TEST_F(AssembleTmdFault, APacketLongerThanTheRestOfTheFileIsNotReadPastTheEnd) {
  std::string broken = kP0 + kP1 + std::string{'\x07', '\xFF', '\x11', '\x24'} + U32(1) + U32(2);
  WriteScratch({broken, kV, kN, Group({0}) + Group({1})});
  options.groupMode = 1;
  std::string printed = Assemble(kSummaries, 2);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, FormatMessage(Msg::kFileEnded, {"~prim.tmp"}));
  EXPECT_EQ(printed, kCreateLine);
}

TEST_F(AssembleTmdFault, AGroupIndexWithoutAPacketOfItsOwnFileIsRefused) {
  struct Case {
    const char* name;
    std::vector<ObjectSummary> summaries;
    std::string groups;
    int32_t groupNumber;
    int32_t index;
  } cases[] = {
      {"just past the last packet", kSummaries, Group({0, 2}) + Group({3}), 1, 3},
      {"negative", kSummaries, Group({0xFFFFFFFFu}) + Group({1}), 0, -1},
      // The run has three packets, the second file only one: its index 1 is refused.
      {"of a later file",
       {{8, 1, 0, 0, 36, 2, 1}, {8, 1, 8, 1, 24, 1, 2}},
       Group({1}) + Group({0}) + Group({1}),
       1,
       1},
  };
  options.groupMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScratch({kScratch.prim, kV, kN, c.groups});
    std::string printed = Assemble(c.summaries, 3);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, FormatMessage(Msg::kGroupIndexInvalid, {c.groupNumber, c.index}));
    EXPECT_EQ(printed, kCreateLine);
  }
}

// A side file that cannot be created or written does not stop the others; the progress lines
// are those of a complete run, and the one message follows them.
TEST_F(AssembleTmdFault, FailedFilesAreNamedAfterTheRunInOrderOfImportance) {
  // "full.bin" takes no byte, like a full disk.
  files.LimitWrites("full.bin", 0);
  struct Case {
    const char* name;
    std::string output;
    std::string primitivePath;  // empty: no -p
    std::string vertexPath;     // empty: no -n
    std::string failed;
  } cases[] = {
      {"-p cannot be created", "a.tmd", "missing/p.bin", "vn.bin", "missing/p.bin"},
      {"-n cannot be created", "a.tmd", "p.bin", "missing\\vn.bin", "missing\\vn.bin"},
      {"both side files", "a.tmd", "missing/p.bin", "missing/vn.bin", "missing/p.bin"},
      {"-p fails to write", "a.tmd", "full.bin", "vn.bin", "full.bin"},
      {"-n fails to write", "a.tmd", "p.bin", "full.bin", "full.bin"},
      {"the TMD file fails to write", "full.bin", "p.bin", "vn.bin", "full.bin"},
      {"the TMD file before a side file", "full.bin", "missing/p.bin", "", "full.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScratch(kScratch);
    options = RunOptions{};
    options.outputPath = c.output;
    if (!c.primitivePath.empty()) {
      options.primitiveSideFile = 1;
      options.primitiveSidePath = c.primitivePath;
    }
    if (!c.vertexPath.empty()) {
      options.vertexSideFile = options.normalSideFile = 1;
      options.vertexSidePath = c.vertexPath;
    }
    std::string printed = Assemble(kSummaries);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, FormatMessage(Msg::kWriteFailed, {c.failed}));
    EXPECT_EQ(printed, ExpectedConsole(c.output, 1, kTmd.size()));
    // Whatever could be written is complete.
    if (c.output == "a.tmd") {
      EXPECT_EQ(Read("a.tmd"), kTmd);
    }
    if (c.primitivePath == "p.bin") {
      EXPECT_EQ(Read("p.bin"), kP0 + kP1 + kP2);
    }
    if (c.vertexPath == "vn.bin") {
      EXPECT_EQ(Read("vn.bin"), kV + kN);
    }
    files.Delete("a.tmd");
    files.Delete("p.bin");
    files.Delete("vn.bin");
  }
}

// A disk that fills up inside the TMD file keeps what fitted; a scratch file whose reads fail
// before its end is named after the words it gave.
TEST_F(AssembleTmdFault, AWriteThatFailsPartWayAndAReadThatStopsShort) {
  options.outputPath = "cut.tmd";
  files.LimitWrites("cut.tmd", 50);
  std::string printed = Assemble(kSummaries);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, FormatMessage(Msg::kWriteFailed, {"cut.tmd"}));
  EXPECT_EQ(printed, ExpectedConsole("cut.tmd", 1, kTmd.size()));
  EXPECT_EQ(Read("cut.tmd"), kTmd.substr(0, 50));

  options.outputPath = "a.tmd";
  files.CutReads("~vert.tmp", 12);
  printed = Assemble(kSummaries);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, FormatMessage(Msg::kFileEnded, {"~vert.tmp"}));
  // The header, the table, the packets and the three words that could be read.
  EXPECT_EQ(Read("a.tmd"), kTmd.substr(0, 12 + 28 + 60 + 12));
}

}  // namespace
}  // namespace tamrosk2::testing
