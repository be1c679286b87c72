// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows file layer on the real system calls (run under Wine by scripts/windows-test):
// the open and share modes, names the file system matches for us, the working directory,
// the directory lock and the path folding of the output checks. Built only for Windows; the
// Linux tests of the same interface are in file_test.cc.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>
#undef DeleteFile
#undef RemoveDirectory

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file.h"

namespace tamrosk2::platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path();
    for (;;) {
      path_ = base / ("tamrosk2-win-" + std::to_string(counter++));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // The path of `relative` inside, with backslashes.
  std::string Join(const std::string& relative) const { return (path_ / relative).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~ScopedChdir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }

 private:
  fs::path previous_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out) << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Slurp(InputFile& file) {
  std::string bytes;
  uint8_t byte;
  while (file.ReadByte(byte)) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

TEST(Win32InputFile, ByteReadsBlockReadsAndSeeksShareOneBufferAcrossRefills) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 + i / 256));
  WriteFile(dir.Join("big.bin"), content);

  auto file = InputFile::Open(dir.Join("big.bin"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 200000);
  uint8_t byte;
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(file->ReadByte(byte));
  EXPECT_EQ(byte, static_cast<uint8_t>(content[69999]));
  std::string block(100000, '\0');
  ASSERT_EQ(file->Read(block.data(), block.size()), block.size());
  EXPECT_EQ(block, content.substr(70000, 100000));
  EXPECT_EQ(file->Position(), 170000);

  ASSERT_TRUE(file->Seek(36, SeekFrom::kStart));
  ASSERT_TRUE(file->ReadByte(byte));
  EXPECT_EQ(byte, static_cast<uint8_t>(content[36]));
  ASSERT_TRUE(file->Seek(150000, SeekFrom::kCurrent));
  EXPECT_EQ(file->Position(), 150037);
  EXPECT_EQ(Slurp(*file), content.substr(150037));
  EXPECT_TRUE(file->AtEnd());
  EXPECT_FALSE(file->Seek(-1, SeekFrom::kStart));

  // Past the end, beyond 4 GiB too (both halves of the position), every read yields nothing.
  ASSERT_TRUE(file->Seek(300000, SeekFrom::kStart));
  EXPECT_EQ(file->Read(block.data(), 10), 0u);
  ASSERT_TRUE(file->Seek((int64_t{1} << 32) + 5, SeekFrom::kStart));
  EXPECT_EQ(file->Position(), (int64_t{1} << 32) + 5);
  EXPECT_EQ(file->Read(block.data(), 10), 0u);
  ASSERT_TRUE(file->Seek(100, SeekFrom::kStart));
  ASSERT_TRUE(file->ReadByte(byte));
  EXPECT_EQ(byte, static_cast<uint8_t>(content[100]));
}

TEST(Win32InputFile, RefusesMissingFilesDirectoriesAndTheEmptyName) {
  TempDir dir;
  fs::create_directory(dir.Join("sub"));
  EXPECT_FALSE(InputFile::Open(dir.Join("missing.ply")));
  EXPECT_FALSE(InputFile::Open(dir.Join("sub")));
  EXPECT_FALSE(InputFile::Open(dir.Join("sub") + "\\"));
  EXPECT_FALSE(InputFile::Open(""));
}

TEST(Win32InputFile, RefusesADevice) {
  // NUL would read as an empty file for ever after, as /dev/zero would read zeros.
  EXPECT_FALSE(InputFile::Open("NUL"));
  EXPECT_FALSE(InputFile::Open("nul.ply"));
}

TEST(Win32InputFile, TheFileSystemMatchesCaseSlashesAndTrailingDots) {
  TempDir dir;
  WriteFile(dir.Join("Models\\Car.PLY"), "upper");
  ScopedChdir inside(dir.path());
  for (const char* name : {"models\\car.ply", "MODELS/CAR.ply", "models\\car.ply. .",
                           ".\\MODELS\\..\\models\\Car.PLY"}) {
    auto file = InputFile::Open(name);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(file->name(), name);  // messages show the name as given
    EXPECT_EQ(Slurp(*file), "upper") << name;
    EXPECT_EQ(ResolveExisting(name), std::optional<std::string>(name));
  }
  EXPECT_FALSE(InputFile::Open("models\\car.pl"));
  EXPECT_EQ(ResolveExisting("models\\car.pl"), std::nullopt);
}

// Whether a second handle with `access` can be had on `path` while the file layer holds one;
// the second handle shares everything, so only the layer's share mode can refuse it.
bool CanOpenBeside(const std::string& path, DWORD access) {
  HANDLE handle =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// Input files are shared for reading only, output and scratch files for writing only.
TEST(Win32ShareModes, InputFilesShareReadingAndOutputFilesShareWriting) {
  TempDir dir;
  WriteFile(dir.Join("in.ply"), "ply");
  {
    auto reader = InputFile::Open(dir.Join("in.ply"));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(CanOpenBeside(dir.Join("in.ply"), GENERIC_READ));
    EXPECT_FALSE(CanOpenBeside(dir.Join("in.ply"), GENERIC_WRITE));
    EXPECT_FALSE(DeleteFile(dir.Join("in.ply")));
    auto second = InputFile::Open(dir.Join("in.ply"));
    ASSERT_TRUE(second);
    EXPECT_EQ(Slurp(*second), "ply");
  }
  auto writer = OutputFile::Create(dir.Join("~prim.tmp"));
  ASSERT_TRUE(writer);
  EXPECT_TRUE(CanOpenBeside(dir.Join("~prim.tmp"), GENERIC_WRITE));
  EXPECT_FALSE(CanOpenBeside(dir.Join("~prim.tmp"), GENERIC_READ));
  EXPECT_FALSE(InputFile::Open(dir.Join("~prim.tmp")));
  writer->Write("abc", 3);
  EXPECT_TRUE(writer->Close());
  auto reader = InputFile::Open(dir.Join("~prim.tmp"));
  ASSERT_TRUE(reader);
  EXPECT_EQ(Slurp(*reader), "abc");
}

TEST(Win32OutputFile, ReplacesAnExistingFileAndWritesEverythingOnClose) {
  TempDir dir;
  WriteFile(dir.Join("out.tmd"), "old content that is longer");
  auto out = OutputFile::Create(dir.Join("out.tmd"));
  ASSERT_TRUE(out);
  std::string big(100000, 'b');
  out->Write("ab", 2);
  out->Write(big.data(), big.size());
  out->Write("\r\n\x1a", 3);  // bytes a text mode would change go out as they are
  EXPECT_TRUE(out->Close());
  EXPECT_FALSE(out->failed());
  EXPECT_EQ(ReadFile(dir.Join("out.tmd")), "ab" + big + "\r\n\x1a");
}

TEST(Win32OutputFile, FlushesWhenDestroyedWithoutClose) {
  TempDir dir;
  {
    auto out = OutputFile::Create(dir.Join("left.tmp"));
    ASSERT_TRUE(out);
    out->Write("kept", 4);
  }
  EXPECT_EQ(ReadFile(dir.Join("left.tmp")), "kept");
}

TEST(Win32OutputFile, RefusesADirectoryAndAMissingDirectory) {
  TempDir dir;
  fs::create_directory(dir.Join("~grp.tmp"));
  EXPECT_FALSE(OutputFile::Create(dir.Join("~grp.tmp")));
  EXPECT_FALSE(OutputFile::Create(dir.Join("missing\\x.tmd")));
  EXPECT_FALSE(OutputFile::Create(""));
}

TEST(Win32OutputFile, ReportsAFailedWriteAtClose) {
  // Wine maps the Linux root to drive Z:, and so the device that is always full.
  auto full = OutputFile::Create("Z:\\dev\\full");
  if (!full) GTEST_SKIP() << "no always-full device here";
  full->Write("x", 1);
  EXPECT_FALSE(full->Close());
  EXPECT_TRUE(full->failed());
}

TEST(Win32Files, DeleteReportsWhetherTheFileWentAway) {
  TempDir dir;
  WriteFile(dir.Join("sub\\x.tmd"), "x");
  ScopedChdir inside(dir.path());
  EXPECT_TRUE(DeleteFile("SUB\\X.TMD"));
  EXPECT_FALSE(fs::exists(dir.Join("sub\\x.tmd")));
  EXPECT_FALSE(DeleteFile("sub\\x.tmd"));
  EXPECT_FALSE(DeleteFile(""));
}

TEST(Win32Directories, ChangeSaveAndRestore) {
  TempDir dir;
  fs::create_directories(dir.Join("Models\\Cars"));
  ScopedChdir inside(dir.path());
  std::optional<std::string> start = CurrentDirectory();
  ASSERT_TRUE(start);
  EXPECT_TRUE(fs::equivalent(*start, dir.path()));
  auto saved = SavedDirectory::Save();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(ChangeDirectory("models\\cars\\"));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.Join("Models\\Cars")));
  EXPECT_FALSE(ChangeDirectory("nowhere\\"));
  EXPECT_FALSE(ChangeDirectory(""));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.Join("Models\\Cars")));
  SavedDirectory moved = std::move(*saved);
  EXPECT_TRUE(moved.Restore());
  EXPECT_EQ(CurrentDirectory(), start);
}

// Past MAX_PATH (260 characters) the ANSI calls refuse a name that the run's 512-byte buffers
// allow; the layer still opens, creates, deletes and enters it.
TEST(Win32LongNames, FilesAndDirectoriesBeyondMaxPath) {
  TempDir dir;
  const std::string first(120, 'x'), second(120, 'y');
  fs::create_directories(dir.Join(first + "\\" + second));
  ScopedChdir inside(dir.path());
  const std::string relative = first + "\\" + second + "\\" + std::string(150, 'n') + ".bin";
  ASSERT_GE(dir.path().size() + 1 + relative.size(), 260u + 100u);

  auto out = OutputFile::Create(relative);
  ASSERT_TRUE(out);
  out->Write("long", 4);
  EXPECT_TRUE(out->Close());
  auto in = InputFile::Open(relative);
  ASSERT_TRUE(in);
  EXPECT_EQ(Slurp(*in), "long");
  EXPECT_TRUE(SameExistingFile(relative, dir.path() + "\\" + relative));
  EXPECT_EQ(ResolveExisting(relative), std::optional<std::string>(relative));
  in.reset();

  auto saved = SavedDirectory::Save();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(ChangeDirectory(first + "\\" + second));
  std::optional<std::string> deep = CurrentDirectory();
  ASSERT_TRUE(deep);
  EXPECT_EQ(*deep, dir.path() + "\\" + first + "\\" + second);
  auto inDeep = InputFile::Open(std::string(150, 'N') + ".BIN");
  ASSERT_TRUE(inDeep);
  EXPECT_EQ(Slurp(*inDeep), "long");
  inDeep.reset();
  EXPECT_TRUE(saved->Restore());
  EXPECT_EQ(CurrentDirectory(), dir.path());

  EXPECT_TRUE(DeleteFile(relative));
  EXPECT_FALSE(InputFile::Open(relative));
  EXPECT_FALSE(DeleteFile(relative));
}

TEST(Win32Directories, ALockedDirectoryIsHeldForTheRestOfTheProcess) {
  TempDir dir;
  ScopedChdir inside(dir.path());
  EXPECT_TRUE(LockWorkingDirectory());
  // A second lock, from this thread or another, finds it held instead of waiting for ever.
  EXPECT_TRUE(LockWorkingDirectory());
  auto fromThread = std::make_shared<std::atomic<int>>(-1);
  std::thread([fromThread] { *fromThread = LockWorkingDirectory() ? 1 : 0; }).detach();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (*fromThread < 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A thread still waiting is ended with the process.
  EXPECT_EQ(*fromThread, 1) << "the other thread's lock waited";
}

TEST(Win32Paths, SameExistingFileIgnoresTheSpellingOfTheName) {
  TempDir dir;
  WriteFile(dir.Join("Out.TMD"), "x");
  WriteFile(dir.Join("other.tmd"), "y");
  ScopedChdir inside(dir.path());
  EXPECT_TRUE(SameExistingFile("out.tmd", dir.Join("OUT.tmd")));
  EXPECT_TRUE(SameExistingFile(".\\out.tmd", "sub\\..\\Out.TMD"));
  EXPECT_FALSE(SameExistingFile("out.tmd", "other.tmd"));
  EXPECT_FALSE(SameExistingFile("out.tmd", "missing.tmd"));
}

TEST(Win32Paths, LexicalAbsoluteFoldsNamesAsTheFileSystemCompares) {
  struct Case {
    const char* directory;
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\Work\\Run", "a.tmd", "c:/work/run/a.tmd"},
      {"C:\\Work\\Run", ".\\SUB\\..\\A.TMD", "c:/work/run/a.tmd"},
      {"C:\\Work\\Run", "a.tmd. . ", "c:/work/run/a.tmd"},  // the last name loses dots, blanks
      {"C:\\Work\\Run", "sub.\\a.tmd", "c:/work/run/sub/a.tmd"},  // others one dot
      {"C:\\Work\\Run", "...\\a.tmd", "c:/work/run/.../a.tmd"},   // "..." is a name
      {"C:\\Work\\Run", "/tmp/x", "c:/tmp/x"},                    // rooted on the directory's drive
      {"C:\\Work\\Run", "D:\\X", "d:/x"},
      {"C:\\Work\\Run", "c:x", "c:/work/run/x"},  // relative on the directory's own drive
      {"C:\\Work\\Run", "d:x", "d:/x"},
      {"C:\\Work\\Run", "..\\..\\..\\x", "c:/x"},
      {"C:\\Work\\Run\\", "~PRIM.TMP", "c:/work/run/~prim.tmp"},
      {"C:\\", "..", "c:/"},
      {"\\\\Server\\Share\\Dir", "..\\..\\x", "//server/share/x"},
      {"\\\\Server\\Share\\Dir", "\\x", "//server/share/x"},
      {"Z:\\tmp\\run", "\\\\other\\share\\y", "//other/share/y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LexicalAbsolute(c.directory, c.path), c.expected) << c.directory << " + " << c.path;
  }
}

#include "locked_scratch_cases.inc"

}  // namespace
}  // namespace tamrosk2::platform

#endif  // defined(_WIN32)
