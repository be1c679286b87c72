// SPDX-License-Identifier: GPL-3.0-or-later
// Writes that fail: the TMD file or a side file on a full device or past a file size limit,
// and scratch files past that limit. A failed TMD or side file is named once after a console
// that is that of a complete run; whatever could be written is complete or a true prefix.
#include <filesystem>

#include "linker/e2e/bad_input.h"

namespace tamrosk2::testing {
namespace {

namespace fs = std::filesystem;

std::string WriteFailed(const std::string& name) { return name + ":ﾌｧｲﾙに書き込めません.\n"; }

// The console of the complete run with `args` in a fresh copy of the model, with the name of
// its TMD file in the "Create TMD file" line replaced by `shownAs`.
std::string CompleteConsole(const std::vector<std::string>& args, const std::string& shownAs) {
  TempDir dir;
  Model().WriteTo(dir.path());
  RunResult result = RunLimited(dir.path(), args, {});
  EXPECT_EQ(result.status, 0);
  const std::string line = "Create TMD file [a.tmd] :\n";
  size_t at = result.output.find(line);
  EXPECT_NE(at, std::string::npos);
  return result.output.replace(at, line.size(), "Create TMD file [" + shownAs + "] :\n");
}

TEST(WriteFaults, AFullDeviceIsNamedAfterEverythingElseIsWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string failed;
    bool tmdWritten, primitiveWritten, vertexWritten;
  } cases[] = {
      {"the TMD file",
       {"-o", "/dev/full", "-p", "p.bin", "-n", "n.bin"},
       "/dev/full",
       false,
       true,
       true},
      {"the -p file", {"-p", "/dev/full", "-n", "n.bin"}, "/dev/full", true, false, true},
      {"the -n file", {"-p", "p.bin", "-n", "/dev/full"}, "/dev/full", true, true, false},
      // When several fail, the TMD file is named, else the -p file.
      {"the TMD file before a side file",
       {"-o", "/dev/full", "-p", "nowhere/p.bin"},
       "/dev/full",
       false,
       false,
       false},
      {"the -p file before the -v file",
       {"-p", "nowhere/p.bin", "-v", "/dev/full"},
       "nowhere/p.bin",
       true,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Model().WriteTo(dir.path());
    std::vector<std::string> args = c.options;
    args.push_back("m");
    RunResult result = RunLimited(dir.path(), args, {});
    EXPECT_TRUE(EndsWithMessage(result, WriteFailed(c.failed)));
    std::vector<std::string> complete = {"-p", "p.bin", "-n", "n.bin", "m"};
    EXPECT_EQ(result.output, CompleteConsole(complete, c.tmdWritten ? "a.tmd" : "/dev/full") +
                                 Sjis(WriteFailed(c.failed)));
    if (c.tmdWritten) {
      EXPECT_EQ(ReadFile(dir.Join("a.tmd")), ModelTmd());
    }
    if (c.primitiveWritten) {
      EXPECT_EQ(ReadFile(dir.Join("p.bin")), kModelPacket0 + ModelPacket1());
    }
    if (c.vertexWritten) {
      EXPECT_EQ(ReadFile(dir.Join("n.bin")), kModelVertices + kModelNormals);
    }
  }
}

TEST(WriteFaults, AFileSizeLimitEndsTheRunWithItsMessage) {
  // The model's TMD file is 128 bytes, its scratch files at most 72 ("~ply.tmp", two polygon
  // records): at 100 bytes only the TMD file fails, and it holds its first 100 bytes.
  TempDir dir;
  Model().WriteTo(dir.path());
  RunResult result =
      RunLimited(dir.path(), {"-p", "p.bin", "-n", "n.bin", "m"}, {.fileSizeBytes = 100});
  EXPECT_TRUE(EndsWithMessage(result, WriteFailed("a.tmd")));
  EXPECT_EQ(result.output, CompleteConsole({"-p", "p.bin", "-n", "n.bin", "m"}, "a.tmd") +
                               Sjis(WriteFailed("a.tmd")));
  EXPECT_EQ(ReadFile(dir.Join("a.tmd")), ModelTmd().substr(0, 100));
  EXPECT_EQ(ReadFile(dir.Join("p.bin")), kModelPacket0 + ModelPacket1());
  EXPECT_EQ(ReadFile(dir.Join("n.bin")), kModelVertices + kModelNormals);
}

TEST(WriteFaults, AScratchFilePastAFileSizeLimitIsNamed) {
  const std::string fourVertices = "0 0 0\n10 0 0\n0 10 0\n10 10 0\n";
  struct Case {
    const char* name;
    std::string ply, mat;
    long long limit;
    std::string failed;
  } cases[] = {
      // Two polygon records of 36 bytes.
      {"~ply.tmp", "4 1 2\n" + fourVertices + "0 0 1\n0 0 1 2 0 0 0 0 0\n1 0 1 3 2 0 0 0 0\n",
       "0\n", 60, "~ply.tmp"},
      // One polygon drawn four times: 64 bytes of packets.
      {"~prim.tmp", "4 1 1\n" + fourVertices + "0 0 1\n0 0 1 2 0 0 0 0 0\n",
       "4\n0 0 F C 1 1 1\n0 0 F C 2 2 2\n0 0 F C 3 3 3\n0 0 F C 4 4 4\n", 60, "~prim.tmp"},
      // Ten vertices: 80 bytes.
      {"~vert.tmp", "10 0 0\n" + fourVertices + fourVertices + "1 1 1\n2 2 2\n", "0\n", 60,
       "~vert.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Model model;
    model.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=0\n";
    model.ply = c.ply;
    model.mat = c.mat;
    model.WriteTo(dir.path());
    RunResult result = RunLimited(dir.path(), {"m"}, {.fileSizeBytes = c.limit});
    EXPECT_TRUE(EndsWithMessage(result, WriteFailed(c.failed)));
    EXPECT_FALSE(FileExists(dir.Join("a.tmd")));
  }
}

}  // namespace
}  // namespace tamrosk2::testing
