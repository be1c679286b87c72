// SPDX-License-Identifier: GPL-3.0-or-later
// Links started at the same moment in one directory share its scratch file names, and links
// that read models of one directory share its polygon scratch file; each run waits for the
// one before, so every TMD file is the one a lone run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::ReadFile;
using testing::RunTamrosk2;
using testing::TempDir;
using testing::WriteFile;

constexpr int kRuns = 16;

// Model k: a fan of triangles whose size and colours differ from model to model, large
// enough that runs overlap.
void WriteModel(const TempDir& dir, const std::string& directory, int k, int base = 2000) {
  int vertices = base + 97 * k;
  std::string ply = std::to_string(vertices) + " 1 " + std::to_string(vertices - 2) + "\n";
  for (int i = 0; i < vertices; ++i) {
    ply += std::to_string(i * 3 + k) + " " + std::to_string(-i) + " " + std::to_string(k) + "\n";
  }
  ply += "0 0 1\n";
  std::string mat = std::to_string(vertices - 2) + "\n";
  for (int i = 0; i + 2 < vertices; ++i) {
    ply += "0 0 " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " 0 0 0 0 0\n";
    mat += std::to_string(i) + " 0 F C " + std::to_string(k * 15) + " " + std::to_string(i % 256) +
           " 7\n";
  }
  std::string stem = "m" + std::to_string(k);
  std::string path = directory.empty() ? stem : directory + "/" + stem;
  WriteFile(dir.Join(path + ".rsd"),
            "PLY=" + stem + ".ply\nMAT=" + stem + ".mat\nGRP=" + stem + ".grp\nNTEX=0\n");
  WriteFile(dir.Join(path + ".ply"), ply);
  WriteFile(dir.Join(path + ".mat"), mat);
  WriteFile(dir.Join(path + ".grp"), "1\nall 1 " + std::to_string(vertices - 2) + "\n0-" +
                                         std::to_string(vertices - 3) + "\n");
}

// Six models share one sub-directory, so their polygon scratch files lie in one place too.
std::string DirectoryOf(int k) {
  return k < 6 ? "shared" : (k < 10 ? "" : "own" + std::to_string(k));
}

std::vector<std::string> ArgsOf(int k) {
  std::string directory = DirectoryOf(k);
  std::string name = (directory.empty() ? "" : directory + "\\") + "m" + std::to_string(k);
  std::vector<std::string> args = {"-o", "out" + std::to_string(k) + ".tmd"};
  if (k % 2 == 1) args.insert(args.begin(), "-g");
  args.push_back(name);
  return args;
}

TEST(ConcurrentRuns, EachWritesTheFileOfALoneRun) {
  TempDir lone;
  std::vector<std::string> expected(kRuns);
  for (int k = 0; k < kRuns; ++k) {
    WriteModel(lone, DirectoryOf(k), k);
    ASSERT_EQ(RunTamrosk2(lone.path(), ArgsOf(k)).status, 0) << k;
    expected[k] = ReadFile(lone.Join("out" + std::to_string(k) + ".tmd"));
    ASSERT_GT(expected[k].size(), 1000u);
  }

  TempDir shared;
  for (int k = 0; k < kRuns; ++k) WriteModel(shared, DirectoryOf(k), k);
  std::vector<int> status(kRuns, -2);
  std::vector<std::thread> runs;
  for (int k = 0; k < kRuns; ++k) {
    runs.emplace_back([&, k] { status[k] = RunTamrosk2(shared.path(), ArgsOf(k), 120).status; });
  }
  for (std::thread& run : runs) run.join();
  for (int k = 0; k < kRuns; ++k) {
    EXPECT_EQ(status[k], 0) << k;
    EXPECT_TRUE(ReadFile(shared.Join("out" + std::to_string(k) + ".tmd")) == expected[k])
        << "run " << k << " wrote another file than a lone run";
  }
  for (const char* scratch : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
    EXPECT_FALSE(testing::FileExists(shared.Join(scratch))) << scratch;
  }
}

// Big enough (about 20,000 polygons each) that the packet passes of the runs overlap.
constexpr int kLargeModel = 20000;

// Run k starts in a directory of its own and reads model k of one shared model directory, the
// layout of one build directory per target.
std::vector<std::string> OwnDirectoryArgsOf(int k) {
  std::vector<std::string> args = {"-o", "out.tmd", "..\\models\\m" + std::to_string(k)};
  if (k % 2 == 1) args.insert(args.begin(), "-g");
  return args;
}

TEST(ConcurrentRuns, FromDirectoriesOfTheirOwnReadingOneModelDirectory) {
  TempDir lone;
  for (int k = 0; k < kRuns; ++k) WriteModel(lone, "models", k, kLargeModel);
  std::filesystem::create_directory(lone.Join("run"));
  std::vector<std::string> expected(kRuns);
  for (int k = 0; k < kRuns; ++k) {
    ASSERT_EQ(RunTamrosk2(lone.Join("run"), OwnDirectoryArgsOf(k), 120).status, 0) << k;
    expected[k] = ReadFile(lone.Join("run/out.tmd"));
    ASSERT_GT(expected[k].size(), 100000u);
  }

  TempDir shared;
  for (int k = 0; k < kRuns; ++k) {
    WriteModel(shared, "models", k, kLargeModel);
    std::filesystem::create_directory(shared.Join("run" + std::to_string(k)));
  }
  std::vector<int> status(kRuns, -2);
  std::vector<std::thread> runs;
  for (int k = 0; k < kRuns; ++k) {
    runs.emplace_back([&, k] {
      status[k] =
          RunTamrosk2(shared.Join("run" + std::to_string(k)), OwnDirectoryArgsOf(k), 240).status;
    });
  }
  for (std::thread& run : runs) run.join();
  for (int k = 0; k < kRuns; ++k) {
    EXPECT_EQ(status[k], 0) << k;
    EXPECT_TRUE(ReadFile(shared.Join("run" + std::to_string(k) + "/out.tmd")) == expected[k])
        << "run " << k << " wrote another file than a lone run";
  }
  EXPECT_FALSE(testing::FileExists(shared.Join("models/~ply.tmp")));
}

// Run A starts in X and reads a model of Y, then one of its own; run B starts in Y and reads a
// model of X, then one of its own. Each holds its starting directory for its whole length
// while it uses the polygon scratch file of the other's: a lock of the scratch file that were
// the directory's own lock would make them wait for each other for ever.
TEST(ConcurrentRuns, RunsWhoseStartingAndModelDirectoriesCrossBothFinish) {
  const std::vector<std::string> argsA = {"-o", "a.tmd", "..\\y\\m0", "m1"};
  const std::vector<std::string> argsB = {"-g", "-o", "b.tmd", "..\\x\\m2", "m3"};
  auto writeModels = [](const TempDir& dir) {
    WriteModel(dir, "y", 0, kLargeModel);
    WriteModel(dir, "x", 1, kLargeModel);
    WriteModel(dir, "x", 2, kLargeModel);
    WriteModel(dir, "y", 3, kLargeModel);
  };
  TempDir lone;
  writeModels(lone);
  ASSERT_EQ(RunTamrosk2(lone.Join("x"), argsA, 120).status, 0);
  ASSERT_EQ(RunTamrosk2(lone.Join("y"), argsB, 120).status, 0);
  const std::string expectedA = ReadFile(lone.Join("x/a.tmd"));
  const std::string expectedB = ReadFile(lone.Join("y/b.tmd"));

  // A few rounds, so that the runs meet in both orders.
  for (int round = 0; round < 3; ++round) {
    TempDir crossed;
    writeModels(crossed);
    int statusA = -2, statusB = -2;
    std::thread a([&] { statusA = RunTamrosk2(crossed.Join("x"), argsA, 120).status; });
    std::thread b([&] { statusB = RunTamrosk2(crossed.Join("y"), argsB, 120).status; });
    a.join();
    b.join();
    EXPECT_EQ(statusA, 0) << "round " << round;
    EXPECT_EQ(statusB, 0) << "round " << round;
    EXPECT_TRUE(ReadFile(crossed.Join("x/a.tmd")) == expectedA) << "round " << round;
    EXPECT_TRUE(ReadFile(crossed.Join("y/b.tmd")) == expectedB) << "round " << round;
    for (const char* left : {"x/~ply.tmp", "y/~ply.tmp"}) {
      EXPECT_FALSE(testing::FileExists(crossed.Join(left))) << left;
    }
  }
}

}  // namespace
}  // namespace tamrosk2
