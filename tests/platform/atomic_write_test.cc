// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic writer: temporary names, the order of the renaming, and what is left after each
// way it can stop, in memory; links, devices and the rights of a new file on the real disk.
// Its cases of every system are in file_cases.inc.
#include "platform/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2::platform {
namespace {

// A set of three files of out/, the RSD file last, as an import writes them.
std::vector<AtomicFile> ThreeFiles(const std::string& throwingFile = "") {
  std::vector<AtomicFile> set;
  for (const char* name : {"out/m.ply", "out/m.mat", "out/m.rsd"}) {
    set.push_back({name, [name, throwingFile](const ByteSink& sink) {
                     sink("@");
                     if (name == throwingFile) throw std::bad_alloc();
                     sink(name);
                   }});
  }
  return set;
}

// The names under out/ that `files` holds.
std::vector<std::string> Left(const MemoryFileSystem& files) {
  std::vector<std::string> left;
  for (const char* name : {"m.ply", "m.mat", "m.rsd"}) {
    for (std::string suffix : {"", ".tmdtool-tmp"}) {
      if (files.Exists("out/" + (name + suffix))) left.push_back(name + suffix);
    }
  }
  return left;
}

TEST(WriteAtomically, WritesEachFileUnderItsTemporaryNameThenRenamesThemInOrder) {
  MemoryFileSystem files;
  files.Seed("out/m.rsd", "old");
  AtomicWriteFault fault;
  ASSERT_TRUE(WriteAtomically(files, ThreeFiles(), fault));
  EXPECT_EQ(files.created(),
            (std::vector<std::string>{"/out/m.ply.tmdtool-tmp", "/out/m.mat.tmdtool-tmp",
                                      "/out/m.rsd.tmdtool-tmp"}));
  EXPECT_EQ(Left(files), (std::vector<std::string>{"m.ply", "m.mat", "m.rsd"}));
  EXPECT_EQ(files.Contents("out/m.ply"), "@out/m.ply");
  EXPECT_EQ(files.Contents("out/m.rsd"), "@out/m.rsd");
}

// However it stops, no temporary file is left, and only what was renamed before a failed
// renaming has its new name.
TEST(WriteAtomically, LeavesNoTemporaryFileWhereverItStops) {
  struct Case {
    const char* name;
    void (*prepare)(MemoryFileSystem&);
    AtomicWriteFault::Step step;
    std::vector<std::string> left;
  } cases[] = {
      {"a file that cannot be created",
       [](MemoryFileSystem& files) { files.FailOn("out/m.mat.tmdtool-tmp"); },
       AtomicWriteFault::Step::kCreate,
       {}},
      {"a full disk",
       [](MemoryFileSystem& files) { files.LimitWrites("out/m.mat.tmdtool-tmp", 3); },
       AtomicWriteFault::Step::kWrite,
       {}},
      {"a name that cannot be taken",
       [](MemoryFileSystem& files) { files.FailOn("out/m.mat"); },
       AtomicWriteFault::Step::kRename,
       {"m.ply"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddDirectory("out");
    c.prepare(files);
    AtomicWriteFault fault;
    EXPECT_FALSE(WriteAtomically(files, ThreeFiles(), fault)) << c.name;
    EXPECT_EQ(fault.step, c.step) << c.name;
    EXPECT_EQ(fault.index, 1u) << c.name;
    EXPECT_EQ(fault.temporary, "out/m.mat.tmdtool-tmp") << c.name;
    EXPECT_EQ(fault.path, "out/m.mat") << c.name;
    EXPECT_EQ(Left(files), c.left) << c.name;
  }

  MemoryFileSystem files;
  files.AddDirectory("out");
  AtomicWriteFault fault;
  EXPECT_THROW(WriteAtomically(files, ThreeFiles("out/m.mat"), fault), std::bad_alloc);
  EXPECT_EQ(Left(files), std::vector<std::string>{});
  EXPECT_EQ(files.deleted(),
            (std::vector<std::string>{"/out/m.ply.tmdtool-tmp", "/out/m.mat.tmdtool-tmp"}));
}

// The file of that name keeps its old bytes while the new ones are written, and the new file
// has the rights of any new file.
TEST(WriteAtomically, AnOldFileStaysUntilTheNewOneIsComplete) {
  testing::TempDir dir;
  const std::string path = dir.Join("out.png");
  testing::WriteFile(path, "old");
  std::string seen;
  const AtomicFile set[] = {{path, [&](const ByteSink& sink) {
                               sink("new");
                               seen = testing::ReadFile(path);
                             }}};
  AtomicWriteFault fault;
  ASSERT_TRUE(WriteAtomically(RealFiles(), set, fault));
  EXPECT_EQ(seen, "old");
  EXPECT_EQ(testing::ReadFile(path), "new");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A link planted under the temporary name is neither followed nor deleted.
TEST(WriteAtomically, NeverWritesThroughALinkOfTheTemporaryName) {
  testing::TempDir dir;
  testing::WriteFile(dir.Join("precious.txt"), "keep me");
  std::filesystem::create_symlink("precious.txt", dir.Join("out.png.tmdtool-tmp"));
  const AtomicFile set[] = {{dir.Join("out.png"), [](const ByteSink& sink) { sink("png"); }}};
  AtomicWriteFault fault;
  EXPECT_FALSE(WriteAtomically(RealFiles(), set, fault));
  EXPECT_EQ(fault.step, AtomicWriteFault::Step::kCreate);
  EXPECT_EQ(testing::ReadFile(dir.Join("precious.txt")), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Join("out.png.tmdtool-tmp")));
  EXPECT_FALSE(testing::FileExists(dir.Join("out.png")));
}

// A device or a link is written as it stands, and a device's failed write is reported.
TEST(WriteAtomically, WritesADeviceOrALinkInPlace) {
  testing::TempDir dir;
  testing::WriteFile(dir.Join("target.png"), "old");
  std::filesystem::create_symlink("target.png", dir.Join("link.png"));
  const AtomicFile set[] = {{dir.Join("link.png"), [](const ByteSink& sink) { sink("new"); }}};
  AtomicWriteFault fault;
  ASSERT_TRUE(WriteAtomically(RealFiles(), set, fault));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Join("link.png")));
  EXPECT_EQ(testing::ReadFile(dir.Join("target.png")), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2)
      << "nothing beside them";

  if (!testing::FileExists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  const AtomicFile full[] = {{"/dev/full", [](const ByteSink& sink) { sink("x"); }}};
  EXPECT_FALSE(WriteAtomically(RealFiles(), full, fault));
  EXPECT_EQ(fault.step, AtomicWriteFault::Step::kWrite);
  EXPECT_EQ(fault.temporary, "/dev/full");
  EXPECT_EQ(KindOf("/dev/full"), FileKind::kOther);
}

}  // namespace
}  // namespace tamrosk2::platform
