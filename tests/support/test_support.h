// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests: scoped temporary directories, whole-file reads and writes,
// running the real binary, and Shift-JIS text made by iconv.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2::testing {

// Pseudo-random numbers for generated test inputs: a 64-bit linear congruential sequence whose
// 47 high bits each call returns, the same on every host for a seed.
class Numbers {
 public:
  explicit Numbers(uint64_t seed) : state_(seed) {}
  uint64_t operator()() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return state_ >> 17;
  }

 private:
  uint64_t state_;
};

// A fresh directory under the system's temporary directory, removed with its contents when
// the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string Join(std::string_view relative) const;

 private:
  std::string path_;
};

// Makes `directory` the working directory for the life of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& directory);
  ~ScopedChdir();

 private:
  std::string previous_;
};

// Writes `bytes` to `path`, creating missing parent directories.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

struct RunResult {
  std::string output;  // standard output, byte for byte
  std::string errors;  // standard error, when RunSetup::captureErrors asks for it
  int status = -1;     // exit status, or -1 when the program did not exit normally
};

// Runs the tamrosk2 binary with `args` in `directory`, with a time limit (a run that takes
// longer is killed and reported with status -1).
// With `closedOutput` the program's standard output is a pipe whose reader has gone away.
RunResult RunTamrosk2(const std::string& directory, const std::vector<std::string>& args,
                      int timeoutSeconds = 30, bool closedOutput = false);

// How RunProgram starts a program.
struct ProgramRun {
  std::string directory;          // the working directory of the program
  std::vector<std::string> argv;  // argv[0] is the program: a path, or a name found on PATH
  int timeoutSeconds = 30;        // a run that takes longer is killed and reported with -1
  bool closedOutput = false;      // standard output is a pipe whose reader has gone away
  bool captureError = false;      // standard error is captured too, else it is the tests' own
  long long fileSizeBytes = -1;   // the run's file size limit (RLIMIT_FSIZE); -1 for none
  int userId = -1;                // run as this user and group (needs root); -1 as is
  // Changes to the program's environment: "NAME=value" sets, "NAME" removes; the last change
  // of a name counts.
  std::vector<std::string> environment;
  // Standard output is a pseudo-terminal (which turns every "\n" into "\r\n") instead of a
  // pipe.
  bool terminal = false;
};

struct ProgramResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, when captured
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs a program and collects what it prints. Its standard input is the tests' own, and it
// inherits no other descriptor of this process (no pipe of another run among them). A
// program that cannot be started exits with status 127; one whose limits or user cannot be
// set up, with status 126. Throws std::runtime_error when no pipe or process can be made.
ProgramResult RunProgram(const ProgramRun& run);

// How RunTamrosk2With starts the program.
struct RunSetup {
  int timeoutSeconds = 30;
  bool closedOutput = false;     // standard output is a pipe whose reader has gone away
  std::string program;           // empty: TAMROSK2_TEST_BINARY, else the built program
  long long fileSizeBytes = -1;  // the run's file size limit (RLIMIT_FSIZE); -1 for none
  int userId = -1;               // run as this user and group (needs root); -1 as is
  bool captureErrors = false;    // standard error into RunResult::errors
  // Standard output is a pseudo-terminal (which turns every "\n" into "\r\n") instead of a
  // pipe.
  bool terminal = false;
  // Changes to the program's environment: "NAME=value" sets, "NAME" removes.
  // TAMROSK2_MESSAGES is always removed, unless set here, so that a developer's own setting
  // changes no test.
  std::vector<std::string> environment;
};

// Like RunTamrosk2, set up as `setup` says. A run whose limits or user cannot be set up exits
// with status 126.
RunResult RunTamrosk2With(const std::string& directory, const std::vector<std::string>& args,
                          const RunSetup& setup);

// Every regular file under `root`, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root);

// For a test build with support/failing_allocator.cc: the setup that runs `program` with
// allocation `failAt` ("K", or "K+" for that one and every later one) failing, its standard
// error captured, and the number of allocations it made written to `countPath`.
RunSetup FailingAllocationSetup(const std::string& program, const std::string& failAt,
                                const std::string& countPath);
// The number written to `countPath` by such a run; 0 when there is none.
uint64_t AllocationCount(const std::string& countPath);

// A directory of locales built for the tests with localedef (ja_JP.UTF-8, ja_JP.SJIS,
// en_US.UTF-8), for LOCPATH; built once per test program. Empty when localedef is missing or
// fails.
const std::string& TestLocales();

// `utf8` converted to code page 932 by iconv.
std::string Sjis(std::string_view utf8);

// The two banner lines and the fifteen usage lines, as the program prints them.
std::string BannerBytes();
std::string UsageBytes();
// The fifteen usage lines as readable text (UsageBytes is their code page 932 form).
std::string UsageText();

// Little-endian bytes of 16- and 32-bit values, for building binary fixtures.
std::string U16(uint32_t value);
std::string U32(uint32_t value);

// A TIM image as far as its headers go, with its CLUT entries (zero) and a few pixel bytes.
// `flags` bit 3 announces the CLUT block.
struct TimImage {
  uint32_t flags = 8;
  uint16_t clutX = 0, clutY = 0, clutWidth = 16, clutHeight = 1;
  uint16_t imageX = 0, imageY = 0, imageWidth = 4, imageHeight = 4;
};
std::string TimBytes(const TimImage& tim);

}  // namespace tamrosk2::testing
