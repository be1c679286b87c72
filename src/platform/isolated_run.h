// SPDX-License-Identifier: GPL-3.0-or-later
// Work on untrusted input done in a child process of its own, so that a fault in a library
// that reads it ends the child and not the program, and a hostile file meets a sandbox: the
// child gets limits on its memory and processor time, may read only the files beneath one
// directory (Landlock, where the kernel has it), and a system call filter (seccomp, through
// libseccomp) lets it write only to the pipe that carries its result back, refuses it the
// network, new programs and new processes. On Linux (isolated_run_linux.cc); elsewhere
// (isolated_run_none.cc) there is no such child and the caller does the work itself.
//
// In a build with AddressSanitizer, whose shadow memory takes terabytes of address space, the
// memory limit is on the child's data (RLIMIT_DATA, counted from what it already has) instead
// of on its address space (RLIMIT_AS), and the child may also write to standard error, where the
// sanitizers report, and make pipes, into which they write memory to tell whether it can be
// read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAMROSK2_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMROSK2_ADDRESS_SANITIZER 1
#endif
#endif

namespace tamrosk2::platform {

// True in a build with AddressSanitizer. There a child that reaches its memory limit, or
// takes a SIGSEGV, is ended by the sanitizer's own report (exit status 1) instead.
#if defined(TAMROSK2_ADDRESS_SANITIZER)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

struct IsolationLimits {
  uint64_t memoryBytes = 0;       // the child's address space
  uint64_t processorSeconds = 0;  // its processor time; twice as long by the clock, and 10 s more
  std::string readableDirectory;  // beneath which it may read; empty: the working directory
  uint64_t maxResultBytes = 0;    // the most it may hand back
};

enum class IsolatedEnd : uint8_t {
  kHandedOver,      // the work returned; `result` holds what it returned
  kOutOfMemory,     // the work threw std::bad_alloc: its memory limit, or the system's memory
  kTimeLimit,       // killed at its limit of processor time, or of time by the clock
  kSignal,          // ended by the signal `signal` (`signalName`), a crash
  kResultTooLarge,  // it handed back more than maxResultBytes: killed
  kExited,          // ended with exit status `status` without handing anything back
  kSandboxFailed,   // its limits or its sandbox could not be set up (`what`): the work never ran
  kNotStarted,      // no child could be started (`what`)
};

struct IsolatedOutcome {
  IsolatedEnd end = IsolatedEnd::kNotStarted;
  int status = 0;
  int signal = 0;
  std::string signalName;  // "Segmentation fault"
  std::string what;        // what could not be set up or started
  std::vector<uint8_t> result;
};

// True where RunIsolated can run work in a child: Linux. Never fails.
bool IsolationAvailable();

// True where the child's reading is confined to its directory: the kernel has Landlock.
// Elsewhere the system call filter stands alone. Never fails.
bool IsolatedReadingConfined();

// Runs `work` in a child process under `limits` and the sandbox above, and tells how the child
// ended, with the bytes `work` returned. `work` must catch what it can fail with; std::bad_alloc
// out of it is kOutOfMemory, any other exception kExited. The child never returns into the
// caller's code. Throws std::bad_alloc when the caller's own memory runs out, having killed
// and waited for the child; where IsolationAvailable() is false, returns kNotStarted.
IsolatedOutcome RunIsolated(const IsolationLimits& limits,
                            const std::function<std::vector<uint8_t>()>& work);

}  // namespace tamrosk2::platform
