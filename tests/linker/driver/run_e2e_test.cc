// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a temporary directory: standard output byte for byte, the exit status
// and the files left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::FileExists;
using testing::RunTamrosk2;
using testing::Sjis;
using testing::TempDir;
using testing::WriteFile;

// Runs the program itself in a new temporary directory, mostly on tiny empty models, and compares
// its output, exit status and files. The scratch files show how far a run came: usage requests and
// refused paths end before any is created, a fault while reading models leaves all four, and a
// complete run removes them. Expected messages are written as readable text and converted with
// Sjis before they are compared with the program's bytes.
const std::string kBanner = testing::BannerBytes();

// Printed once for each model that is read. A model whose .rsd or .ply file cannot be opened
// prints none of these lines.
const std::string kReadStages =
    "Reading Vertex data\nReading Normal data\nReading Primitive data\n";

// An empty but complete model named `stem` inside `directory` of `dir`.
void WriteEmptyModel(const TempDir& dir, const std::string& directory, const std::string& stem) {
  // The .rsd file names its parts by stem alone, without the directory, so they are found only if
  // the program looks for them beside the .rsd file.
  std::string base = directory.empty() ? stem : directory + "/" + stem;
  WriteFile(dir.Join(base + ".rsd"), "@RSD940102\nPLY=" + stem + ".ply\nMAT=" + stem +
                                         ".mat\nGRP=" + stem + ".grp\nNTEX=0\n");
  // All counts are zero, which makes the model complete without any vertex or polygon.
  WriteFile(dir.Join(base + ".ply"), "@PLY940102\n0 0 0\n");
  WriteFile(dir.Join(base + ".mat"), "@MAT940102\n0\n");
  WriteFile(dir.Join(base + ".grp"), "@GRP940102\n0\n");
}

// The polygon scratch file ~ply.tmp is not in this list, because it lies in the directory of the
// model and not in the starting one.
bool AnyScratchFile(const TempDir& dir) {
  for (const char* name : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
    if (FileExists(dir.Join(name))) return true;
  }
  return false;
}

// Not the opposite of AnyScratchFile: with some of the four files present, this is false and the
// other is true. Tests therefore ask for none or for all, and a partial set fails both.
bool AllScratchFiles(const TempDir& dir) {
  for (const char* name : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
    if (!FileExists(dir.Join(name))) return false;
  }
  return true;
}

TEST(Run, PrintsTheUsageText) {
  std::vector<std::vector<std::string>> cases = {
      {}, {"-G", "a.rsd"}, {"-ofile", "a.rsd"}, {"-", "a.rsd"}, {"-g"}, {"-o", "x.tmd"}, {"-p"},
  };
  for (const auto& args : cases) {
    TempDir dir;
    testing::RunResult result = RunTamrosk2(dir.path(), args);
    // Full equality also shows that the hint about the wrong word stays out of standard output.
    EXPECT_EQ(result.output, testing::BannerBytes() + testing::UsageBytes())
        << ::testing::PrintToString(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(AnyScratchFile(dir)) << "no file is created before the option scan ends";
  }
}

// --help and --version answer with status 0 before any file is touched; as the name of an
// option, after an unknown option or as an RSD name they are what they always were.
TEST(Run, HelpAndVersionEndWithStatusZero) {
  const std::string banner = testing::BannerBytes();
  const std::string usage = testing::UsageBytes();
  // The first deciding word ends the scan, so "--help" before "-q" gives status 0 and after it
  // status 1; the output is the same, and just the status tells them apart. In "-o --help" the
  // second word is the output name, which leaves no RSD name and gives status 1.
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  } cases[] = {
      {{"--help"}, banner + usage, 0},
      {{"--version"}, banner, 0},
      {{"-g", "-o", "x.tmd", "--help", "-q"}, banner + usage, 0},
      {{"--version", "--help"}, banner, 0},
      {{"--help", "--version"}, banner + usage, 0},
      {{"--help", "missing"}, banner + usage, 0},
      {{"-q", "--help"}, banner + usage, 1},
      {{"--Help"}, banner + usage, 1},
      {{"--help=x"}, banner + usage, 1},
      {{"-o", "--help"}, banner + usage, 1},
      {{"-o", "--version", "--version"}, banner, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::RunResult result = RunTamrosk2(dir.path(), c.args);
    EXPECT_EQ(result.output, c.output) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << ::testing::PrintToString(c.args);
  }
  // An RSD name that happens to be spelt like the option is read as one.
  TempDir dir;
  // "model" already ended the options. Its missing file stops the run before "--help" is tried as
  // a name.
  testing::RunResult result = RunTamrosk2(dir.path(), {"model", "--help"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            kBanner + "Read RSD file [model] :\n" + Sjis("model.rsd:指定のRSDﾌｧｲﾙを開けません.\n"));
}

TEST(Run, ACompleteRunEndsWithStatusZeroAndRemovesTheScratchFiles) {
  TempDir dir;
  WriteEmptyModel(dir, "", "car");
  // The progress line shows "Car" as typed, while the file that is opened is car.rsd.
  testing::RunResult result = RunTamrosk2(dir.path(), {"Car"});
  EXPECT_EQ(result.status, 0);
  std::string expected = kBanner + "Read RSD file [Car] :\n" + kReadStages;
  // Just the beginning is compared, because a complete run goes on printing after the reading
  // stages.
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
  EXPECT_FALSE(AnyScratchFile(dir));
}

TEST(Run, ReadsEachDescriptionInItsOwnDirectory) {
  TempDir dir;
  WriteEmptyModel(dir, "models", "car");
  WriteEmptyModel(dir, "other/deep", "tree");
  WriteEmptyModel(dir, "", "a");
  // Each name is resolved from the starting directory again. Without a return there after
  // "models\car", the next one would be sought as models/other/deep.
  testing::RunResult result =
      RunTamrosk2(dir.path(), {"-o", "out.tmd", "models\\car", "other\\deep\\TREE.RSD", "a"});
  EXPECT_EQ(result.status, 0) << result.output;
  std::string expected = kBanner + "Read RSD file [models\\car] :\n" + kReadStages +
                         "Read RSD file [other\\deep\\TREE.RSD] :\n" + kReadStages +
                         "Read RSD file [a] :\n" + kReadStages;
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
  EXPECT_FALSE(AnyScratchFile(dir));
  EXPECT_FALSE(FileExists(dir.Join("models/~ply.tmp")));
}

TEST(Run, AFaultEndsWithItsMessageAndLeavesTheScratchFiles) {
  // The long name has 508 characters, and ".rsd" brings it to 512, one more than fits; the message
  // shows it without the suffix. In "sub/b.rsd" the file itself opens, but only '\' leads to a
  // change of directory, so b.ply is then sought in the starting directory and not in sub.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;  // readable text after the banner
  } cases[] = {
      {"second name is -g",
       {"a.rsd", "-g"},
       "Read RSD file [a.rsd] :\n" + kReadStages +
           "Read RSD file [-g] :\n-g.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      {"name shown as typed, opened normalised",
       {"Model"},
       "Read RSD file [Model] :\nmodel.rsd:指定のRSDﾌｧｲﾙを開けません.\n"},
      {"forward slash changes no directory",
       {"sub/b.rsd"},
       "Read RSD file [sub/b.rsd] :\nb.ply:指定のPLYﾌｧｲﾙを開けません.\n"},
      {"RSD name too long after .rsd",
       {std::string(508, 'n')},
       "Read RSD file [" + std::string(508, 'n') + "] :\n" + std::string(508, 'n') +
           ":ﾌｧｲﾙ名が長すぎます.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteEmptyModel(dir, "", "a");
    WriteEmptyModel(dir, "sub", "b");
    testing::RunResult result = RunTamrosk2(dir.path(), c.args);
    EXPECT_EQ(result.output, kBanner + Sjis(c.output)) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    // This holds even when the first model cannot be opened, so the scratch files exist before any
    // model is read.
    EXPECT_TRUE(AllScratchFiles(dir)) << c.name;
  }
}

TEST(Run, AnRsdNameThatJustFitsIsRead) {
  TempDir dir;
  std::string name(507, 'n');  // 511 characters with ".rsd"
  // No such file exists. The fault must be the one for a file that cannot be opened, and not the
  // one for a long name, which shows that 511 characters passed the length check.
  testing::RunResult result = RunTamrosk2(dir.path(), {name});
  EXPECT_EQ(result.output, kBanner + "Read RSD file [" + name + "] :\n" + name +
                               Sjis(".rsd:指定のRSDﾌｧｲﾙを開けません.\n"));
}

TEST(Run, RefusesOutputPathsBeforeCreatingAnyFile) {
  // Only the final value of an option is checked: the 512 characters of the first -p are replaced
  // by "short", and the run succeeds. Without -o the output for "a" is a.tmd, so "-p a.tmd"
  // collides with it.
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"-o", std::string(512, 'o'), "a"}, std::string(512, 'o') + ":ﾌｧｲﾙ名が長すぎます.\n"},
      {{"-o", std::string(600, 'o'), "-p", "-x", "a"},
       std::string(600, 'o') + ":ﾌｧｲﾙ名が長すぎます.\n"},
      {{"-p", std::string(512, 'p'), "-p", "short", "a"}, ""},
      {{"-o", "out.tmd", "-n", ".\\out.tmd", "a"}, ".\\out.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"},
      {{"-p", "a.tmd", "a"}, "a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"},
      {{"-o", "~vert.tmp", "a"}, "~vert.tmp:作業ﾌｧｲﾙと同じ名前です.\n"},
      {{"-v", "sub\\..\\~grp.tmp", "a"}, "sub\\..\\~grp.tmp:作業ﾌｧｲﾙと同じ名前です.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteEmptyModel(dir, "", "a");
    testing::RunResult result = RunTamrosk2(dir.path(), c.args);
    // Cut to 80 characters, because some arguments are up to 600 characters long.
    std::string where = ::testing::PrintToString(c.args).substr(0, 80);
    if (c.output.empty()) {
      EXPECT_EQ(result.status, 0) << where;
      continue;
    }
    EXPECT_EQ(result.output, kBanner + Sjis(c.output)) << where;
    EXPECT_EQ(result.status, 1) << where;
    EXPECT_FALSE(AnyScratchFile(dir)) << where;
  }
}

TEST(Run, AScratchFileThatCannotBeCreatedIsAFault) {
  for (const char* blocked : {"~prim.tmp", "~grp.tmp"}) {
    TempDir dir;
    WriteEmptyModel(dir, "", "a");
    // A directory that already has the scratch name makes creating the file fail, and the message
    // has to give that very name.
    std::filesystem::create_directory(dir.Join(blocked));
    testing::RunResult result = RunTamrosk2(dir.path(), {"a"});
    EXPECT_EQ(result.output, kBanner + Sjis(std::string(blocked) + ":作業ﾌｧｲﾙを作成できません.\n"));
    EXPECT_EQ(result.status, 1);
  }
}

TEST(Run, AScratchFileNameThatIsALinkIsNotFollowed) {
  const char* wrapper = std::getenv("TAMROSK2_TEST_WRAPPER");
  // A variable that is set but empty counts as no wrapper.
  if (wrapper != nullptr && *wrapper != '\0') {
    GTEST_SKIP() << "a POSIX symbolic link is no reparse point to a program under a wrapper";
  }
  TempDir dir;
  WriteEmptyModel(dir, "", "a");
  WriteFile(dir.Join("precious.txt"), "keep me");
  // The link points to a file with contents. Opening the scratch file through it for writing would
  // destroy them, so the run must stop and the text must still be there afterwards.
  std::filesystem::create_symlink("precious.txt", dir.Join("~vert.tmp"));
  testing::RunResult result = RunTamrosk2(dir.path(), {"a"});
  EXPECT_EQ(result.output, kBanner + Sjis("~vert.tmp:作業ﾌｧｲﾙを作成できません.\n"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(testing::ReadFile(dir.Join("precious.txt")), "keep me");
}

TEST(Run, AClosedStandardOutputChangesNothingElse) {
  TempDir dir;
  WriteEmptyModel(dir, "", "a");
  // With standard output closed there is no text to compare, so the status and the scratch files
  // alone show that the run went on as usual.
  EXPECT_EQ(RunTamrosk2(dir.path(), {"a"}, 30, true).status, 0);
  EXPECT_FALSE(AnyScratchFile(dir));
  EXPECT_EQ(RunTamrosk2(dir.path(), {"missing"}, 30, true).status, 1);
  // The successful run before removed its own scratch files, so the four found here come from the
  // failed one.
  EXPECT_TRUE(AllScratchFiles(dir));
}

}  // namespace
}  // namespace tamrosk2
