// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tamrosk2::testing {
namespace {

ProgramResult ListDescriptors(const std::string& directory) {
  ProgramRun run;
  run.directory = directory;
  run.argv = {"sh", "-c", "exec ls /proc/self/fd"};
  return RunProgram(run);
}

// A program holds its three standard descriptors and nothing else, even while another one
// runs: the pipes of the other run are not inherited.
TEST(RunProgram, AChildInheritsNoPipeOfAnotherRun) {
  TempDir dir;
  ProgramResult alone = ListDescriptors(dir.path());
  ASSERT_EQ(alone.status, 0);
  // Standard input, output and error, and the directory that ls reads.
  EXPECT_EQ(alone.out, "0\n1\n2\n3\n");
  ProgramResult beside;
  std::thread sibling([&] {
    ProgramRun run;
    run.directory = dir.path();
    run.argv = {"sh", "-c", "echo started; exec sleep 2"};
    run.captureError = true;
    RunProgram(run);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  beside = ListDescriptors(dir.path());
  sibling.join();
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(beside.out, alone.out);
}

TEST(RunProgram, CapturesBothStreamsAndTellsAProgramThatCannotStart) {
  TempDir dir;
  ProgramRun run;
  run.directory = dir.path();
  run.argv = {"sh", "-c", "printf out; printf err >&2; exit 3"};
  run.captureError = true;
  ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.out, "out");
  EXPECT_EQ(result.err, "err");
  EXPECT_EQ(result.status, 3);

  run.argv = {dir.Join("missing")};
  EXPECT_EQ(RunProgram(run).status, 127);
  run.argv = {"true"};
  run.directory = dir.Join("missing");
  EXPECT_EQ(RunProgram(run).status, 127);
}

}  // namespace
}  // namespace tamrosk2::testing
