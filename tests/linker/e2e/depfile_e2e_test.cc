// SPDX-License-Identifier: GPL-3.0-or-later
// --depfile with the real program: the make rule of a complete run, names found ignoring
// case, blanks and dollars, and the faults that leave an earlier dependency file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ReadFile;
using testing::RunTamrosk2;
using testing::Sjis;
using testing::TempDir;
using testing::WriteFile;

const std::string kSource = TAMROSK2_SOURCE_DIR;

// The example cube in `directory`, its description naming its files in other cases than they
// have on disk, and a second model in the starting directory that shares the cube's TIM file.
void WriteModels(const TempDir& dir, const std::string& directory) {
  fs::create_directories(dir.Join(directory));
  for (const char* name : {"cube.ply", "cube.mat", "cube.grp", "cube.tim"}) {
    fs::copy_file(kSource + "/examples/cube/" + name, dir.Join(directory + "/" + name));
  }
  WriteFile(dir.Join(directory + "/cube.rsd"),
            "@RSD940102\nPLY=Cube.PLY\nMAT=cube.mat\nGRP=CUBE.grp\nNTEX=1\nTEX[0]=Cube.Tim\n");
  WriteFile(dir.Join("flat.rsd"),
            "@RSD940102\nPLY=flat.ply\nMAT=flat.mat\nGRP=flat.grp\nNTEX=1\n"
            "TEX[0]=" +
                directory + "\\cube.tim\n");
  WriteFile(dir.Join("flat.ply"), "@PLY940102\n0 0 0\n");
  WriteFile(dir.Join("flat.mat"), "@MAT940102\n0\n");
  WriteFile(dir.Join("flat.grp"), "@GRP940102\n0\n");
}

bool AnyScratchFile(const TempDir& dir) {
  for (const char* name : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
    if (FileExists(dir.Join(name))) return true;
  }
  return false;
}

TEST(Depfile, NamesEveryFileReadAsFoundFromTheStartingDirectory) {
  TempDir dir;
  WriteModels(dir, "my models$");
  fs::create_directories(dir.Join("out"));
  testing::RunResult result =
      RunTamrosk2(dir.path(), {"--depfile", "deps\\link.d", "-o", "out/ship #1.tmd", "-p", "ship.p",
                               "-g", "-n", "ship.vn", "my models$\\cube", "flat"});
  // The depfile's directory must exist, like any output's.
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with(Sjis("deps\\link.d:ﾌｧｲﾙに書き込めません.\n")));

  fs::create_directories(dir.Join("deps"));
  result = RunTamrosk2(dir.path(), {"--depfile", "deps\\link.d", "-o", "out/ship #1.tmd", "-p",
                                    "ship.p", "-g", "-n", "ship.vn", "my models$\\cube", "flat"});
  ASSERT_EQ(result.status, 0) << result.output;
  // Windows finds each file by the name as given, whatever its case.
  const bool asGiven = std::getenv("TAMROSK2_TEST_WRAPPER") != nullptr;
  EXPECT_EQ(
      ReadFile(dir.Join("deps/link.d")),
      "out/ship\\ \\#1.tmd ship.p ship.vn: \\\n"
      "  my\\ models$$/cube.rsd \\\n" +
          std::string(asGiven ? "  my\\ models$$/Cube.PLY \\\n" : "  my\\ models$$/cube.ply \\\n") +
          "  my\\ models$$/cube.mat \\\n" +
          (asGiven ? "  my\\ models$$/CUBE.grp \\\n  my\\ models$$/Cube.Tim \\\n"
                   : "  my\\ models$$/cube.grp \\\n  my\\ models$$/cube.tim \\\n") +
          "  flat.rsd \\\n"
          "  flat.ply \\\n"
          "  flat.mat \\\n"
          "  flat.grp\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Join("deps")), fs::directory_iterator()), 1)
      << "no temporary file is left";
  EXPECT_FALSE(AnyScratchFile(dir));
}

TEST(Depfile, AFaultLeavesAnEarlierDepfileAsItWas) {
  TempDir dir;
  WriteModels(dir, "m");
  WriteFile(dir.Join("a.d"), "earlier\n");
  fs::remove(dir.Join("m/cube.tim"));
  testing::RunResult result = RunTamrosk2(dir.path(), {"--depfile", "a.d", "m\\cube"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with(Sjis("Cube.Tim:指定のTIMﾌｧｲﾙを開けません.\n")));
  EXPECT_EQ(ReadFile(dir.Join("a.d")), "earlier\n");

  // A side file that cannot be written is the one message; no depfile is written after it.
  fs::copy_file(kSource + "/examples/cube/cube.tim", dir.Join("m/cube.tim"));
  result = RunTamrosk2(dir.path(), {"--depfile", "a.d", "-p", "nowhere/p.bin", "m\\cube"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.output.ends_with("byte\r\n" + Sjis("nowhere/p.bin:ﾌｧｲﾙに書き込めません.\n")))
      << result.output;
  EXPECT_EQ(ReadFile(dir.Join("a.d")), "earlier\n");
  EXPECT_TRUE(AnyScratchFile(dir)) << "as after any fault";
}

// A depfile that cannot be written, or names make cannot express, are reported like a side
// file that fails: after a console like that of a complete run, the TMD file written, the
// scratch files left.
TEST(Depfile, ADepfileThatCannotBeWrittenIsNamedLast) {
  // Windows has no line feeds in names.
  const bool lineFeeds = std::getenv("TAMROSK2_TEST_WRAPPER") == nullptr;
  const std::string model = lineFeeds ? "line\nfeed" : "m";
  TempDir dir;
  WriteModels(dir, model);
  testing::RunResult complete = RunTamrosk2(dir.path(), {"-o", "x.tmd", model + "\\cube"});
  ASSERT_EQ(complete.status, 0);
  const std::string tmd = ReadFile(dir.Join("x.tmd"));
  fs::remove(dir.Join("x.tmd"));
  std::vector<std::string> depfiles = {"missing/x.d"};
  if (lineFeeds) depfiles.push_back("x.d");
  for (const std::string& depfile : depfiles) {
    SCOPED_TRACE(depfile);
    testing::RunResult result =
        RunTamrosk2(dir.path(), {"--depfile", depfile, "-o", "x.tmd", model + "\\cube"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, complete.output + Sjis(depfile + ":ﾌｧｲﾙに書き込めません.\n"));
    EXPECT_EQ(ReadFile(dir.Join("x.tmd")), tmd);
    EXPECT_FALSE(FileExists(dir.Join("x.d")));
    EXPECT_TRUE(AnyScratchFile(dir));
    fs::remove(dir.Join("x.tmd"));
  }
}

TEST(Depfile, PathsThatMustNotBeTheDepfileAreRefusedFirst) {
  const std::string banner = testing::BannerBytes();
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  } cases[] = {
      {{"--depfile", "a.tmd", "m"}, banner + Sjis("a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"), 1},
      {{"-p", "s.bin", "--depfile", ".\\s.bin", "m"},
       banner + Sjis(".\\s.bin:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"),
       1},
      {{"-o", "x.tmd", "-v", "v.bin", "--depfile", "v.bin", "m"},
       banner + Sjis("v.bin:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"),
       1},
      {{"--depfile", "~noml.tmp", "m"}, banner + Sjis("~noml.tmp:作業ﾌｧｲﾙと同じ名前です.\n"), 1},
      {{"--depfile", std::string(512, 'd'), "m"},
       banner + std::string(512, 'd') + Sjis(":ﾌｧｲﾙ名が長すぎます.\n"),
       1},
      {{"--depfile"}, banner + testing::UsageBytes(), 1},
      {{"-g", "--depfile"}, banner + testing::UsageBytes(), 1},
      {{"--depfile", "--help"}, banner + testing::UsageBytes(), 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::RunResult result = RunTamrosk2(dir.path(), c.args);
    std::string where = ::testing::PrintToString(c.args).substr(0, 80);
    EXPECT_EQ(result.output, c.output) << where;
    EXPECT_EQ(result.status, c.status) << where;
    EXPECT_TRUE(fs::is_empty(dir.path())) << where;
  }
}

}  // namespace
}  // namespace tamrosk2
