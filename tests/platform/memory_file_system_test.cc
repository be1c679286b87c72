// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

namespace tamrosk2::platform {
namespace {

// The first 64 bytes of the file, or all of a shorter one.
std::string Head(InputFile& file) {
  std::string bytes(64, '\0');
  // The argument is still 64 when Read runs; shrinking to the count it returns drops the unread
  // zero bytes, so a file of "ply" gives a string of 3 that compares equal.
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

// The steps build on one another: the refused change to "missing" leaves the root current, and
// once "models\\" is entered, "car.ply" means "/models/car.ply".
TEST(MemoryFileSystem, NamesAreSeenFromTheWorkingDirectoryWithBackslashesAndDots) {
  MemoryFileSystem files;
  files.Seed("models\\car.ply", "ply");
  EXPECT_FALSE(files.ChangeDirectory("missing"));
  ASSERT_TRUE(files.ChangeDirectory("models\\"));
  EXPECT_EQ(files.CurrentDirectory(), "/models");
  std::unique_ptr<InputFile> ply = files.OpenInput("car.ply");
  ASSERT_TRUE(ply);
  EXPECT_EQ(ply->name(), "car.ply");
  EXPECT_EQ(Head(*ply), "ply");
  EXPECT_TRUE(files.OpenInput("..\\models\\.\\car.ply"));
  EXPECT_FALSE(files.OpenInput("Car.ply"));
  // From "/models", ".." climbs to the root and "models" leads down again, so the answer is an
  // absolute path with forward slashes.
  EXPECT_EQ(files.ResolveExisting("..\\models\\car.ply"), "/models/car.ply");
  EXPECT_EQ(files.ResolveExisting("/models"), "/models");
  EXPECT_EQ(files.ResolveExisting("Car.ply"), std::nullopt);  // names are compared exactly
  std::optional<SavedDirectory> saved = files.SaveDirectory();
  ASSERT_TRUE(files.ChangeDirectory("/"));
  ASSERT_TRUE(saved && files.RestoreDirectory(*saved));
  EXPECT_EQ(files.CurrentDirectory(), "/models");
  EXPECT_TRUE(files.SameExistingFile("car.ply", "/models/car.ply"));
  // Equal names are not enough: no "new.tmd" exists, so there is no file to be the same.
  EXPECT_FALSE(files.SameExistingFile("new.tmd", "new.tmd"));
}

TEST(MemoryFileSystem, CreatesReplacesAndDeletesWithARecord) {
  MemoryFileSystem files;
  files.Seed("a.tmd", "old");
  std::unique_ptr<OutputFile> out = files.CreateOutput("a.tmd");
  ASSERT_TRUE(out);
  // Creating over an existing file empties it at once, before the first write.
  EXPECT_EQ(files.Contents("a.tmd"), "");
  out->Write("new", 3);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(files.Contents("a.tmd"), "new");
  EXPECT_FALSE(files.CreateOutput("missing/b.tmd"));
  EXPECT_TRUE(files.Delete("a.tmd"));
  EXPECT_FALSE(files.Delete("a.tmd"));
  // Records hold absolute paths of what succeeded: the refused "missing/b.tmd" and the second
  // Delete add nothing.
  EXPECT_EQ(files.created(), std::vector<std::string>{"/a.tmd"});
  EXPECT_EQ(files.deleted(), std::vector<std::string>{"/a.tmd"});
}

TEST(MemoryFileSystem, FailuresOnDemand) {
  MemoryFileSystem files;
  files.Seed("in.ply", "0123456789");
  files.FailOn("in.ply");
  EXPECT_FALSE(files.OpenInput("in.ply"));
  EXPECT_FALSE(files.CreateOutput("in.ply"));
  EXPECT_FALSE(files.Delete("in.ply"));

  // A full disk after 5 bytes keeps those 5, and the close reports the loss.
  files.LimitWrites("out.bin", 5);
  // The limit was set by name before the file existed, and it holds for the file created here.
  std::unique_ptr<OutputFile> out = files.CreateOutput("out.bin");
  out->Write("abcdefgh", 8);
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(files.Contents("out.bin"), "abcde");

  // A read that stops short still tells the whole size.
  files.Seed("cut.bin", "0123456789");
  files.CutReads("cut.bin", 4);
  std::unique_ptr<InputFile> cut = files.OpenInput("cut.bin");
  EXPECT_EQ(cut->Size(), 10);
  // Head asks for 64 bytes and gets 4 although Size says 10, which is how a caller can notice the
  // short read.
  EXPECT_EQ(Head(*cut), "0123");
}

// Directories made, looked at and removed: a name in the way and a directory that holds
// anything are refused, and a file cannot take a directory's name.
TEST(MemoryFileSystem, MakesAndRemovesDirectories) {
  MemoryFileSystem files;
  files.Seed("have/file", "x");
  EXPECT_EQ(files.KindOf("have"), FileKind::kDirectory);
  EXPECT_EQ(files.KindOf("have\\file"), FileKind::kRegular);
  EXPECT_EQ(files.KindOf("none"), FileKind::kNone);
  EXPECT_FALSE(files.MakeDirectory("have"));
  EXPECT_FALSE(files.MakeDirectory("missing/sub"));
  std::vector<std::string> made;
  EXPECT_TRUE(files.MakeDirectories("have/new\\deeper", &made));
  // "have" was there already, so only the two new levels are told, the upper one first.
  EXPECT_EQ(made, (std::vector<std::string>{"/have/new", "/have/new/deeper"}));
  EXPECT_FALSE(files.MakeDirectories("have/file/below", &made));
  // "have/file" is a regular file, so nothing could be made below it and the list keeps its 2
  // entries.
  EXPECT_EQ(made.size(), 2u);

  EXPECT_FALSE(files.Rename("have/file", "have/new")) << "a directory has that name";
  EXPECT_FALSE(files.RemoveDirectory("have/new")) << "it holds a directory";
  // Removal must go from the deepest level up, since "have/new" is refused while it holds
  // "deeper".
  EXPECT_TRUE(files.RemoveDirectory("have/new/deeper"));
  EXPECT_TRUE(files.RemoveDirectory("have/new"));
  EXPECT_EQ(files.KindOf("have/new"), FileKind::kNone);
  // The refused Rename left "have/file" in place, and that still keeps "have" from being removed.
  EXPECT_FALSE(files.RemoveDirectory("have")) << "it holds a file";
  EXPECT_FALSE(files.RemoveDirectory("/"));
}

}  // namespace
}  // namespace tamrosk2::platform
