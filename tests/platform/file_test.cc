// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace tamrosk2::platform {
namespace {

using testing::ReadFile;
using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteFile;

// Reads on from the current position, not from the start: after a seek it returns only the tail,
// and a second call on the same file returns an empty string.
std::string Slurp(InputFile& file) {
  std::string bytes;
  uint8_t byte;
  while (file.ReadByte(byte)) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

TEST(InputFile, ByteReadsBlockReadsAndSeeksShareOneBufferAcrossRefills) {
  TempDir dir;
  std::string content;
  // The i / 256 term shifts the pattern by one in every block of 256 bytes (byte 0 is 0, byte 256
  // is 1). With i * 7 alone, a read that is off by a multiple of 256 would go unnoticed.
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 + i / 256));
  WriteFile(dir.Join("big.bin"), content);

  auto file = InputFile::Open(dir.Join("big.bin"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 200000);
  uint8_t byte;
  // 70000 single reads followed by a block of 100000 must end at 170000: the block starts where
  // the byte reads stopped, whatever had been read ahead by then.
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(file->ReadByte(byte));
  EXPECT_EQ(byte, static_cast<uint8_t>(content[69999]));
  char block[100000];
  ASSERT_EQ(file->Read(block, sizeof block), sizeof block);
  EXPECT_EQ(std::string(block, sizeof block), content.substr(70000, 100000));
  EXPECT_EQ(file->Position(), 170000);

  ASSERT_TRUE(file->Seek(36, SeekFrom::kStart));
  ASSERT_TRUE(file->ReadByte(byte));
  EXPECT_EQ(byte, static_cast<uint8_t>(content[36]));
  // The byte read at 36 moved the position to 37, so the relative seek lands on 150037.
  ASSERT_TRUE(file->Seek(150000, SeekFrom::kCurrent));
  EXPECT_EQ(file->Position(), 150037);
  EXPECT_EQ(Slurp(*file), content.substr(150037));
  EXPECT_TRUE(file->AtEnd());
  // A position before the start is refused, unlike one past the end, which is accepted below.
  EXPECT_FALSE(file->Seek(-1, SeekFrom::kStart));

  // Past the end every read yields nothing.
  ASSERT_TRUE(file->Seek(300000, SeekFrom::kStart));
  EXPECT_EQ(file->Read(block, 10), 0u);
}

TEST(InputFile, RefusesMissingFilesAndDirectories) {
  TempDir dir;
  std::filesystem::create_directory(dir.Join("sub"));
  EXPECT_FALSE(InputFile::Open(dir.Join("missing.ply")));
  // On Linux a plain open() for reading succeeds on a directory, so refusing one takes a check of
  // its own.
  EXPECT_FALSE(InputFile::Open(dir.Join("sub")));
  EXPECT_FALSE(InputFile::Open(""));
}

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
  // The cases run inside "Models", whose stored name has a capital, so a lower-case directory part
  // already needs the lookup. Each component is matched by itself: in the last case both "MODELS"
  // and "models" find it, with ".." between them.
  for (const Case& c : cases) {
    auto file = InputFile::Open(c.name);
    if (c.expected == nullptr) {
      EXPECT_FALSE(file) << c.name;
    } else {
      // An assertion, since the next line dereferences the file; a failure here ends the whole
      // test, not just this case.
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

TEST(OutputFile, ReplacesAnExistingFileAndWritesEverythingOnClose) {
  TempDir dir;
  WriteFile(dir.Join("out.tmd"), "old content that is longer");
  auto out = OutputFile::Create(dir.Join("out.tmd"));
  ASSERT_TRUE(out);
  // One large write between two tiny ones: the pending "ab" has to go out before it and "z" after
  // it, 100003 bytes in all.
  std::string big(100000, 'b');
  out->Write("ab", 2);
  out->Write(big.data(), big.size());
  out->Write("z", 1);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(ReadFile(dir.Join("out.tmd")), "ab" + big + "z");
}

TEST(OutputFile, FlushesWhenDestroyedWithoutClose) {
  TempDir dir;
  {
    // The inner block ends the object's life without Close, so the four bytes reach the disk only
    // if the destructor writes them.
    auto out = OutputFile::Create(dir.Join("left.tmp"));
    out->Write("kept", 4);
  }
  EXPECT_EQ(ReadFile(dir.Join("left.tmp")), "kept");
}

TEST(OutputFile, ReportsAFailedWriteAtClose) {
  // This device can be opened, but every write to it fails for lack of space.
  auto full = OutputFile::Create("/dev/full");
  if (!full) GTEST_SKIP() << "/dev/full is not available";
  full->Write("x", 1);
  // A single byte may still be waiting in a buffer after Write, so the error is certain to show
  // only here. It must also stay readable through failed() afterwards.
  EXPECT_FALSE(full->Close());
  EXPECT_TRUE(full->failed());
}

// A replacing file shows under its name only once committed, whole; until then an older file
// of that name stays as it was, and one given up leaves nothing behind.
TEST(OutputFile, AReplacingFileTakesItsNameOnlyWhenCommitted) {
  TempDir dir;
  const std::string path = dir.Join("out.png");
  WriteFile(path, "old");
  {
    auto abandoned = OutputFile::CreateReplacing(path);
    ASSERT_TRUE(abandoned);
    abandoned->Write("half", 4);
    // Close succeeds, yet without Commit the name is not taken. The end of the block then discards
    // the new content.
    EXPECT_TRUE(abandoned->Close());
  }
  // Comparing the whole directory also catches a temporary file left behind under another name.
  EXPECT_EQ(testing::FilesUnder(dir.path()),
            (std::map<std::string, std::string>{{"out.png", "old"}}));

  auto out = OutputFile::CreateReplacing(path);
  ASSERT_TRUE(out);
  out->Write("new", 3);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_TRUE(out->Commit());
  EXPECT_EQ(testing::FilesUnder(dir.path()),
            (std::map<std::string, std::string>{{"out.png", "new"}}));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask can be read only by setting it, so it is put back at once; it belongs to the whole
  // process.
  mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 this is 0644. A temporary file made with tighter rights, such as the 0600
  // of mkstemp, would fail here.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the rights of any new file";

  // A missing directory is reported at creation, before anything is written, and not first at
  // Commit.
  EXPECT_FALSE(OutputFile::CreateReplacing(dir.Join("missing/out.png")));
  // A device is written in place, and its failure reported.
  if (testing::FileExists("/dev/full")) {
    auto full = OutputFile::CreateReplacing("/dev/full");
    ASSERT_TRUE(full);
    full->Write("x", 1);
    EXPECT_FALSE(full->Commit());
  }
}

TEST(OutputFile, CreatesByTheNameAsGivenWithBackslashes) {
  TempDir dir;
  std::filesystem::create_directory(dir.Join("sub"));
  ScopedChdir inside(dir.path());
  // Create makes the file but not the directories leading to it.
  EXPECT_FALSE(OutputFile::Create("missing\\x.tmd"));
  auto out = OutputFile::Create("sub\\x.tmd");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(testing::FileExists(dir.Join("sub/x.tmd")));
  EXPECT_TRUE(DeleteFile("sub\\x.tmd"));
  EXPECT_FALSE(testing::FileExists(dir.Join("sub/x.tmd")));
  EXPECT_FALSE(DeleteFile("sub\\x.tmd"));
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

TEST(Directories, ChangeSaveAndRestore) {
  TempDir dir;
  std::filesystem::create_directories(dir.Join("Models/Cars"));
  ScopedChdir inside(dir.path());
  auto saved = SavedDirectory::Save();
  ASSERT_TRUE(saved);
  // The lookup that ignores case serves directories too, and a trailing separator is accepted.
  EXPECT_TRUE(ChangeDirectory("models\\cars\\"));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.Join("Models/Cars")));
  EXPECT_FALSE(ChangeDirectory("nowhere\\"));
  EXPECT_FALSE(ChangeDirectory(""));
  EXPECT_TRUE(saved->Restore());
  // The system reports the working directory with symbolic links resolved, so this holds only if
  // the path of the temporary directory contains none.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
  EXPECT_EQ(CurrentDirectory(), dir.path());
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
