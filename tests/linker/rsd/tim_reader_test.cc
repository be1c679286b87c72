// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/rsd/tim_reader.h"

#include <gtest/gtest.h>

#include "linker/run/fault.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::Sjis;
using testing::TimBytes;
using testing::TimImage;

TEST(ReadTextureEntry, ComputesIdsAndPageOffsetForEveryPixelMode) {
  // A page is 64 frame-buffer words by 256 lines; a word holds 4, 2 or 1 texels by pixel mode.
  struct Case {
    const char* name;
    TimImage tim;
    uint16_t page;
    uint16_t clut;
    int uOffset = 0, vOffset = 0;
  } cases[] = {
      // 8-bit image at (640, 256), one-row CLUT at (0, 480).
      {"8-bit",
       {.flags = 9,
        .clutX = 0,
        .clutY = 480,
        .clutWidth = 256,
        .clutHeight = 1,
        .imageX = 640,
        .imageY = 256},
       0x9A,
       480 << 6},
      // 4-bit image at (320, 0), CLUT at (256, 500).
      {"4-bit",
       {.flags = 8, .clutX = 256, .clutY = 500, .imageX = 320, .imageY = 0},
       5,
       (500 << 6) | 16},
      // 16 rows of 16 entries: all 512 bytes are skipped before the image header.
      {"4-bit, 16 CLUT rows",
       {.flags = 8,
        .clutX = 1008,
        .clutY = 511,
        .clutWidth = 16,
        .clutHeight = 16,
        .imageX = 1023,
        .imageY = 511},
       0x1F,
       (511 << 6) | 63,
       252,
       255},
      // 16-bit direct colour, no CLUT block: the image header follows the file header.
      {"16-bit", {.flags = 2, .imageX = 960, .imageY = 256}, 0x11F, 0},
      // Coordinates keep only the bits the ids have room for.
      {"wrapping",
       {.flags = 0xFFFFFFF9u,
        .clutX = 0xFFFF,
        .clutY = 1024 + 3,
        .imageX = 1024 + 64,
        .imageY = 512 + 256},
       (1 << 7) | (1 << 4) | 1,
       (3 << 6) | 63},
      // A CLUT block announced by bit 3 with a zero-sized CLUT.
      {"empty CLUT",
       {.flags = 8, .clutX = 32, .clutY = 1, .clutWidth = 0, .clutHeight = 0, .imageX = 128},
       2,
       (1 << 6) | 2},
      {"4-bit at (432, 96)", {.flags = 8, .imageX = 432, .imageY = 96}, 6, 0, 192, 96},
      {"8-bit at (680, 300)",
       {.flags = 9, .clutWidth = 256, .imageX = 680, .imageY = 300},
       0x9A,
       0,
       80,
       44},
      {"16-bit at (1023, 511)", {.flags = 2, .imageX = 1023, .imageY = 511}, 0x11F, 0, 63, 255},
      {"mode 3 counts as 16-bit", {.flags = 3, .imageX = 70, .imageY = 1}, 0x181, 0, 6, 1},
      {"offset beyond the frame buffer, as the page id sees it",
       {.flags = 8, .imageX = 1024 + 65, .imageY = 512 + 257},
       0x11,
       0,
       4,
       1},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem files;
    files.Seed("wall.tim", TimBytes(c.tim));
    std::optional<TextureEntry> entry = ReadTextureEntry("TEX[0]=wall.tim", files);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->texturePage, c.page) << c.name;
    EXPECT_EQ(entry->clut, c.clut) << c.name;
    EXPECT_EQ(entry->uOffset, c.uOffset) << c.name;
    EXPECT_EQ(entry->vOffset, c.vOffset) << c.name;
  }
}

TEST(ReadTextureEntry, FindsTheNameBehindTheFirstBracket) {
  platform::MemoryFileSystem files;
  files.Seed("wall.tim", TimBytes({.flags = 0, .imageX = 64}));
  files.Seed("wall.tim  ", TimBytes({.flags = 0, .imageX = 128}));
  files.Seed("b]c.tim", TimBytes({.flags = 0, .imageX = 192}));
  struct Case {
    const char* line;
    int page;  // -1: not a TEX line
  } cases[] = {
      {"TEX[0] = wall.tim", 1},
      {"TEX[0]=wall.tim", 1},
      {"TEX[0]\t=\twall.tim", 1},
      {"TEX[5]=wall.tim", 1},
      {"  MY_TEX[0]=wall.tim", 1},
      {"TEX[0] = wall.tim  ", 2},
      {"tex[0]=wall.tim", -1},
      {"NTEX 2", -1},
      {"", -1},
      {"TEX[0", -1},
      {"TEX[0]", -1},
      {"TEX[0] =", -1},
      {"TEX[0] = ", -1},
      {"TEX[0]=b]c.tim", 3},
  };
  for (const Case& c : cases) {
    std::optional<TextureEntry> entry = ReadTextureEntry(c.line, files);
    if (c.page < 0) {
      EXPECT_FALSE(entry) << c.line;
    } else {
      ASSERT_TRUE(entry) << c.line;
      EXPECT_EQ(entry->texturePage, c.page) << c.line;
    }
  }
}

TEST(ReadTextureEntry, ACutLineNamesTheFileBeforeTheCut) {
  // "a]TEX[0]=wall.tim": the first ']' stands before "TEX[", so the name is "TEX[0]=wall.tim".
  platform::MemoryFileSystem files;
  files.Seed("TEX[0]=wall.tim", TimBytes({.flags = 0, .imageX = 64 * 7}));
  std::optional<TextureEntry> entry = ReadTextureEntry("a]TEX[0]=wall.tim", files);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->texturePage, 7);
}

TEST(ReadTextureEntry, MissingAndShortFilesAreFaults) {
  platform::MemoryFileSystem files;
  std::string full = TimBytes({.flags = 8, .clutWidth = 16, .clutHeight = 2});
  // Header sizes: 8 (file) + 12 (CLUT) + 64 (entries) + 12 (image).
  for (size_t length : {0, 4, 7, 8, 19, 20, 83, 84, 95}) {
    files.Seed("cut.tim", full.substr(0, length));
    try {
      ReadTextureEntry("TEX[0]=cut.tim", files);
      ADD_FAILURE() << "accepted " << length << " bytes";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(), Sjis("cut.tim:TIMﾌｧｲﾙのﾍｯﾀﾞが足りません.\n")) << length;
    }
  }
  files.Seed("cut.tim", full.substr(0, 96));
  EXPECT_TRUE(ReadTextureEntry("TEX[0]=cut.tim", files));

  try {
    ReadTextureEntry("TEX[0] = nofile.tim", files);
    ADD_FAILURE() << "opened a missing file";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.bytes(), Sjis("nofile.tim:指定のTIMﾌｧｲﾙを開けません.\n"));
  }
}

TEST(ReadTextureEntry, ACutSkipPastTheEndIsComputedIn64Bits) {
  // 65535 x 65535 entries of 2 bytes: far beyond any 32-bit offset and beyond the file.
  std::string bytes = TimBytes({.flags = 8, .clutWidth = 0, .clutHeight = 0});
  bytes[16] = bytes[17] = bytes[18] = bytes[19] = '\xFF';
  platform::MemoryFileSystem files;
  files.Seed("huge.tim", bytes);
  EXPECT_THROW(ReadTextureEntry("TEX[0]=huge.tim", files), Fault);
}

}  // namespace
}  // namespace tamrosk2
