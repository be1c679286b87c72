// SPDX-License-Identifier: GPL-3.0-or-later
// Work run in a sandboxed child: what it hands back, each way it can end, and what its sandbox
// refuses, tried by the work itself. Built only for Linux, the one system with such a child.
#if defined(__linux__)

#include "platform/isolated_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "support/test_support.h"

namespace tamrosk2::platform {
namespace {

using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

IsolationLimits SmallLimits(const std::string& directory = "") {
  IsolationLimits limits;
  limits.memoryBytes = 256 << 20;
  limits.processorSeconds = 1;
  limits.readableDirectory = directory;
  limits.maxResultBytes = 1 << 20;
  return limits;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(IsolatedRun, TheChildHandsBackWhatTheWorkReturnsOrTellsHowItEnded) {
  if (!IsolationAvailable()) GTEST_SKIP() << "no isolated child on this system";
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> work;
    IsolatedEnd end;
    int status = 0;  // the exit status or the signal
  };
  const Case cases[] = {
      {"handed back", [] { return Bytes("model"); }, IsolatedEnd::kHandedOver},
      {"nothing", [] { return std::vector<uint8_t>(); }, IsolatedEnd::kHandedOver},
      {"crash",
       [] {
         std::abort();
         return Bytes("x");
       },
       IsolatedEnd::kSignal, SIGABRT},
      {"bad_alloc", []() -> std::vector<uint8_t> { throw std::bad_alloc(); },
       IsolatedEnd::kOutOfMemory},
      // 512 MiB beyond the 256 MiB the child may have; with AddressSanitizer its own report
      // ends the child.
      {"memory", [] { return std::vector<uint8_t>(512 << 20, 1); },
       kAddressSanitizerBuild ? IsolatedEnd::kExited : IsolatedEnd::kOutOfMemory, 1},
      {"processor time",
       []() -> std::vector<uint8_t> {
         volatile int stop = 0;
         while (stop == 0) {
         }
         return std::vector<uint8_t>();
       },
       IsolatedEnd::kTimeLimit},
      {"too large", [] { return std::vector<uint8_t>((1 << 20) + 1, 1); },
       IsolatedEnd::kResultTooLarge},
      {"exit", []() -> std::vector<uint8_t> { _exit(3); }, IsolatedEnd::kExited, 3},
      {"other exception", []() -> std::vector<uint8_t> { throw 7; }, IsolatedEnd::kExited, 122},
  };
  for (const Case& c : cases) {
    IsolatedOutcome outcome = RunIsolated(SmallLimits(), c.work);
    EXPECT_EQ(outcome.end, c.end) << c.name;
    if (c.end == IsolatedEnd::kSignal) {
      EXPECT_EQ(outcome.signal, c.status) << c.name;
      EXPECT_EQ(outcome.signalName, "Aborted") << c.name;
    }
    if (c.end == IsolatedEnd::kExited) {
      EXPECT_EQ(outcome.status, c.status) << c.name;
    }
    EXPECT_EQ(outcome.result, c.end == IsolatedEnd::kHandedOver ? c.work() : std::vector<uint8_t>())
        << c.name;
  }
}

// Each attempt's errno, or 0 when it went through: the child hands them back as bytes.
TEST(IsolatedRun, TheSandboxRefusesWritingTheNetworkProcessesAndReadingOutsideItsDirectory) {
  if (!IsolationAvailable()) GTEST_SKIP() << "no isolated child on this system";
  TempDir dir;
  std::filesystem::create_directory(dir.Join("model"));
  WriteFile(dir.Join("model/inside.txt"), "inside");
  WriteFile(dir.Join("outside.txt"), "outside");
  const std::string inside = dir.Join("model/inside.txt"), outside = dir.Join("outside.txt");
  const std::string created = dir.Join("model/created.txt");
  auto attempt = [](bool through) { return static_cast<uint8_t>(through ? 0 : errno); };
  IsolatedOutcome outcome = RunIsolated(SmallLimits(dir.Join("model")), [&] {
    return std::vector<uint8_t>{
        attempt(open(inside.c_str(), O_RDONLY) >= 0),
        attempt(open(outside.c_str(), O_RDONLY) >= 0),
        attempt(open(created.c_str(), O_WRONLY | O_CREAT, 0644) >= 0),
        attempt(open(inside.c_str(), O_RDWR) >= 0),
        attempt(write(STDOUT_FILENO, "", 0) == 0),
        attempt(socket(AF_INET, SOCK_STREAM, 0) >= 0),
        attempt(fork() >= 0),
        attempt(execl("/bin/true", "true", static_cast<char*>(nullptr)) == 0),
        attempt(kill(getppid(), 0) == 0),
    };
  });
  ASSERT_EQ(outcome.end, IsolatedEnd::kHandedOver);
  // Reading outside is refused by Landlock (EACCES), where the kernel has it; the filter
  // refuses the rest (EPERM), but for writing to standard output in a sanitizer build.
  const uint8_t outsideRead = IsolatedReadingConfined() ? EACCES : 0;
  const uint8_t output = kAddressSanitizerBuild ? 0 : EPERM;
  EXPECT_EQ(outcome.result, (std::vector<uint8_t>{0, outsideRead, EPERM, EPERM, output, EPERM,
                                                  EPERM, EPERM, EPERM}));
  EXPECT_FALSE(std::filesystem::exists(created));
}

}  // namespace
}  // namespace tamrosk2::platform

#endif  // defined(__linux__)
