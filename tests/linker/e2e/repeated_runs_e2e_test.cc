// SPDX-License-Identifier: GPL-3.0-or-later
// Several runs in one process (as a fuzz target makes them) in one directory: the directory
// lock that the first run took is already held, so the next run does not wait for itself,
// while another process still waits for the lock as before.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "linker/driver/run.h"
#include "linker/e2e/bad_input.h"
#include "linker/run/console.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace tamrosk2::testing {
namespace {

// Runs `body` in a child process; returns its exit status, or -1 when it had to be killed
// after `seconds`.
template <typename Body>
int InChild(int seconds, Body body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when another process could take the lock on `directory` at once, 1 when it is held.
int LockIsHeld(const std::string& directory) {
  return InChild(kRunSeconds, [&] {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return 2;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    return errno == EWOULDBLOCK ? 1 : 3;
  });
}

TEST(RepeatedRuns, ASecondRunInOneProcessDoesNotWaitForTheFirst) {
  TempDir dir;
  Model().WriteTo(dir.path());
  int status = InChild(kRunSeconds, [&] {
    if (chdir(dir.path().c_str()) != 0) return 10;
    int code = 0;
    for (int run = 0; run < 3; ++run) {
      Console console;
      if (tamrosk2::Run({"-o", "out" + std::to_string(run) + ".tmd", "m"}, console,
                        platform::RealFiles()) != 0)
        code = 20 + run;
      if (tamrosk2::Run({"missing"}, console, platform::RealFiles()) != 1) code = 30 + run;
    }
    return code;
  });
  EXPECT_EQ(status, 0) << "-1: a run waited for the lock its own process holds";
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(ReadFile(dir.Join("out" + std::to_string(run) + ".tmd")), ModelTmd());
  }
}

TEST(RepeatedRuns, AnotherProcessStillWaitsForTheLock) {
  TempDir dir;
  int held[2];
  int release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  if (holder == 0) {
    // Locks twice, as two runs do, then holds the lock until told to end.
    bool locked = chdir(dir.path().c_str()) == 0 && platform::LockWorkingDirectory() &&
                  platform::LockWorkingDirectory();
    char byte = locked ? 'y' : 'n';
    if (write(held[1], &byte, 1) != 1) _exit(2);
    if (read(release[0], &byte, 1) < 0) _exit(3);
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(held[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(LockIsHeld(dir.path()), 1);
  char byte = 'x';
  ASSERT_EQ(write(release[1], &byte, 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(LockIsHeld(dir.path()), 0) << "the lock ends with its process";
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace tamrosk2::testing
