// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/depfile.h"

#include <gtest/gtest.h>

#include "linker/run/dependency_log.h"
#include "platform/memory_file_system.h"
#include "platform/process.h"

namespace tamrosk2 {
namespace {

// Covers the steps from opened files to a dependency file that make and Ninja can read.
// DependencyLog collects the paths of opened files relative to the starting directory,
// EscapeForMake makes each path a word of a rule, DepfileText joins the words, and WriteDepfile
// puts the text in place. A path that cannot be expressed gives no value, and that spoils the
// whole rule instead of dropping one entry.
TEST(EscapeForMake, EscapesWhatMakeAndNinjaReadAsSyntax) {
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"cube/cube.ply", "cube/cube.ply"},
      {"my models/a b.ply", "my\\ models/a\\ b.ply"},
      {"$HOME/x#1.tim", "$$HOME/x\\#1.tim"},
      {"C:/models/x.rsd", "C\\:/models/x.rsd"},
      {"a\\b.ply", "a\\b.ply"},
      {"100%[x]~(y).ply", "100%[x]~(y).ply"},
      {"line\nfeed.ply", std::nullopt},
      {"cr\r.ply", std::nullopt},
      {"tab\t.ply", std::nullopt},
      {"a\\ b.ply", std::nullopt},
      {"a\\#b.ply", std::nullopt},
      {"ends\\", std::nullopt},
      {"ends:", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeForMake(c.path), c.expected) << c.path;
}

TEST(DepfileText, OneRuleWithAContinuedLineForEachPrerequisite) {
  // Both targets share one rule. Each prerequisite follows a backslash and a line break, and the
  // last line carries no backslash, so the rule ends there.
  EXPECT_EQ(DepfileText({"a.tmd", "p bin"}, {"m/m.rsd", "m/m.ply"}),
            "a.tmd p\\ bin: \\\n  m/m.rsd \\\n  m/m.ply\n");
  EXPECT_EQ(DepfileText({"a.tmd"}, {}), "a.tmd:\n");
  EXPECT_EQ(DepfileText({"a.tmd"}, {"bad\nname"}), std::nullopt);
}

TEST(DependencyLog, PathsFromTheStartingDirectory) {
  platform::MemoryFileSystem files;
  DependencyLog log(files, "/work/game");
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a.tmd", "a.tmd"},
      {"models\\ship.tmd", "models/ship.tmd"},
      {"./models/../out//ship.tmd", "out/ship.tmd"},
      {"/work/game/x/y.tmd", "x/y.tmd"},
      {"/work/other/y.tmd", "../other/y.tmd"},
      {"/elsewhere/y.tmd", "../../elsewhere/y.tmd"},
      {"/work/gamer/y.tmd", "../gamer/y.tmd"},
      {"../../../../z.tmd", "../../z.tmd"},
  };
  // Directories are compared as whole components, so /work/gamer does not count as lying inside
  // /work/game. Surplus ".." stop at the root: "../../../../z.tmd" means /z.tmd, which is
  // "../../z.tmd" from /work/game.
  for (const Case& c : cases) EXPECT_EQ(log.FromStart(c.path), c.expected) << c.path;
  EXPECT_EQ(DependencyLog(files, "/").FromStart("x/y"), "x/y");

  // Files are recorded from the working directory of their opening, each once.
  files.Seed("/work/game/models/ship.ply", "");
  files.Seed("/work/shared/hull.tim", "");
  // The log keeps /work/game as its base while the working directory moves, so "ship.ply" opened
  // here is recorded as "models/ship.ply". "./ship.ply" is the same file and adds nothing.
  ASSERT_TRUE(files.ChangeDirectory("/work/game/models"));
  log.Add(*files.OpenInput("ship.ply"));
  log.Add(*files.OpenInput("../../shared/hull.tim"));
  log.Add(*files.OpenInput("./ship.ply"));
  EXPECT_EQ(log.paths(), (std::vector<std::string>{"models/ship.ply", "../shared/hull.tim"}));
}

// The file appears whole under its name or not at all; an earlier one stays when writing or
// renaming fails, and no temporary file is left either way.
TEST(WriteDepfile, ReplacesTheFileInOneStep) {
  platform::MemoryFileSystem files;
  files.Seed("/a.d", "earlier\n");
  ASSERT_TRUE(WriteDepfile(files, "a.d", "a.tmd: a.rsd\n"));
  EXPECT_EQ(files.Contents("/a.d"), "a.tmd: a.rsd\n");
  files.FailOn("/a.d");
  EXPECT_FALSE(WriteDepfile(files, "a.d", "other\n"));
  files.AddDirectory("/d");
  // The limit is set on the temporary name, made of the final name, the process id and ".tmp", so
  // the write breaks off before "b.d" could appear.
  files.LimitWrites("/d/b.d." + std::to_string(platform::ProcessId()) + ".tmp", 3);
  EXPECT_FALSE(WriteDepfile(files, "d/b.d", "a.tmd: a.rsd\n"));
  EXPECT_FALSE(files.Exists("/d/b.d"));
  for (const std::string& created : files.created()) {
    EXPECT_FALSE(files.Exists(created) && created.ends_with(".tmp")) << created;
  }
}

}  // namespace
}  // namespace tamrosk2
