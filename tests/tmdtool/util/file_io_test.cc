// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out: the read limit, writes that replace a file only when complete, the
// sentence that names the file that failed, and the directories made for a failed output.
#include "tmdtool/util/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/memory_file_system.h"
#include "support/test_support.h"
#include "tmdtool/failure_of.h"

namespace tamrosk2::tmdtool {
namespace {

using tamrosk2::testing::ReadFile;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;
using testing::FailureOf;

TEST(TmdtoolFileIo, ReadsUpToItsLimit) {
  platform::MemoryFileSystem files;
  files.Seed("f.bin", std::string(70000, 'x'));
  EXPECT_EQ(ReadInputFile(files, "f.bin", 70000).size(), 70000u);
  Failure large = FailureOf([&] { ReadInputFile(files, "f.bin", 69999); });
  EXPECT_EQ(large.exitStatus, kExitFailedCheck);
  EXPECT_EQ(large.sentence, "f.bin: larger than 69999 bytes, more than this command reads");
  Failure absent = FailureOf([&] { ReadInputFile(files, "absent", 10); });
  EXPECT_EQ(absent.exitStatus, kExitUsageOrIo);
  EXPECT_EQ(absent.sentence, "absent: cannot be opened");
}

// On the disk: the real rename replaces the old file, and only a real directory's listing
// shows that no temporary file is left beside it.
TEST(TmdtoolFileIo, WritesReplaceTheFileWhole) {
  TempDir dir;
  std::string path = dir.Join("out.bin");
  WriteFile(path, "old");
  const uint8_t bytes[] = {'n', 'e', 'w'};
  WriteOutputFile(platform::RealFiles(), path, bytes);
  EXPECT_EQ(ReadFile(path), "new");
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  // A directory of that name stays one.
  std::filesystem::create_directory(dir.Join("sub"));
  Failure failure =
      FailureOf([&] { WriteOutputFile(platform::RealFiles(), dir.Join("sub"), bytes); });
  EXPECT_EQ(failure.exitStatus, kExitUsageOrIo);
  EXPECT_EQ(failure.sentence, dir.Join("sub") + ": cannot be created");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Join("sub")));
}

// One sentence names the file of a result that failed, whichever step failed: the file itself
// for a result, the temporary file (or what the caller says of a rename) for a set; and no
// temporary file is left.
TEST(TmdtoolFileIo, AFailedOutputIsNamedInOneSentence) {
  struct Case {
    void (*prepare)(platform::MemoryFileSystem&);
    std::string result, set;
  } cases[] = {
      {[](platform::MemoryFileSystem& files) { files.FailOn("out/a.mtl.tmdtool-tmp"); },
       "out/a.mtl: cannot be created", "out/a.mtl.tmdtool-tmp: cannot be created"},
      {[](platform::MemoryFileSystem& files) { files.LimitWrites("out/a.mtl.tmdtool-tmp", 2); },
       "out/a.mtl: cannot be written", "out/a.mtl.tmdtool-tmp: cannot be written"},
      {[](platform::MemoryFileSystem& files) { files.FailOn("out/a.mtl"); },
       "out/a.mtl: cannot be created", "renamed: out/a.mtl"},
  };
  const platform::AtomicFile outputs[] = {
      {"out/a.obj", [](const TextSink& sink) { sink("obj"); }},
      {"out/a.mtl", [](const TextSink& sink) { sink("mtl"); }},
  };
  auto cannotRename = [](const platform::AtomicWriteFault& fault) {
    return "renamed: " + fault.path;
  };
  for (const Case& c : cases) {
    for (bool set : {false, true}) {
      platform::MemoryFileSystem files;
      files.AddDirectory("out");
      c.prepare(files);
      Failure failure = FailureOf(
          [&] { set ? WriteFileSet(files, outputs, cannotRename) : WriteOutputs(files, outputs); });
      EXPECT_EQ(failure.exitStatus, kExitUsageOrIo);
      EXPECT_EQ(failure.sentence, set ? c.set : c.result);
      EXPECT_FALSE(files.Exists("out/a.obj.tmdtool-tmp") || files.Exists("out/a.mtl.tmdtool-tmp"))
          << c.result;
    }
  }
}

TEST(TmdtoolFileIo, DirectoriesMadeForAnOutputThatFailsAreRemoved) {
  for (bool keep : {false, true}) {
    platform::MemoryFileSystem files;
    {
      MadeDirectories made(files);
      ASSERT_TRUE(files.MakeDirectories("a/b", &made.names));
      made.keep = keep;
    }
    EXPECT_EQ(files.KindOf("a/b"),
              keep ? platform::FileKind::kDirectory : platform::FileKind::kNone);
    EXPECT_EQ(files.KindOf("a"), keep ? platform::FileKind::kDirectory : platform::FileKind::kNone);
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool
