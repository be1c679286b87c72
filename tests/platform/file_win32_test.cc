// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows file layer on the real system calls (run under Wine by scripts/windows-test):
// the open and share modes, names the file system matches for us, the working directory,
// the directory lock and the path folding of the output checks, with the cases of every system
// (file_cases.inc, locked_scratch_cases.inc). Built only for Windows; the Linux tests of the
// same interface are in file_test.cc.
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

#include "platform/atomic_write.h"
#include "platform/file.h"
#include "platform/file_system.h"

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

// Wine maps the Linux root to drive Z:, and so the device that is always full.
constexpr const char* kAlwaysFullDevice = "Z:\\dev\\full";

#include "file_cases.inc"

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
  EXPECT_TRUE(DeleteFile("MODELS\\CAR.PLY"));
  EXPECT_EQ(KindOf("models\\car.ply"), FileKind::kNone);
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
