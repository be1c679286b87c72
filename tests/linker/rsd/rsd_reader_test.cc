// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/rsd/rsd_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "linker/run/fault.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::ScopedChdir;
using testing::Sjis;
using testing::TempDir;
using testing::TimBytes;
using testing::WriteFile;

// An empty model: no vertices, normals, polygons, materials or groups.
void WriteEmptyModel(const TempDir& dir, const std::string& stem) {
  WriteFile(dir.Join(stem + ".ply"), "@PLY940102\n0 0 0\n");
  WriteFile(dir.Join(stem + ".mat"), "@MAT940102\n0\n");
  WriteFile(dir.Join(stem + ".grp"), "@GRP940102\n0\n");
}

struct Outcome {
  std::string console;
  std::string fault;  // readable text of the fault, empty when the description was read
  std::filesystem::path directoryAfter;
};

// Reads `name` the way a run does, with scratch files in the working directory.
Outcome ReadHere(const std::string& name, int32_t groupMode = 0) {
  RunOptions options;
  options.groupMode = groupMode;
  Console console;
  RunContext context{options, console, platform::RealFiles()};
  std::array<std::unique_ptr<platform::OutputFile>, 4> scratch;
  for (size_t i = 0; i < scratch.size(); ++i) {
    scratch[i] = platform::OutputFile::Create(kScratchNames[i]);
    context.scratch[i] = scratch[i].get();
  }
  Outcome outcome;
  ObjectSummary summary;
  try {
    ReadRsdDescription(context, name, summary);
  } catch (const Fault& fault) {
    outcome.fault = fault.bytes();
  }
  outcome.console = console.captured();
  outcome.directoryAfter = std::filesystem::current_path();
  return outcome;
}

// Reads `name` from `dir` the way a run does, with scratch files in `dir`.
Outcome Read(const TempDir& dir, const std::string& name, int32_t groupMode = 0) {
  ScopedChdir inside(dir.path());
  return ReadHere(name, groupMode);
}

const char* const kRsdError = "RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n";

TEST(ReadRsdDescription, KeywordPhase) {
  struct Case {
    const char* name;
    std::string rsd;
    std::string fault;  // readable, empty: read completely
  } cases[] = {
      {"four lines", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n", ""},
      {"nothing after NTEX is read", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n\nTEX[0]=x\n",
       ""},
      {"identification and comments",
       "@RSD940102\n# PLY=x\r\nPLY = car.ply\r\nMAT\t= car.mat\r\n"
       "GRP =car.grp\r\nNTEX = 0\r\n",
       ""},
      {"keyword inside a word", "MODEL_PLY=car.ply\nXMAT=car.mat\nMYGRP=car.grp\nTEXNTEX\n", ""},
      {"keyword without value passed over",
       "PLY=\nPLY=car.ply\nMAT\nMAT=car.mat\nGRP=car.grp\nNTEX\n", ""},
      {"no last line feed", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0", ""},
      {"empty CRLF line passed over", "PLY=car.ply\r\n\r\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n", ""},
      {"empty LF line is a fault", "PLY=car.ply\n\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n", kRsdError},
      {"MAT before PLY", "MAT=car.mat\nPLY=car.ply\nGRP=car.grp\nNTEX=0\n", kRsdError},
      {"no GRP line", "PLY=car.ply\nMAT=car.mat\nNTEX=0\n", kRsdError},
      {"no NTEX line", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\n", kRsdError},
      {"empty description", "", kRsdError},
      {"missing PLY file", "PLY=nothing.ply\nMAT=car.mat\n",
       "nothing.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"missing MAT file", "PLY=car.ply\nMAT=none.mat  \n",
       "none.mat  :指定のMATﾌｧｲﾙを開けません.\n"},
      {"trailing blanks dropped on lookup", "PLY=car.ply \nMAT=CAR.MAT\nGRP=car.grp.\nNTEX=0\n",
       ""},
      {"missing GRP file", "PLY=car.ply\nMAT=car.mat\nGRP=no.grp\nNTEX=0\n",
       "no.grp:指定のGRPﾌｧｲﾙを開けません.\n"},
      {"bad texture count", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX = 2x\n",
       "ﾃｸｽﾁｬ個数が不正です.\n"},
      {"TEX lines missing", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=1\n# none\n", kRsdError},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteEmptyModel(dir, "car");
    WriteFile(dir.Join("car.rsd"), c.rsd);
    Outcome outcome = Read(dir, "car.rsd");
    EXPECT_EQ(outcome.fault, Sjis(c.fault)) << c.name;
  }
}

TEST(ReadRsdDescription, PrintsTheStagesAndReadsGroupsOnlyWhenGrouped) {
  TempDir dir;
  WriteEmptyModel(dir, "car");
  WriteFile(dir.Join("car.rsd"), "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n");
  EXPECT_EQ(Read(dir, "car.rsd").console,
            "Reading Vertex data\nReading Normal data\nReading Primitive data\n");
  EXPECT_EQ(Read(dir, "car.rsd", 1).console,
            "Reading Vertex data\nReading Normal data\nReading Primitive data\n"
            "Reading Group data\n");
}

TEST(ReadRsdDescription, FailsForAnRsdFileThatCannotBeOpened) {
  TempDir dir;
  Outcome outcome = Read(dir, "nothing.rsd");
  EXPECT_EQ(outcome.fault, Sjis("nothing.rsd:指定のRSDﾌｧｲﾙを開けません.\n"));
}

TEST(ReadRsdDescription, ResolvesNamesInTheDirectoryBeforeTheLastBackslash) {
  TempDir dir;
  std::string description = "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=1\nTEX[0]=car.tim\n";
  WriteFile(dir.Join("models/car.rsd"), description);
  WriteFile(dir.Join("models/car.tim"), TimBytes({}));
  WriteFile(dir.Join("models/car.ply"), "0 0 0\n");
  WriteFile(dir.Join("models/car.mat"), "0\n");
  WriteFile(dir.Join("models/car.grp"), "0\n");

  Outcome backslash = Read(dir, "models\\car.rsd");
  EXPECT_EQ(backslash.fault, "");
  EXPECT_EQ(backslash.directoryAfter, std::filesystem::path(dir.path()));

  Outcome absolute = Read(dir, dir.path() + "\\models\\car.rsd");
  EXPECT_EQ(absolute.fault, "");

  // A forward slash separates no directory part: the names are looked for where the run is.
  Outcome slash = Read(dir, "models/car.rsd");
  EXPECT_EQ(slash.fault, Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));

  // The directory part ends at the last backslash before the first ".rsd".
  WriteFile(dir.Join("deep/x.rsd/car.rsd"), description);
  WriteFile(dir.Join("deep/x.rsd/car.ply"), "0 0 0\n");
  EXPECT_EQ(Read(dir, "deep\\x.rsd\\car.rsd").fault, Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));
}

TEST(ReadRsdDescription, ABackslashTrailByteEndsTheDirectoryPart) {
  // 0x95 0x5C is one double-byte character whose second byte is a backslash: the name is
  // scanned byte by byte, so the directory part is the lone byte 0x95.
  TempDir dir;
  std::string sub = "\x95";
  WriteFile(dir.Join(sub + "/car.rsd"), "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n");
  WriteFile(dir.Join(sub + "/car.ply"), "0 0 0\n");
  WriteFile(dir.Join(sub + "/car.mat"), "0\n");
  WriteFile(dir.Join(sub + "/car.grp"), "0\n");
  EXPECT_EQ(Read(dir, sub + "\\car.rsd").fault, "");
}

TEST(ReadRsdDescription, RestoresAWorkingDirectoryOfAnyLength) {
  TempDir dir;
  // 30 levels of 200-character names: a path of over 6000 bytes, beyond any fixed buffer.
  ScopedChdir inside(dir.path());
  std::string level(200, 'd');
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(chdir(level.c_str()), 0);
  }
  std::string deep = std::filesystem::current_path().string();
  ASSERT_GT(deep.size(), 6000u);
  WriteFile("sub/car.rsd", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n");
  WriteFile("sub/car.ply", "0 0 0\n");
  WriteFile("sub/car.mat", "0\n");
  WriteFile("sub/car.grp", "0\n");

  Outcome outcome = ReadHere("sub\\car.rsd");
  EXPECT_EQ(outcome.fault, "");
  EXPECT_EQ(outcome.directoryAfter.string(), deep);
  // Too deep for a removal by full paths: take the tree down from the top.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(std::system(("rm -rf '" + dir.path() + "/" + level + "'").c_str()), 0);
}

TEST(ParseTextureCount, ReadsDigitsOnly) {
  struct Case {
    const char* line;
    int32_t expected;  // -2: the texture count message
  } cases[] = {
      {"NTEX = 2", 2},
      {"NTEX=", 0},
      {"NTEX", 0},
      {"NTEX 3 ", 3},
      {"NTEX=\t=07", 7},
      {"XNTEXY=1", -2},
      {"NTEX = 2x", -2},
      {"NTEX = -1", -2},
      {"NTEX = +1", -2},
      {"NTEX=1=2", 1},
      {"TEX=2", -1},
      {"ntex=2", -1},
      {"NTEX=2147483647", 2147483647},
      {"NTEX=2147483648", -2},
      {"NTEX=99999999999999999999999", -2},
      {"NTEX=0000000000000000000000005", 5},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(ParseTextureCount(c.line), c.expected) << c.line;
    } catch (const Fault& fault) {
      EXPECT_EQ(c.expected, -2) << c.line;
      EXPECT_EQ(fault.bytes(), Sjis("ﾃｸｽﾁｬ個数が不正です.\n")) << c.line;
    }
  }
}

TEST(ReadTextureTable, FillsSlotsInLineOrderAndPassesOtherLinesOver) {
  TempDir dir;
  WriteFile(dir.Join("a.tim"), TimBytes({.flags = 0, .imageX = 64}));
  WriteFile(dir.Join("b.tim"), TimBytes({.flags = 0, .imageX = 128}));
  ScopedChdir inside(dir.path());
  auto rsd = platform::InputFile::FromBytes(
      "NTEX=3\nTEX[1]=b.tim\n# a comment\r\n\r\nnot a texture\nTEX[0]=a.tim\nTEX[9] = b.tim\n"
      "TEX[3]=never.tim\n");
  std::vector<TextureEntry> table = ReadTextureTable(*rsd, platform::RealFiles());
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].texturePage, 2);
  EXPECT_EQ(table[1].texturePage, 1);
  EXPECT_EQ(table[2].texturePage, 2);
  EXPECT_EQ(table[0].clut, 0);

  auto short_ = platform::InputFile::FromBytes("NTEX=2\nTEX[0]=a.tim\n# only one\n");
  try {
    ReadTextureTable(*short_, platform::RealFiles());
    ADD_FAILURE() << "a missing TEX line was accepted";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.bytes(), Sjis(kRsdError));
  }
}

TEST(ReadTextureTable, AHugeCountAllocatesNothingUpFront) {
  auto rsd = platform::InputFile::FromBytes("NTEX=2000000000\n");
  EXPECT_THROW(ReadTextureTable(*rsd, platform::RealFiles()), Fault);
}

// The whole read through a file system held in memory: the description's directory is
// changed into and back by name, its files and TIM image are opened there, and the polygon
// scratch file is made and deleted there.
TEST(ReadRsdDescription, ReachesEveryFileThroughTheRunsFileSystem) {
  platform::MemoryFileSystem files;
  files.Seed("models\\car.rsd",
             "@RSD940102\nPLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=1\n"
             "TEX[0]=car.tim\n");
  files.Seed("models\\car.ply", "@PLY940102\n3 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1 2 0 0 0 0 0\n");
  files.Seed("models\\car.mat", "@MAT940102\n1\n0 0 F C 255 0 0\n");
  files.Seed("models\\car.grp", "@GRP940102\n0\n");
  files.Seed("models\\car.tim", TimBytes({}));
  RunOptions options;
  Console console;
  RunContext context{options, console, files};
  std::array<std::unique_ptr<platform::OutputFile>, 4> scratch;
  for (size_t i = 0; i < scratch.size(); ++i) {
    scratch[i] = files.CreateScratch(kScratchNames[i]);
    context.scratch[i] = scratch[i].get();
  }
  ObjectSummary summary;
  ReadRsdDescription(context, "models\\car.rsd", summary);
  EXPECT_EQ(files.CurrentDirectory(), "/");
  EXPECT_EQ(summary.vertexCount, 3);
  EXPECT_EQ(summary.primitiveCount, 1);
  EXPECT_EQ(summary.primitiveBytes, 16);
  EXPECT_EQ(files.created().back(), "/models/~ply.tmp");
  EXPECT_EQ(files.deleted(), std::vector<std::string>{"/models/~ply.tmp"});
  for (auto& file : scratch) file.reset();
  EXPECT_EQ(files.Contents("~vert.tmp")->size(), 24u);
}

}  // namespace
}  // namespace tamrosk2
