// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out: the read limit, and writes that replace a file only when complete.
#include "tmdtool/util/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2::tmdtool {
namespace {

using tamrosk2::testing::ReadFile;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

TEST(TmdtoolFileIo, ReadsUpToItsLimit) {
  TempDir dir;
  std::string path = dir.Join("f.bin");
  WriteFile(path, std::string(70000, 'x'));
  std::string err;
  bool tooLarge = true;
  ASSERT_TRUE(ReadWholeFile(path, err, 70000, &tooLarge));
  EXPECT_FALSE(tooLarge);
  EXPECT_FALSE(ReadWholeFile(path, err, 69999, &tooLarge));
  EXPECT_TRUE(tooLarge);
  EXPECT_EQ(err, "tmdtool: " + path + ": larger than 69999 bytes, more than this command reads\n");
  err.clear();
  EXPECT_FALSE(ReadWholeFile(dir.Join("absent"), err, 10, &tooLarge));
  EXPECT_FALSE(tooLarge);
  EXPECT_EQ(err, "tmdtool: " + dir.Join("absent") + ": cannot be opened\n");
}

TEST(TmdtoolFileIo, WritesReplaceTheFileWhole) {
  TempDir dir;
  std::string path = dir.Join("out.bin");
  WriteFile(path, "old");
  std::string err;
  const uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_TRUE(WriteFileAtomically(path, bytes, err)) << err;
  EXPECT_EQ(ReadFile(path), "new");
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  // A directory of that name stays one.
  std::filesystem::create_directory(dir.Join("sub"));
  EXPECT_FALSE(WriteFileAtomically(dir.Join("sub"), bytes, err));
  EXPECT_EQ(err, "tmdtool: " + dir.Join("sub") + ": cannot be created\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Join("sub")));
}

// One line names the file of a result that failed, whichever step failed, and no temporary
// file is left.
TEST(TmdtoolFileIo, AFailedOutputIsNamedInOneLine) {
  struct Case {
    void (*prepare)(platform::MemoryFileSystem&);
    std::string err;
  } cases[] = {
      {[](platform::MemoryFileSystem& files) { files.FailOn("out/a.mtl.tmdtool-tmp"); },
       "tmdtool: out/a.mtl: cannot be created\n"},
      {[](platform::MemoryFileSystem& files) { files.LimitWrites("out/a.mtl.tmdtool-tmp", 2); },
       "tmdtool: out/a.mtl: cannot be written\n"},
      {[](platform::MemoryFileSystem& files) { files.FailOn("out/a.mtl"); },
       "tmdtool: out/a.mtl: cannot be created\n"},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    files.AddDirectory("out");
    c.prepare(files);
    const platform::AtomicFile outputs[] = {
        {"out/a.obj", [](const TextSink& sink) { sink("obj"); }},
        {"out/a.mtl", [](const TextSink& sink) { sink("mtl"); }},
    };
    std::string err;
    EXPECT_FALSE(WriteOutputs(files, outputs, err));
    EXPECT_EQ(err, c.err);
    EXPECT_FALSE(files.Exists("out/a.obj.tmdtool-tmp") || files.Exists("out/a.mtl.tmdtool-tmp"))
        << c.err;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool
