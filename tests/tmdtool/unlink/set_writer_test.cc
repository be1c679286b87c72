// SPDX-License-Identifier: GPL-3.0-or-later
// The files of RSD sets written into their directory, in memory: made where it is missing,
// and taken back with every temporary file when a file of the sets fails.
#include "tmdtool/unlink/set_writer.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"
#include "tmdtool/failure_of.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::FailureOf;

TEST(SetWriter, WritesEveryFileOrTakesBackWhatItMade) {
  const std::vector<SetFile> set = {{"m.ply", "ply"}, {"m.rsd", "rsd"}};
  struct Case {
    const char* name;
    void (*prepare)(platform::MemoryFileSystem&);
    std::string sentence;  // empty: written
    bool directoryStays;
  } cases[] = {
      {"written", [](platform::MemoryFileSystem&) {}, "", true},
      {"there already", [](platform::MemoryFileSystem& files) { files.AddDirectory("out"); }, "",
       true},
      {"parent missing", [](platform::MemoryFileSystem& files) { files.FailOn("out"); },
       "out: the directory does not exist and cannot be created", false},
      {"a file of that name", [](platform::MemoryFileSystem& files) { files.Seed("out", ""); },
       "out/m.ply.tmdtool-tmp: cannot be created", false},
      {"not created",
       [](platform::MemoryFileSystem& files) { files.FailOn("out/m.rsd.tmdtool-tmp"); },
       "out/m.rsd.tmdtool-tmp: cannot be created", false},
      {"not written",
       [](platform::MemoryFileSystem& files) { files.LimitWrites("out/m.ply.tmdtool-tmp", 1); },
       "out/m.ply.tmdtool-tmp: cannot be written", false},
      // What was renamed stays, and so does its directory.
      {"not renamed", [](platform::MemoryFileSystem& files) { files.FailOn("out/m.rsd"); },
       "out/m.rsd: cannot be renamed from out/m.rsd.tmdtool-tmp", true},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    c.prepare(files);
    Failure failure = FailureOf([&] { WriteSetFiles(files, "out", set); });
    EXPECT_EQ(failure.sentence, c.sentence) << c.name;
    EXPECT_EQ(failure.exitStatus, c.sentence.empty() ? -1 : kExitUsageOrIo) << c.name;
    EXPECT_EQ(files.KindOf("out") == platform::FileKind::kDirectory, c.directoryStays) << c.name;
    EXPECT_FALSE(files.Exists("out/m.ply.tmdtool-tmp") || files.Exists("out/m.rsd.tmdtool-tmp"))
        << c.name;
    EXPECT_EQ(files.Contents("out/m.rsd"),
              c.sentence.empty() ? std::optional<std::string>("rsd") : std::nullopt)
        << c.name;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool
