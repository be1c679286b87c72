// SPDX-License-Identifier: GPL-3.0-or-later
// The model read in a process of its own, seen from outside: a reader child that crashes,
// outlasts its processor time or runs out of its memory ends the import with its one message
// and exit status 1, leaving no file and no directory; what the sandbox refuses stays refused.
// The faults come from a test build of tmdtool (reader_faults.cc); tmdtool itself has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/isolated_run.h"
#include "support/test_support.h"
#include "tmdtool/import/model_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using tamrosk2::testing::FilesUnder;
using tamrosk2::testing::ProgramResult;
using tamrosk2::testing::ProgramRun;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

struct FaultCase {
  const char* name;
  std::optional<std::string> fault;  // TMDTOOL_READER_FAULT, or none for tmdtool itself
  std::vector<std::string> options;
  std::string message;  // the one line on standard error; empty for a complete import
  int grid = 8;         // the model: a grid of grid x grid quadrilaterals
};

ProgramResult Import(const std::string& directory, const FaultCase& c) {
  ProgramRun run;
  run.directory = directory;
  run.argv = {c.fault ? TMDTOOL_READER_FAULTS_BINARY : TMDTOOL_BINARY, "import", "grid.obj",
              "out/grid.rsd"};
  run.argv.insert(run.argv.end(), c.options.begin(), c.options.end());
  if (c.fault) run.environment = {"TMDTOOL_READER_FAULT=" + *c.fault};
  run.captureError = true;
  run.timeoutSeconds = 60;
  return tamrosk2::testing::RunProgram(run);
}

TEST(ReaderProcess, ACrashOrALimitEndsTheImportWithOneMessageAndLeavesNothing) {
  if (!platform::IsolationAvailable()) GTEST_SKIP() << "no reader child on this system";
  const std::string crashed = "tmdtool: grid.obj: the model reader crashed (signal ";
  // With AddressSanitizer its own report ends a child that takes a SIGSEGV or runs out of
  // memory.
  const std::string sanitizer =
      "tmdtool: grid.obj: the model reader ended with exit status 1 without handing the model "
      "over\n";
  const bool asan = platform::kAddressSanitizerBuild;
  const FaultCase cases[] = {
      {"segv", "segv", {}, asan ? sanitizer : crashed + "11, Segmentation fault)\n"},
      {"abort", "abort", {}, crashed + "6, Aborted)\n"},
      {"processor time",
       "spin",
       {"--reader-time", "1"},
       "tmdtool: grid.obj: the model reader went past its time limit of 1 s (--reader-time)\n"},
      // A grid of 40,000 quadrilaterals is 1.5 MB of text, which the reader holds whole.
      {"memory",
       std::nullopt,
       {"--reader-memory", "1"},
       asan ? sanitizer
            : "tmdtool: grid.obj: the model reader went past its memory limit of 1 MiB "
              "(--reader-memory)\n",
       200},
  };
  for (const FaultCase& c : cases) {
    TempDir dir;
    WriteFile(dir.Join("grid.obj"), testing::ObjGrid(c.grid));
    ProgramResult run = Import(dir.path(), c);
    EXPECT_EQ(run.status, 1) << c.name;
    // A sanitizer's report comes before the one message.
    std::string last = run.err.substr(asan ? run.err.rfind("tmdtool: ") : 0);
    EXPECT_EQ(last, c.message) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(FilesUnder(dir.path()).size(), 1u) << c.name << ": a file was left";
    EXPECT_FALSE(fs::exists(dir.Join("out"))) << c.name;
  }
}

// A binary PLY file, found by reader_fuzz, on which Debian's Assimp 5.2.5 reads past its
// memory: with the reader in a process of its own, tmdtool tells it and leaves nothing.
TEST(ReaderProcess, AModelOnWhichTheModelLibraryCrashesEndsWithOneMessage) {
  if (!platform::IsolationAvailable()) GTEST_SKIP() << "no reader child on this system";
  TempDir dir;
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "tests/tmdtool/data/assimp_crash.ply",
           dir.Join("crash.ply"));
  ProgramRun run;
  run.directory = dir.path();
  run.argv = {TMDTOOL_BINARY, "import", "crash.ply", "out/crash.rsd"};
  run.captureError = true;
  ProgramResult result = tamrosk2::testing::RunProgram(run);
  // A library that no longer crashes on it may read it, or refuse it with its own message.
  if (result.status == 0) GTEST_SKIP() << "the model library reads it now: " << result.out;
  EXPECT_EQ(result.status, 1);
  std::string last = result.err.substr(result.err.rfind("tmdtool: "));
  // "crash.ply: the model reader crashed (signal 11, Segmentation fault)" on Assimp 5.2.5.
  EXPECT_EQ(last.find("tmdtool: crash.ply: "), 0u) << result.err;
  EXPECT_EQ(last.find('\n'), last.size() - 1) << result.err;
  EXPECT_EQ(FilesUnder(dir.path()).size(), 1u);
  EXPECT_FALSE(fs::exists(dir.Join("out")));
}

TEST(ReaderProcess, TheSandboxRefusesReadingOutsideTheModelsFolderWritingAndStartingProcesses) {
  if (!platform::IsolationAvailable()) GTEST_SKIP() << "no reader child on this system";
  TempDir dir;
  fs::create_directory(dir.Join("model"));
  WriteFile(dir.Join("secret.txt"), "beside the model's folder");
  const std::string secret = dir.Join("secret.txt");
  const std::string written = dir.Join("model/written.txt");
  std::vector<FaultCase> cases = {
      {"write beside the model", "write:" + written, {}, ""},
      {"start a process", "run", {}, ""},
  };
  // Without Landlock in the kernel the filter stands alone, and reading is not confined.
  if (platform::IsolatedReadingConfined())
    cases.push_back({"read outside", "read:" + secret, {}, ""});
  for (const FaultCase& c : cases) {
    WriteFile(dir.Join("model/grid.obj"), testing::ObjGrid(2));
    ProgramResult run = Import(dir.Join("model"), c);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_FALSE(fs::exists(written)) << c.name;
    fs::remove_all(dir.Join("model"));
    fs::create_directory(dir.Join("model"));
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool
