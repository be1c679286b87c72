// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/buffered_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

// Reads of every size up to a packet and more, with seeks among them, across the refills of
// a real file's buffer and in a file held in memory: the bytes, counts, positions and ends of
// ReadBuffered are those of InputFile::Read.
TEST(ReadBuffered, ReadsWhatReadReads) {
  std::string bytes;
  for (size_t i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7919) >> 3);
  testing::TempDir dir;
  testing::WriteFile(dir.Join("data.bin"), bytes);
  for (bool real : {true, false}) {
    auto plain = real ? InputFile::Open(dir.Join("data.bin")) : InputFile::FromBytes(bytes);
    auto buffered = real ? InputFile::Open(dir.Join("data.bin")) : InputFile::FromBytes(bytes);
    ASSERT_TRUE(plain && buffered);
    uint64_t state = 11;
    for (int i = 0; i < 40000; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      if ((state >> 58) == 0) {
        // Now and then a jump, past the end of a real file included.
        size_t range = bytes.size() + (real ? 30000 : 1);
        auto target = static_cast<int64_t>((state >> 20) % range);
        ASSERT_EQ(plain->Seek(target, platform::SeekFrom::kStart),
                  buffered->Seek(target, platform::SeekFrom::kStart));
      }
      size_t size = (state >> 33) % 50;
      std::vector<uint8_t> want(size, 0xAA);
      std::vector<uint8_t> got(size, 0xAA);
      ASSERT_EQ(ReadBuffered(*buffered, got.data(), size), plain->Read(want.data(), size)) << i;
      ASSERT_EQ(got, want) << i;
      ASSERT_EQ(buffered->Position(), plain->Position()) << i;
      ASSERT_EQ(buffered->AtEnd(), plain->AtEnd()) << i;
    }
  }
}

}  // namespace
}  // namespace tamrosk2
