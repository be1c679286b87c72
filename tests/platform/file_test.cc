// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace tamrosk2::platform {
namespace {

using testing::ReadFile;
using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kAlwaysFullDevice = "/dev/full";

#include "file_cases.inc"

TEST(InputFile, BackslashesSeparateDirectories) {
  TempDir dir;
  WriteFile(dir.Join("models/cars/car.ply"), "car");
  // Declared after dir, so that it is destroyed before the directory is.
  ScopedChdir inside(dir.path());
  auto relative = InputFile::Open("models\\cars\\car.ply");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->name(), "models\\cars\\car.ply");  // messages show the name as given
  EXPECT_EQ(Slurp(*relative), "car");
  std::string absolute = dir.path() + "/models\\cars/car.ply";
  // The leading slash is turned as well, so an absolute path written with backslashes alone has to
  // open.
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  EXPECT_TRUE(InputFile::Open(absolute));
}

TEST(InputFile, FallsBackToACaseInsensitiveLookupLikeWindows) {
  TempDir dir;
  WriteFile(dir.Join("Models/Car.PLY"), "upper");
  WriteFile(dir.Join("Models/wheel.ply"), "wheel");
  ScopedChdir inside(dir.path());
  struct Case {
    const char* name;
    const char* expected;  // nullptr: not found
  } cases[] = {
      {"models/car.ply", "upper"},
      {"MODELS\\CAR.ply", "upper"},
      {"Models/Car.PLY", "upper"},
      {"models/car.ply  ", "upper"},  // trailing blanks and dots of the last name are dropped
      {"models/car.ply. .", "upper"},
      {"models /car.ply", nullptr},  // only the last component loses its trailing blanks
      {"models/car.pl", nullptr},
      {"./MODELS/../models/WHEEL.PLY", "wheel"},
  };
  for (const Case& c : cases) {
    auto file = InputFile::Open(c.name);
    // The file system finds the names as the file layer does.
    EXPECT_EQ(RealFiles().ResolveExisting(c.name).has_value(), c.expected != nullptr) << c.name;
    if (c.expected == nullptr) {
      EXPECT_FALSE(file) << c.name;
    } else {
      ASSERT_TRUE(file) << c.name;
      EXPECT_EQ(Slurp(*file), c.expected) << c.name;
    }
  }
}

TEST(InputFile, PrefersTheExactNameThenTheFirstInByteOrder) {
  TempDir dir;
  // The three names differ only in case, so this test needs a file system that tells them apart.
  // "A.TIM" equals none of them and matches all three, which makes the byte order decide.
  WriteFile(dir.Join("a.TIM"), "upper ext");
  WriteFile(dir.Join("A.tim"), "upper name");
  WriteFile(dir.Join("a.tim"), "exact");
  ScopedChdir inside(dir.path());
  EXPECT_EQ(Slurp(*InputFile::Open("a.tim")), "exact");
  // "A.tim" < "a.TIM" in byte order.
  EXPECT_EQ(Slurp(*InputFile::Open("A.TIM")), "upper name");
}

// MakeDirectories tells which directories it made, topmost first, so that a caller can remove
// them again; RemoveDirectory removes only an empty one.
TEST(Directories, MadeDirectoriesAreToldAndRemovedWhenEmpty) {
  TempDir dir;
  std::filesystem::create_directories(dir.Join("have"));
  ScopedChdir inside(dir.path());
  std::vector<std::string> made;
  // "have" exists already, so it is not listed. The names come back with forward slashes even
  // where the argument had a backslash.
  ASSERT_TRUE(MakeDirectories("have\\new/deeper", &made));
  EXPECT_EQ(made, (std::vector<std::string>{"have/new", "have/new/deeper"}));
  // Success with nothing to do: the list is added to, not cleared, so the two earlier entries
  // remain.
  EXPECT_TRUE(MakeDirectories("have/new/deeper", &made));
  EXPECT_EQ(made.size(), 2u) << "nothing more was made";

  WriteFile(dir.Join("have/new/deeper/file"), "x");
  EXPECT_FALSE(RemoveDirectory("have/new/deeper")) << "it holds a file";
  EXPECT_TRUE(DeleteFile("have/new/deeper/file"));
  EXPECT_TRUE(RemoveDirectory("have\\new\\deeper"));
  // made[0] is "have/new", which is empty only now that "deeper" is gone: a caller undoing its
  // work must go through the list from the back.
  EXPECT_TRUE(RemoveDirectory(made[0]));
  EXPECT_FALSE(std::filesystem::exists(dir.Join("have/new")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Join("have")));
  EXPECT_FALSE(RemoveDirectory("have/new"));

  // A file in the way: what was made above it is still told.
  WriteFile(dir.Join("have/file"), "");
  made.clear();
  // The first call must succeed for the second to run at all, and the list checked next proves
  // that it did. "have/file/c" then fails and adds nothing.
  EXPECT_FALSE(MakeDirectories("have/a/b", &made) && MakeDirectories("have/file/c", &made));
  EXPECT_EQ(made, (std::vector<std::string>{"have/a", "have/a/b"}));
}

TEST(Paths, LexicalAbsoluteResolvesDotsAndBackslashes) {
  EXPECT_EQ(LexicalAbsolute("/work/run", "a.tmd"), "/work/run/a.tmd");
  EXPECT_EQ(LexicalAbsolute("/work/run", ".\\sub\\..\\a.tmd"), "/work/run/a.tmd");
  EXPECT_EQ(LexicalAbsolute("/work/run", "\\tmp\\x"), "/tmp/x");
  // Two ".." lead from /work/run to the root; the third has nothing left to remove and is dropped.
  EXPECT_EQ(LexicalAbsolute("/work/run", "../../../x"), "/x");
  // Here "C:" is an ordinary name below the directory, whereas the Windows tests expect a drive.
  EXPECT_EQ(LexicalAbsolute("/work/run", "C:\\x"), "/work/run/C:/x");
}

#include "locked_scratch_cases.inc"

TEST(LockedScratchFile, RefusesASymbolicLinkOfItsName) {
  // A link named "~ply.tmp" in a model's directory must not make a run overwrite its target.
  TempDir dir;
  ScopedChdir inside(dir.path());
  WriteFile(dir.Join("precious.txt"), "keep me");
  // The target is relative to the link's own directory, so the link leads to an existing file,
  // which an open that follows links would reach.
  ASSERT_EQ(symlink("precious.txt", dir.Join("~ply.tmp").c_str()), 0);
  EXPECT_FALSE(LockedScratchFile::Take("~ply.tmp"));
  // Refusing is not enough: the target must not have been emptied before the link was noticed.
  EXPECT_EQ(ReadFile(dir.Join("precious.txt")), "keep me");
}

}  // namespace
}  // namespace tamrosk2::platform
