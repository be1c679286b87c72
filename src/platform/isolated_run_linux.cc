// SPDX-License-Identifier: GPL-3.0-or-later
// The child of RunIsolated on Linux: fork, then in the child its limits (setrlimit), the file
// access rules (Landlock) and the system call filter (libseccomp), then the work, its result
// written to the pipe, and _exit. The parent reads the pipe, bounded in size and in time by the
// clock, and tells from the child's exit status or signal how it ended.
#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/isolated_run.h"

namespace tamrosk2::platform {
namespace {

// How the child ends when it hands nothing over; statuses no reader's own exit would choose.
constexpr int kChildOutOfMemory = 121;
constexpr int kChildEscaped = 122;  // an exception other than std::bad_alloc
constexpr int kChildWriteFailed = 123;
constexpr int kChildSandbox = 124;  // and the two after it: the step that failed
const char* const kSandboxSteps[] = {"its limits", "its file access rules",
                                     "its system call filter"};

// What the child may do beneath its directory; every other right is refused everywhere.
constexpr uint64_t kReadBeneath = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// The version of Landlock's interface the kernel has, below 1 without it.
long LandlockVersion() {
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
}

// Landlock's rights for files, by the version of its interface that brought them: the
// version 1 rights are bits 0 to 12, then REFER (2), TRUNCATE (3) and IOCTL_DEV (5).
uint64_t HandledFileRights(long abi) {
  uint64_t rights = (1ULL << 13) - 1;
  if (abi >= 2) rights |= 1ULL << 13;
  if (abi >= 3) rights |= 1ULL << 14;
  if (abi >= 5) rights |= 1ULL << 15;
  return rights;
}

// What the child is to set up, worked out in the parent, where it may allocate.
struct ChildPlan {
  int resource = RLIMIT_AS;
  rlim_t memory = RLIM_INFINITY;
  rlim_t seconds = RLIM_INFINITY;
  std::string directory;
};

// The kilobytes of the line `key` of /proc/self/status ("VmSize:   123456 kB"), or 0.
uint64_t StatusKilobytes(const char* key) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
      kilobytes = std::strtoull(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(file);
  return kilobytes;
}

// The memory limit counts from what the process already has, which the child shares until it
// writes to it: the program and its libraries, some 20 MiB of address space.
ChildPlan PlanFor(const IsolationLimits& limits) {
  ChildPlan plan;
#if defined(TAMROSK2_ADDRESS_SANITIZER)
  plan.resource = RLIMIT_DATA;
  uint64_t already = StatusKilobytes("VmData") * 1024;
#else
  uint64_t already = StatusKilobytes("VmSize") * 1024;
#endif
  if (limits.memoryBytes > 0 && limits.memoryBytes < RLIM_INFINITY - already)
    plan.memory = already + limits.memoryBytes;
  if (limits.processorSeconds > 0) plan.seconds = limits.processorSeconds;
  plan.directory = limits.readableDirectory.empty() ? "." : limits.readableDirectory;
  return plan;
}

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit{soft, hard};
  return setrlimit(resource, &limit) == 0;
}

// Processor time sends SIGXCPU at the limit and SIGKILL a second later; a crash writes no
// core file. (Writing is the filter's to refuse: a file size limit would also stop a
// sanitizer's report on a standard error that is a file.)
bool SetLimits(const ChildPlan& plan) {
  rlim_t hardSeconds = plan.seconds == RLIM_INFINITY ? RLIM_INFINITY : plan.seconds + 1;
  return SetLimit(RLIMIT_CORE, 0, 0) && SetLimit(RLIMIT_CPU, plan.seconds, hardSeconds) &&
         SetLimit(plan.resource, plan.memory, plan.memory);
}

// Reading beneath `directory` only, where the kernel has Landlock; true without it too, the
// system call filter then standing alone.
bool RestrictFiles(const std::string& directory) {
  // Not built in (ENOSYS), turned off at boot (EOPNOTSUPP), or refused by a container's own
  // filter (EPERM): the kernel offers no Landlock.
  long abi = LandlockVersion();
  if (abi < 1) return true;
  landlock_ruleset_attr ruleset{};
  ruleset.handled_access_fs = HandledFileRights(abi);
  int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (rules < 0) return false;
  landlock_path_beneath_attr beneath{};
  beneath.allowed_access = kReadBeneath;
  beneath.parent_fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  bool restricted =
      beneath.parent_fd >= 0 &&
      syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0 &&
      syscall(SYS_landlock_restrict_self, rules, 0) == 0;
  if (beneath.parent_fd >= 0) close(beneath.parent_fd);
  close(rules);
  return restricted;
}

// The system calls a reader makes, found by running every format's reader on the test models
// under strace: reading files, memory, time, its own signals; with the filter refusing the
// rest with EPERM, a call on a path not seen there fails as a missing file would, where
// killing the child would turn a readable model into a crash.
const int kReaderCalls[] = {
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(pread64),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(statx),
    SCMP_SYS(stat),
    SCMP_SYS(lstat),
    SCMP_SYS(fstatfs),
    SCMP_SYS(getdents64),
    SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
    SCMP_SYS(getcwd),
    SCMP_SYS(access),
    SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),
    SCMP_SYS(fcntl),
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(madvise),
    SCMP_SYS(mprotect),
    SCMP_SYS(futex),
    SCMP_SYS(getrandom),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sysinfo),
    SCMP_SYS(getrlimit),
    SCMP_SYS(restart_syscall),
};

// True when a rule went in, or was left out because this architecture has no such call (stat
// on arm64): a rule left out only ever refuses more.
bool Added(int result) { return result == 0 || result == -EDOM || result == -EFAULT; }

// Allows `call` where its argument `arg` compares with `a` (and `b`) as `op` says.
bool Allow(scmp_filter_ctx filter, int call, unsigned arg, scmp_compare op, scmp_datum_t a,
           scmp_datum_t b = 0) {
  scmp_arg_cmp compare{arg, op, a, b};
  return Added(seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, 1, &compare));
}

// The filter: the calls above; writes only to `fd` (in a sanitizer build to any descriptor it
// has, and pipes of its own); files opened for reading only; a signal only to itself; prlimit
// only to read a limit. Threads and processes are refused with the rest: no reader starts one.
scmp_filter_ctx SystemCallFilter(int fd) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr) return nullptr;
  bool ok = true;
  for (int call : kReaderCalls) ok &= Added(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0));
#if defined(TAMROSK2_ADDRESS_SANITIZER)
  // The sanitizers write their reports to standard error, and tell readable memory from the
  // rest by writing it into a pipe of their own.
  for (int call : {SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(pipe), SCMP_SYS(pipe2)})
    ok &= Added(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0));
  (void)fd;
#else
  for (int call : {SCMP_SYS(write), SCMP_SYS(writev)})
    ok &= Allow(filter, call, 0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd));
#endif
  // The flags of a file opened for writing, creating, emptying or appending: none may be set.
  const scmp_datum_t writing = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND;
  ok &= Allow(filter, SCMP_SYS(openat), 2, SCMP_CMP_MASKED_EQ, writing, 0);
  ok &= Allow(filter, SCMP_SYS(open), 1, SCMP_CMP_MASKED_EQ, writing, 0);
  ok &= Allow(filter, SCMP_SYS(tgkill), 0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid()));
  ok &= Allow(filter, SCMP_SYS(prlimit64), 2, SCMP_CMP_EQ, 0);
  if (!ok) {
    seccomp_release(filter);
    return nullptr;
  }
  return filter;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The child: the filter is made first and loaded last, as making it allocates and the limits
// may leave little room; then the work. Never returns.
[[noreturn]] void RunChild(const ChildPlan& plan, const std::function<std::vector<uint8_t>()>& work,
                           int fd) {
  // Nothing of the parent's stays open but the standard streams and the pipe.
  syscall(SYS_close_range, 3U, static_cast<unsigned>(fd - 1), 0U);
  syscall(SYS_close_range, static_cast<unsigned>(fd + 1), ~0U, 0U);
  scmp_filter_ctx filter = SystemCallFilter(fd);
  if (filter == nullptr) _exit(kChildSandbox + 2);
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || !SetLimits(plan)) _exit(kChildSandbox);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !RestrictFiles(plan.directory))
    _exit(kChildSandbox + 1);
  if (seccomp_load(filter) != 0) _exit(kChildSandbox + 2);
  std::vector<uint8_t> result;
  try {
    result = work();
  } catch (const std::bad_alloc&) {
    _exit(kChildOutOfMemory);
  } catch (...) {
    _exit(kChildEscaped);
  }
  _exit(WriteAll(fd, result) ? 0 : kChildWriteFailed);
}

// The child seen from the parent: killed and waited for unless it was waited for already.
class Child {
 public:
  Child(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~Child() {
    close(fd_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait(nullptr);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int fd() const { return fd_; }
  void Kill() const { kill(pid_, SIGKILL); }
  // Its wait status, its processor time in `usage`.
  int Wait(rusage* usage) {
    int status = 0;
    while (wait4(pid_, &status, 0, usage) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
  int fd_;
};

enum class Cut : uint8_t { kNone, kTooLarge, kClock };

// Reads the child's result until the pipe closes; kills the child when it hands back more
// than the limit or outlasts the clock.
Cut ReadResult(const Child& child, const IsolationLimits& limits, std::vector<uint8_t>& result) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(2 * limits.processorSeconds + 10);
  uint8_t block[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{child.fd(), POLLIN, 0};
    int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      child.Kill();
      return Cut::kClock;
    }
    ssize_t n = read(child.fd(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Cut::kNone;
    if (result.size() + static_cast<size_t>(n) > limits.maxResultBytes) {
      child.Kill();
      return Cut::kTooLarge;
    }
    result.insert(result.end(), block, block + n);
  }
}

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

void ClassifySignal(int signal, Cut cut, const rusage& usage, const IsolationLimits& limits,
                    IsolatedOutcome& outcome) {
  double used = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  bool outOfTime = signal == SIGXCPU || cut == Cut::kClock ||
                   (signal == SIGKILL && used >= double(limits.processorSeconds));
  if (cut == Cut::kTooLarge) {
    outcome.end = IsolatedEnd::kResultTooLarge;
  } else if (outOfTime) {
    outcome.end = IsolatedEnd::kTimeLimit;
  } else {
    outcome.end = IsolatedEnd::kSignal;
    outcome.signal = signal;
    const char* name = strsignal(signal);
    outcome.signalName = name != nullptr ? name : "unknown signal";
  }
}

void Classify(int status, Cut cut, const rusage& usage, const IsolationLimits& limits,
              IsolatedOutcome& outcome) {
  if (WIFSIGNALED(status)) return ClassifySignal(WTERMSIG(status), cut, usage, limits, outcome);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (cut == Cut::kTooLarge) {
    outcome.end = IsolatedEnd::kResultTooLarge;
  } else if (cut == Cut::kClock) {
    outcome.end = IsolatedEnd::kTimeLimit;
  } else if (outcome.status == 0) {
    outcome.end = IsolatedEnd::kHandedOver;
  } else if (outcome.status == kChildOutOfMemory) {
    outcome.end = IsolatedEnd::kOutOfMemory;
  } else if (outcome.status >= kChildSandbox && outcome.status < kChildSandbox + 3) {
    outcome.end = IsolatedEnd::kSandboxFailed;
    outcome.what = kSandboxSteps[outcome.status - kChildSandbox];
  } else {
    outcome.end = IsolatedEnd::kExited;
  }
}

}  // namespace

bool IsolationAvailable() { return true; }

bool IsolatedReadingConfined() { return LandlockVersion() >= 1; }

IsolatedOutcome RunIsolated(const IsolationLimits& limits,
                            const std::function<std::vector<uint8_t>()>& work) {
  IsolatedOutcome outcome;
  ChildPlan plan = PlanFor(limits);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.what = std::string("a pipe: ") + std::strerror(errno);
    return outcome;
  }
  pid_t pid = fork();
  if (pid < 0) {
    outcome.what = std::string("a process: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(plan, work, fds[1]);
  }
  close(fds[1]);
  Child child(pid, fds[0]);
  Cut cut = ReadResult(child, limits, outcome.result);
  rusage usage{};
  int status = child.Wait(&usage);
  Classify(status, cut, usage, limits, outcome);
  // What a child that handed nothing over wrote is no result, however it ended (a child cut
  // off for writing too much ends by the signal that stopped it).
  if (outcome.end != IsolatedEnd::kHandedOver) outcome.result.clear();
  return outcome;
}

}  // namespace tamrosk2::platform
