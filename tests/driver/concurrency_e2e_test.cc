// SPDX-License-Identifier: GPL-3.0-or-later
// Links started at the same moment in one directory share its scratch file names; each run
// waits for the one before, so every TMD file is the one a lone run writes.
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
void WriteModel(const TempDir& dir, const std::string& directory, int k) {
  int vertices = 2000 + 97 * k;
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
  std::string base = directory.empty() ? stem : directory + "/" + stem;
  WriteFile(dir.Join(base + ".rsd"),
            "PLY=" + stem + ".ply\nMAT=" + stem + ".mat\nGRP=" + stem + ".grp\nNTEX=0\n");
  WriteFile(dir.Join(base + ".ply"), ply);
  WriteFile(dir.Join(base + ".mat"), mat);
  WriteFile(dir.Join(base + ".grp"), "1\nall 1 " + std::to_string(vertices - 2) + "\n0-" +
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

}  // namespace
}  // namespace tamrosk2
