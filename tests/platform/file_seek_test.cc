// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "linker/scan/scanner.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace tamrosk2::platform {
namespace {

// Jumps back and forth over a file several buffers long, each followed by a read of some
// length, in and out of whatever the read buffer holds at that moment: every read yields the
// file's bytes at the position, and the position moves on by what was read, whether the jump
// was told the length of the read or not.
TEST(InputFile, JumpsAndReadsOfEveryLengthYieldTheBytesAtThePosition) {
  testing::TempDir dir;
  std::string content;
  for (uint32_t i = 0; i < 600000; ++i) content += static_cast<char>((i * 31 + i / 4096) % 256);
  testing::WriteFile(dir.Join("big.bin"), content);
  auto file = InputFile::Open(dir.Join("big.bin"));
  ASSERT_TRUE(file);

  uint64_t state = 99;
  std::string block(200000, '\0');
  for (int step = 0; step < 3000; ++step) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    int64_t target;
    switch ((state >> 60) % 4) {
      case 0:  // anywhere
        target = static_cast<int64_t>((state >> 20) % content.size());
        break;
      case 1:  // a short step back
        target =
            std::max<int64_t>(0, file->Position() - static_cast<int64_t>((state >> 30) % 5000));
        break;
      case 2:  // a short step on
        target = file->Position() + static_cast<int64_t>((state >> 30) % 70000);
        break;
      default:  // on from here
        target = file->Position();
    }
    size_t want = (state >> 8) % 5 == 0 ? (state >> 12) % 200000 : (state >> 12) % 64;
    // Every other jump tells how much will be read there, as the packet table's runs do.
    if ((state >> 40) % 2 == 0) {
      ASSERT_TRUE(file->SeekToRead(target, want));
    } else {
      ASSERT_TRUE(file->Seek(target, SeekFrom::kStart));
    }
    ASSERT_EQ(file->Position(), target);
    size_t got = file->Read(block.data(), want);
    size_t left = target < static_cast<int64_t>(content.size()) ? content.size() - target : 0;
    ASSERT_EQ(got, std::min(want, left)) << step;
    ASSERT_EQ(block.substr(0, got), content.substr(std::min<size_t>(target, content.size()), got))
        << step;
    ASSERT_EQ(file->Position(), target + static_cast<int64_t>(got));
    uint8_t byte;
    if (file->ReadByte(byte)) {
      ASSERT_EQ(byte, static_cast<uint8_t>(content[target + got])) << step;
    } else {
      ASSERT_GE(target + got, content.size());
      ASSERT_TRUE(file->AtEnd());
    }
  }
}

// A position past the end is kept and reads nothing, for a file on disk and one held in
// memory alike; a line read there finds no buffered byte, and a seek back reads again.
TEST(InputFile, PastTheEndReadsNothingOnDiskAndInMemory) {
  testing::TempDir dir;
  const std::string content = "first line\nsecond\n";
  testing::WriteFile(dir.Join("lines.txt"), content);
  const int64_t past = static_cast<int64_t>(content.size()) + 511;
  std::unique_ptr<InputFile> files[] = {InputFile::Open(dir.Join("lines.txt")),
                                        InputFile::FromBytes(content, "lines.txt")};
  for (std::unique_ptr<InputFile>& file : files) {
    ASSERT_TRUE(file);
    SCOPED_TRACE(&file == &files[0] ? "on disk" : "in memory");
    ASSERT_TRUE(file->Seek(past, SeekFrom::kStart));
    EXPECT_EQ(file->Position(), past);
    EXPECT_EQ(file->BufferedSize(), 0u);
    char line[512];
    EXPECT_EQ(ReadLine(*file, line, sizeof line), 0u);
    uint8_t byte;
    EXPECT_FALSE(file->ReadByte(byte));
    EXPECT_TRUE(file->AtEnd());
    EXPECT_EQ(file->Read(line, 10), 0u);
    EXPECT_EQ(file->Position(), past);
    EXPECT_EQ(file->Size(), static_cast<int64_t>(content.size()));

    ASSERT_TRUE(file->Seek(6 - past, SeekFrom::kCurrent));
    EXPECT_EQ(file->Position(), 6);
    ASSERT_GT(ReadLine(*file, line, sizeof line), 0u);
    EXPECT_STREQ(line, "line");
    ASSERT_TRUE(file->Seek(past, SeekFrom::kStart));
    ASSERT_TRUE(file->Seek(past + 1, SeekFrom::kStart));
    EXPECT_EQ(file->BufferedSize(), 0u);
  }
}

}  // namespace
}  // namespace tamrosk2::platform
