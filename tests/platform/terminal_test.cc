// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamrosk2::platform {
namespace {

#if defined(__linux__)
// A pipe grows to the size asked for, a larger one keeps its size, and what is not a pipe is
// left alone; the bytes written go through unchanged either way.
TEST(WidenPipe, GrowsASmallPipeOnlyAndLeavesOtherDescriptorsAlone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_LT(fcntl(ends[1], F_GETPIPE_SZ), kPipeBytes);
  WidenPipe(ends[1]);
  EXPECT_EQ(fcntl(ends[1], F_GETPIPE_SZ), kPipeBytes);
  ASSERT_EQ(write(ends[1], "line\r", 5), 5);
  char got[5];
  ASSERT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_EQ(std::string(got, sizeof got), "line\r");
  close(ends[0]);
  close(ends[1]);

  ASSERT_EQ(pipe(ends), 0);
  if (fcntl(ends[1], F_SETPIPE_SZ, 2 * kPipeBytes) == 2 * kPipeBytes) {
    WidenPipe(ends[1]);
    EXPECT_EQ(fcntl(ends[1], F_GETPIPE_SZ), 2 * kPipeBytes);
  }
  close(ends[0]);
  close(ends[1]);

  int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  WidenPipe(null);
  EXPECT_EQ(fcntl(null, F_GETPIPE_SZ), -1);
  close(null);
  WidenPipe(-1);
}
#endif

}  // namespace
}  // namespace tamrosk2::platform
