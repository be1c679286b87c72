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

// An empty model: no vertices, normals, polygons, materials or groups; name and bytes.
std::vector<std::pair<std::string, std::string>> EmptyModel(const std::string& stem) {
  return {{stem + ".ply", "@PLY940102\n0 0 0\n"},
          {stem + ".mat", "@MAT940102\n0\n"},
          {stem + ".grp", "@GRP940102\n0\n"}};
}

struct Outcome {
  std::string console;
  std::string fault;  // readable text of the fault, empty when the description was read
  ObjectSummary summary;
};

// Reads `name` the way a run does, through `files`, with scratch files in its working
// directory (closed, so flushed, on return).
Outcome Read(platform::FileSystem& files, const std::string& name, int32_t groupMode = 0) {
  RunOptions options;
  options.groupMode = groupMode;
  Console console;
  RunContext context{options, console, files};
  std::array<std::unique_ptr<platform::OutputFile>, 4> scratch;
  for (size_t i = 0; i < scratch.size(); ++i) {
    scratch[i] = files.CreateOutput(kScratchNames[i]);
    context.scratch[i] = scratch[i].get();
  }
  Outcome outcome;
  try {
    ReadRsdDescription(context, name, outcome.summary);
  } catch (const Fault& fault) {
    outcome.fault = fault.bytes();
  }
  outcome.console = console.captured();
  return outcome;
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
      {"missing GRP file", "PLY=car.ply\nMAT=car.mat\nGRP=no.grp\nNTEX=0\n",
       "no.grp:指定のGRPﾌｧｲﾙを開けません.\n"},
      {"bad texture count", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX = 2x\n",
       "ﾃｸｽﾁｬ個数が不正です.\n"},
      {"TEX lines missing", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=1\n# none\n", kRsdError},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    for (const auto& [name, bytes] : EmptyModel("car")) files.Seed(name, bytes);
    files.Seed("car.rsd", c.rsd);
    Outcome outcome = Read(files, "car.rsd");
    EXPECT_EQ(outcome.fault, Sjis(c.fault)) << c.name;
  }
}

// On the disk: only the real file layer drops trailing blanks and dots from a name and
// ignores its case when the exact name is missing; the one in memory compares names exactly.
TEST(ReadRsdDescription, KeywordValuesAreLookedUpAsTheDiskLooksUpNames) {
  TempDir dir;
  for (const auto& [name, bytes] : EmptyModel("car")) WriteFile(dir.Join(name), bytes);
  WriteFile(dir.Join("car.rsd"), "PLY=car.ply \nMAT=CAR.MAT\nGRP=car.grp.\nNTEX=0\n");
  ScopedChdir inside(dir.path());
  EXPECT_EQ(Read(platform::RealFiles(), "car.rsd").fault, "");
}

TEST(ReadRsdDescription, PrintsTheStagesAndReadsGroupsOnlyWhenGrouped) {
  platform::MemoryFileSystem files;
  for (const auto& [name, bytes] : EmptyModel("car")) files.Seed(name, bytes);
  files.Seed("car.rsd", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n");
  EXPECT_EQ(Read(files, "car.rsd").console,
            "Reading Vertex data\nReading Normal data\nReading Primitive data\n");
  EXPECT_EQ(Read(files, "car.rsd", 1).console,
            "Reading Vertex data\nReading Normal data\nReading Primitive data\n"
            "Reading Group data\n");
}

TEST(ReadRsdDescription, FailsForAnRsdFileThatCannotBeOpened) {
  platform::MemoryFileSystem files;
  Outcome outcome = Read(files, "nothing.rsd");
  EXPECT_EQ(outcome.fault, Sjis("nothing.rsd:指定のRSDﾌｧｲﾙを開けません.\n"));
}

TEST(ReadRsdDescription, ResolvesNamesInTheDirectoryBeforeTheLastBackslash) {
  platform::MemoryFileSystem files;
  std::string description = "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=1\nTEX[0]=car.tim\n";
  files.Seed("/work/models/car.rsd", description);
  files.Seed("/work/models/car.tim", TimBytes({}));
  files.Seed("/work/models/car.ply", "0 0 0\n");
  files.Seed("/work/models/car.mat", "0\n");
  files.Seed("/work/models/car.grp", "0\n");
  // Each read starts in /work, as a run does.
  auto readFromWork = [&](const std::string& name) {
    EXPECT_TRUE(files.ChangeDirectory("/work"));
    return Read(files, name);
  };

  Outcome backslash = readFromWork("models\\car.rsd");
  EXPECT_EQ(backslash.fault, "");
  EXPECT_EQ(files.CurrentDirectory(), "/work");

  Outcome absolute = readFromWork("/work\\models\\car.rsd");
  EXPECT_EQ(absolute.fault, "");

  // A forward slash separates no directory part: the names are looked for where the run is.
  Outcome slash = readFromWork("models/car.rsd");
  EXPECT_EQ(slash.fault, Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));

  // The directory part ends at the last backslash before the first ".rsd".
  files.Seed("/work/deep/x.rsd/car.rsd", description);
  files.Seed("/work/deep/x.rsd/car.ply", "0 0 0\n");
  EXPECT_EQ(readFromWork("deep\\x.rsd\\car.rsd").fault,
            Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));
}

TEST(ReadRsdDescription, ABackslashTrailByteEndsTheDirectoryPart) {
  // 0x95 0x5C is one double-byte character whose second byte is a backslash: the name is
  // scanned byte by byte, so the directory part is the lone byte 0x95.
  platform::MemoryFileSystem files;
  std::string sub = "\x95";
  files.Seed(sub + "/car.rsd", "PLY=car.ply\nMAT=car.mat\nGRP=car.grp\nNTEX=0\n");
  files.Seed(sub + "/car.ply", "0 0 0\n");
  files.Seed(sub + "/car.mat", "0\n");
  files.Seed(sub + "/car.grp", "0\n");
  EXPECT_EQ(Read(files, sub + "\\car.rsd").fault, "");
}

// On the disk: the length that matters is the one the operating system's working directory
// takes, which only the real file layer saves and restores.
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

  Outcome outcome = Read(platform::RealFiles(), "sub\\car.rsd");
  EXPECT_EQ(outcome.fault, "");
  EXPECT_EQ(std::filesystem::current_path().string(), deep);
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
  platform::MemoryFileSystem files;
  files.Seed("a.tim", TimBytes({.flags = 0, .imageX = 64}));
  files.Seed("b.tim", TimBytes({.flags = 0, .imageX = 128}));
  auto rsd = platform::InputFile::FromBytes(
      "NTEX=3\nTEX[1]=b.tim\n# a comment\r\n\r\nnot a texture\nTEX[0]=a.tim\nTEX[9] = b.tim\n"
      "TEX[3]=never.tim\n");
  std::vector<TextureEntry> table = ReadTextureTable(*rsd, files);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].texturePage, 2);
  EXPECT_EQ(table[1].texturePage, 1);
  EXPECT_EQ(table[2].texturePage, 2);
  EXPECT_EQ(table[0].clut, 0);

  auto short_ = platform::InputFile::FromBytes("NTEX=2\nTEX[0]=a.tim\n# only one\n");
  try {
    ReadTextureTable(*short_, files);
    ADD_FAILURE() << "a missing TEX line was accepted";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.bytes(), Sjis(kRsdError));
  }
}

TEST(ReadTextureTable, AHugeCountAllocatesNothingUpFront) {
  platform::MemoryFileSystem files;
  auto rsd = platform::InputFile::FromBytes("NTEX=2000000000\n");
  EXPECT_THROW(ReadTextureTable(*rsd, files), Fault);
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
  Outcome outcome = Read(files, "models\\car.rsd");
  ASSERT_EQ(outcome.fault, "");
  EXPECT_EQ(files.CurrentDirectory(), "/");
  EXPECT_EQ(outcome.summary.vertexCount, 3);
  EXPECT_EQ(outcome.summary.primitiveCount, 1);
  EXPECT_EQ(outcome.summary.primitiveBytes, 16);
  EXPECT_EQ(files.created().back(), "/models/~ply.tmp");
  EXPECT_EQ(files.deleted(), std::vector<std::string>{"/models/~ply.tmp"});
  EXPECT_EQ(files.Contents("~vert.tmp")->size(), 24u);
}

}  // namespace
}  // namespace tamrosk2
