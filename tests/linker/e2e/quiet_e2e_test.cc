// SPDX-License-Identifier: GPL-3.0-or-later
// --quiet: the same run as without it, files, scratch files and exit status alike, with a
// fault's message as all it prints; --help and --version print as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::RunResult;
using testing::Sjis;
using testing::TempDir;

struct Outcome {
  RunResult run;
  std::map<std::string, std::string> files;  // everything in the directory afterwards
};

// A run in a fresh directory that holds the example cube in "cube".
Outcome RunOnTheCube(const std::vector<std::string>& args) {
  TempDir dir;
  std::filesystem::copy(std::string(TAMROSK2_SOURCE_DIR) + "/examples/cube", dir.Join("cube"));
  Outcome outcome;
  outcome.run = testing::RunTamrosk2(dir.path(), args);
  outcome.files = testing::FilesUnder(dir.path());
  return outcome;
}

TEST(Quiet, PrintsTheFaultAloneAndChangesNothingElse) {
  const std::string banner = testing::BannerBytes();
  const std::string usage = testing::UsageBytes();
  struct Case {
    std::vector<std::string> args;  // without --quiet
    size_t at;                      // where --quiet goes
    std::string quiet;              // what the run with it prints
  } cases[] = {
      {{"cube\\cube"}, 0, ""},
      {{"-g", "-o", "out.tmd", "-p", "p.bin", "-n", "vn.bin", "cube\\cube"}, 3, ""},
      {{"--depfile", "out.d", "-o", "out.tmd", "cube\\cube"}, 4, ""},
      {{"cube\\cube", "missing"}, 0, Sjis("missing.rsd:指定のRSDﾌｧｲﾙを開けません.\n")},
      {{"-g", "cube/cube"}, 1, Sjis("cube.ply:指定のPLYﾌｧｲﾙを開けません.\n")},
      // A side file that cannot be created is named after the TMD file is written.
      {{"-p", "nowhere/p.bin", "cube\\cube"}, 0, Sjis("nowhere/p.bin:ﾌｧｲﾙに書き込めません.\n")},
      {{"-o", "~grp.tmp", "cube\\cube"}, 2, Sjis("~grp.tmp:作業ﾌｧｲﾙと同じ名前です.\n")},
      {{"-x", "cube\\cube"}, 0, usage},
      {{"-g"}, 1, usage},
      {{}, 0, usage},
      {{"--help"}, 0, banner + usage},
      {{"--version", "cube\\cube"}, 0, banner},
  };
  for (const Case& c : cases) {
    std::vector<std::string> quietArgs = c.args;
    quietArgs.insert(quietArgs.begin() + static_cast<std::ptrdiff_t>(c.at), "--quiet");
    std::string where = ::testing::PrintToString(quietArgs);
    Outcome plain = RunOnTheCube(c.args);
    Outcome quiet = RunOnTheCube(quietArgs);
    EXPECT_EQ(quiet.run.output, c.quiet) << where;
    EXPECT_EQ(quiet.run.status, plain.run.status) << where;
    EXPECT_EQ(quiet.files, plain.files) << where;
    // The one message is what the run without --quiet prints last.
    EXPECT_TRUE(plain.run.output.ends_with(c.quiet)) << where;
  }
}

}  // namespace
}  // namespace tamrosk2
