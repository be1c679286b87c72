// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool tim, png and vram as programs on real files: whole output files compared byte for
// byte, the linker reading a converted TIM file, and bad input that leaves no file behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "support/test_support.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::FileExists;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

std::string PngBytes(const RgbaImage& image) {
  std::vector<uint8_t> png = EncodePngRgba(image);
  return std::string(png.begin(), png.end());
}

// The pixels of a PNG file the commands wrote.
RgbaImage ReadPngFile(const std::string& path) {
  return DecodePngRgba(AsBytes(ReadFile(path)), [](const PngHeader&) { return std::string(); });
}

// A w x h image whose pixel (x, y) is colour (x + y) % colours of a fixed ramp of 5-bit values,
// expanded as the decoder expands them.
RgbaImage Ramp(int width, int height, int colours) {
  // Sized once and written in place: growing the bytes four at a time through insert made
  // g++ 12 at -O3 see a copy past the first allocation, which cannot happen.
  RgbaImage image = RgbaImage::Blank(width, height);
  auto expand = [](int v) { return uint8_t(v << 3 | v >> 2); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int k = (x + y) % colours;
      uint8_t* pixel = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      pixel[0] = expand(k % 32);
      pixel[1] = expand(k / 32 % 32);
      pixel[2] = expand(31);
      pixel[3] = 255;
    }
  }
  return image;
}

// Every entry of a directory, for checking that a failed run left nothing behind.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so callers can compare with a fixed list only after
  // sorting. The iterator does not descend, so a subdirectory shows up as one name.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TmdtoolTexture, TimWritesTheGoldenFileAndReportsIt) {
  TempDir dir;
  // 4 x 2: red, transparent, green, red / black, blue, red, green.
  RgbaImage image;
  image.width = 4;
  image.height = 2;
  image.rgba = {255, 0, 0, 255, 9, 9, 9,   0,   0,   255, 0, 255, 255, 0,   0, 255,
                0,   0, 0, 255, 0, 0, 255, 255, 255, 0,   0, 255, 0,   255, 0, 255};
  WriteFile(dir.Join("in.png"), PngBytes(image));
  ToolRun run = RunTmdtool(dir.path(),
                           {"tim", "in.png", "out.tim", "--at", "704,256", "--clut-at", "32,490"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "out.tim: 4x2 texels, 4-bit, 5 colours, image 704,256 1x2, CLUT 32,490 16x1, page id "
            "0x001b, CLUT id 0x7a82\n");
  std::string golden =
      Bytes({0x10, 0, 0, 0, 8, 0, 0, 0}) + Bytes({44, 0, 0, 0, 32, 0, 0xEA, 1, 16, 0, 1, 0}) +
      Bytes({0, 0, 0x1F, 0, 0xE0, 3, 0, 0x80, 0, 0x7C}) + std::string(22, '\0') +
      Bytes({16, 0, 0, 0, 0xC0, 2, 0, 1, 1, 0, 2, 0}) + Bytes({0x01, 0x12, 0x43, 0x21});
  EXPECT_EQ(ReadFile(dir.Join("out.tim")), golden);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"in.png", "out.tim"}));

  // Back to PNG: the same pixels, the transparent one as (0, 0, 0, 0).
  run = RunTmdtool(dir.path(), {"png", "out.tim", "back.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "back.png: 4x2 pixels from a 4-bit image, CLUT row 0 of 1\n");
  std::fill_n(image.rgba.begin() + 4, 3, 0);
  EXPECT_EQ(ReadPngFile(dir.Join("back.png")).rgba, image.rgba);
}

TEST(TmdtoolTexture, APaddedRowGetsANote) {
  TempDir dir;
  // Five 4-bit texels need two words, so the row grows to eight. The repeated last pixel brings no
  // new colour, and the count stays at 7.
  WriteFile(dir.Join("in.png"), PngBytes(Ramp(5, 3, 7)));
  ToolRun run = RunTmdtool(dir.path(), {"tim", "in.png", "out.tim"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "tmdtool: note: in.png: 5 pixels wide, each row padded to 8 texels by repeating its "
            "last pixel (a 4-bit row fills whole 16-bit words)\n");
  EXPECT_EQ(run.out,
            "out.tim: 8x3 texels, 4-bit, 7 colours, image 640,0 2x3, CLUT 0,480 16x1, page id "
            "0x000a, CLUT id 0x7800\n");
}

// `image` written as in.png in `dir` and converted by tmdtool tim to `output` with `options`.
ToolRun ConvertPng(const TempDir& dir, const RgbaImage& image,
                   const std::vector<std::string>& options, const std::string& output) {
  WriteFile(dir.Join("in.png"), PngBytes(image));
  std::vector<std::string> args = {"tim", "in.png", output};
  args.insert(args.end(), options.begin(), options.end());
  return RunTmdtool(dir.path(), args);
}

TEST(TmdtoolTexture, QuantisingWithoutDitheringNotesDither) {
  struct Case {
    std::vector<std::string> options;
    int colours;  // of the image
    bool note;
  };
  const Case cases[] = {
      {{"--depth", "4"}, 200, true},
      {{"--depth", "8"}, 300, true},
      {{"--depth", "4", "--dither"}, 200, false},
      {{"--depth", "8"}, 200, false},  // they fit: nothing is quantised
      {{}, 300, false},                // auto: 16-bit
  };
  for (const Case& c : cases) {
    TempDir dir;
    ToolRun run = ConvertPng(dir, Ramp(256, 64, c.colours), c.options, "out.tim");
    std::string name = ::testing::PrintToString(c.options);
    ASSERT_EQ(run.status, 0) << name << run.err;
    if (!c.note) {
      EXPECT_EQ(run.err, "") << name;
      continue;
    }
    // The colours the quantiser kept, as the report line counts them.
    size_t at = run.out.find(", ", run.out.find("-bit")) + 2;
    std::string kept = run.out.substr(at, run.out.find(' ', at) - at);
    EXPECT_EQ(run.err, "tmdtool: note: in.png: " + std::to_string(c.colours) +
                           " colours quantised to " + kept +
                           " without dithering; --dither may band less\n")
        << name << run.out;
  }
}

TEST(TmdtoolTexture, OnlyTexturesKeepToOnePage) {
  // 300 words from X 640 each, past the 256 of a 16-bit page: 200 pixels at 24-bit, 300 at
  // 16-bit.
  struct Case {
    int width;
    std::vector<std::string> options;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {200,
       {"--depth", "24"},
       0,
       "out.tim: 200x64 texels, 24-bit, 1 colour, image 640,0 300x64, page id 0x018a\n",
       ""},
      {300,
       {"--depth", "16"},
       1,
       "",
       "tmdtool: in.png: the image (300x64 texels from texel 0,0 of texture page 0x010a) crosses "
       "the right edge of its 256 x 256-texel page (dU 0 + 300 texels = 300 > 256); "
       "--allow-page-cross allows it for an image used as no texture; nothing is written\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ToolRun run = ConvertPng(dir, Ramp(c.width, 64, 1), c.options, "out.tim");
    std::string name = ::testing::PrintToString(c.options);
    EXPECT_EQ(run.status, c.status) << name;
    EXPECT_EQ(run.out, c.out) << name;
    EXPECT_EQ(run.err, c.err) << name;
    EXPECT_EQ(FileExists(dir.Join("out.tim")), c.status == 0) << name;
  }
}

TEST(TmdtoolTexture, TheLinkerReadsTheIdsAndOffsetsOfTheConvertedImage) {
  struct Case {
    std::vector<std::string> options;
    int colours;
    std::string packetBytes;  // U0 V0 CBA U1 V1 TSB of the packet
  };
  const Case cases[] = {
      // 4-bit at (432, 96): page id 6, texels from (192, 96) of the page.
      {{"--at", "432,96"}, 16, Bytes({192, 96, 0x00, 0x78, 223, 96, 0x06, 0x00})},
      // 8-bit at (704, 256), CLUT at (16, 481): page id 0x9b, CLUT id 0x7841; the page's corner.
      {{"--at", "704,256", "--clut-at", "16,481"}, 200, Bytes({0, 0, 0x41, 0x78, 31, 0, 0x9B, 0})},
      // 16-bit at (968, 0): page id 0x10f, texels from (8, 0); no CLUT, CLUT id 0.
      {{"--at", "968,0", "--depth", "16"}, 3, Bytes({8, 0, 0, 0, 39, 0, 0x0F, 0x01})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ToolRun run = ConvertPng(dir, Ramp(32, 32, c.colours), c.options, "quad.tim");
    ASSERT_EQ(run.status, 0) << run.err;
    WriteFile(dir.Join("quad.rsd"),
              "@RSD940102\nPLY=quad.ply\nMAT=quad.mat\nGRP=quad.grp\nNTEX=1\nTEX[0]=quad.tim\n");
    WriteFile(dir.Join("quad.ply"),
              "@PLY940102\n4 1 1\n0 0 0\n100 0 0\n0 100 0\n100 100 0\n0 0 -1\n1 0 1 2 3 0 0 0 0\n");
    WriteFile(dir.Join("quad.grp"), "@GRP940102\n0\n");
    WriteFile(dir.Join("quad.mat"), "@MAT940102\n1\n0 0 F T 0 0 0 31 0 0 31 31 31\n");
    ASSERT_EQ(RunTamrosk2(dir.path(), {"-o", "quad.tmd", "quad"}).status, 0);
    std::string tmd = ReadFile(dir.Join("quad.tmd"));
    EXPECT_NE(tmd.find(c.packetBytes), std::string::npos) << c.options[1];
  }
}

std::string BigEndian(uint32_t value) {
  std::string out;
  // The highest byte comes first, as PNG stores its numbers: 385 becomes 00 00 01 81.
  for (int k = 0; k < 4; ++k) out += char(value >> (24 - 8 * k));
  return out;
}

// A PNG file of 1 x 1 pixel whose header says `width` x `height`, its CRC made right.
std::string PngWithSize(uint32_t width, uint32_t height) {
  std::string png = PngBytes(Ramp(1, 1, 1));
  // The width starts at byte 16, after the 8-byte signature, the chunk length and the chunk type.
  png.replace(16, 8, BigEndian(width) + BigEndian(height));
  // The CRC covers the 4 type bytes and 13 header bytes from byte 12, and is itself stored at byte
  // 29. Left stale, it would get the file refused for its checksum before its size was tested.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  png.replace(29, 4, BigEndian(uint32_t(crc)));
  return png;
}

// A chunk of `type` holding `data`, with its CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  // The CRC covers type and data together, but the length field counts the data alone.
  std::string body = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return BigEndian(uint32_t(data.size())) + body + BigEndian(uint32_t(crc));
}

// 64 MB of zeros, compressed (about 64 KB).
std::string CompressedZeros() {
  // Zeroed fields make zlib use its own allocator, so they must be set before deflateInit.
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string zeros(1 << 20, '\0'), out;
  std::vector<char> buffer(1 << 16);
  for (int block = 0; block < 64; ++block) {
    // deflate moves next_in and uses up avail_in, so both are set again for each 1 MB block.
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = uInt(zeros.size());
    // Only the last block ends the stream. Finishing earlier would leave the later blocks out.
    int flush = block == 63 ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = uInt(buffer.size());
      deflate(&stream, flush);
      // Only the filled part of the buffer is kept. A buffer filled to the end may mean more
      // output is waiting, so the loop calls deflate again until some room is left.
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

TEST(TmdtoolTexture, BadInputEndsWithOneMessageAndNoFile) {
  std::string good = PngBytes(Ramp(16, 16, 4));
  std::string badCrc = good;
  badCrc[40] ^= 0x55;
  // A text chunk that inflates to 64 MB, and a thousand unknown chunks, before the image.
  std::string bomb =
      good.substr(0, 33) + Chunk("zTXt", std::string("k\0\0", 3) + CompressedZeros());
  for (int i = 0; i < 1000; ++i) bomb += Chunk("prVt", std::string(100, 'x'));
  bomb += good.substr(33);
  struct Case {
    std::string name, input;
    std::vector<std::string> options;
    int status;
    std::string message;  // the start of standard error
  };
  const Case cases[] = {
      {"cut", good.substr(0, good.size() / 2), {}, 1, "tmdtool: in.png: "},
      {"crc", badCrc, {}, 1, "tmdtool: in.png: "},
      {"text", "not a picture\n", {}, 1, "tmdtool: in.png: "},
      {"huge",
       PngWithSize(100000, 100000),
       {},
       1,
       "tmdtool: in.png: the image of 100000x100000 pixels (25000x100000 words at 4-bit) at 640,0 "
       "runs past the right and bottom edges of the 1024 x 512 frame buffer (X 640 + 25000 words "
       "= 25640 > 1024, Y 0 + 100000 lines = 100000 > 512); at most 1536x512 pixels fit there; "
       "nothing is decoded\n"},
      {"wide16",
       PngWithSize(385, 1),
       {"--depth", "16"},
       1,
       "tmdtool: in.png: the image of 385x1 pixels (385x1 words at 16-bit) at 640,0 runs past the "
       "right edge of the 1024 x 512 frame buffer (X 640 + 385 words = 1025 > 1024); at most "
       "384x512 pixels fit there; nothing is decoded\n"},
      // 300 colours make a 16-bit image, four times the words that the header's 4 bits take.
      {"wideauto",
       PngBytes(Ramp(385, 1, 300)),
       {},
       1,
       "tmdtool: in.png: the image (640,0 385x1 words) runs past the right edge of the 1024 x 512 "
       "frame buffer (X 640 + 385 words = 1025 > 1024); nothing is written\n"},
      {"wide24",
       PngWithSize(257, 1),
       {"--depth", "24"},
       1,
       "tmdtool: in.png: the image of 257x1 pixels (386x1 words at 24-bit) at 640,0 runs past the "
       "right edge of the 1024 x 512 frame buffer (X 640 + 386 words = 1026 > 1024); at most "
       "256x512 pixels fit there; nothing is decoded\n"},
      {"cross",
       good,
       {"--at", "701,0"},
       1,
       "tmdtool: in.png: the image (16x16 texels from texel 244,0 of texture page 0x000a) crosses "
       "the right edge of its 256 x 256-texel page (dU 244 + 16 texels = 260 > 256); "
       "--allow-page-cross allows it for an image used as no texture; nothing is written\n"},
      {"overlap",
       good,
       {"--clut-at", "640,15"},
       1,
       "tmdtool: in.png: the CLUT (640,15 16x1 words) overlaps the image (640,0 4x16 words) in "
       "the words 640,15 4x1; a CLUT must lie clear of the image; nothing is written\n"},
      {"clutx",
       good,
       {"--clut-at", "8,480"},
       1,
       "tmdtool: in.png: the CLUT's X (8) is not a multiple of 16, as a CLUT id counts X in steps "
       "of 16 words (the nearest are 0 and 16); nothing is written\n"},
      {"range",
       good,
       {"--at", "1024,0"},
       2,
       "tmdtool: --at takes X,Y with X from 0 to 1023 and Y from 0 to 511, not \"1024,0\"; see "
       "tmdtool tim --help\n"},
      {"depth",
       good,
       {"--depth", "5"},
       2,
       "tmdtool: --depth takes 4, 8, 16, 24 or auto, not \"5\"; see tmdtool tim --help\n"},
      {"missing", "", {}, 2, "tmdtool: absent.png: cannot be opened\n"},
      {"unwritable", good, {}, 2, "tmdtool: no/such/dir/out.tim: cannot be created\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string input = c.name == "missing" ? "absent.png" : "in.png";
    if (c.name != "missing") WriteFile(dir.Join("in.png"), c.input);
    std::string output = c.name == "unwritable" ? "no/such/dir/out.tim" : "out.tim";
    std::vector<std::string> args = {"tim", input, output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.name;
    std::vector<std::string> left = Entries(dir.path());
    EXPECT_EQ(left,
              c.name == "missing" ? std::vector<std::string>{} : std::vector<std::string>{"in.png"})
        << c.name;
  }
  // The bomb: its chunks are skipped and the image converts.
  TempDir dir;
  WriteFile(dir.Join("in.png"), bomb);
  ToolRun run = RunTmdtool(dir.path(), {"tim", "in.png", "out.tim"});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(TmdtoolTexture, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  // Every write to this device fails as if the disk were full. It is not present on every system,
  // hence the skip.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  TempDir dir;
  WriteFile(dir.Join("in.png"), PngBytes(Ramp(8, 8, 3)));
  // A device is written to as it is, never replaced.
  ToolRun run = RunTmdtool(dir.path(), {"tim", "in.png", "/dev/full"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tmdtool: /dev/full: cannot be written\n");
  // Writing a temporary file and renaming it over the output would have turned the device into a
  // plain file or removed it.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // An output that is a directory stays one.
  fs::create_directory(dir.Join("out.tim"));
  run = RunTmdtool(dir.path(), {"tim", "in.png", "out.tim"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tmdtool: out.tim: cannot be created\n");
  EXPECT_TRUE(fs::is_directory(dir.Join("out.tim")));
  // A temporary file left beside the output by the failed run would appear in this list.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"in.png", "out.tim"}));
}

TEST(TmdtoolTexture, PngOfAClutRowAndOfFilesThatAreNoImages) {
  TempDir dir;
  TimBlock clut{0, 480, 2, 2, {0x001F, 0x03E0, 0x7C00, 0x0000}};
  WriteFile(dir.Join("two.tim"), Tim(8, clut, TimBlock{640, 0, 1, 1, {0x0110}}));
  ToolRun run = RunTmdtool(dir.path(), {"png", "two.tim", "row1.png", "--clut", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Texels 0, 1, 1, 0: row 1 is blue, then transparent.
  EXPECT_EQ(ReadPngFile(dir.Join("row1.png")).rgba,
            (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}));
  run = RunTmdtool(dir.path(), {"png", "two.tim", "row2.png", "--clut", "2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tmdtool: two.tim: its CLUT has 2 row(s), not a row 2; nothing is written\n");
  WriteFile(dir.Join("cut.tim"), Tim(8, clut, TimBlock{640, 0, 1, 1, {0x0110}}).substr(0, 30));
  run = RunTmdtool(dir.path(), {"png", "cut.tim", "cut.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tmdtool: cut.tim: not a TIM image: its image block runs past the end of the file\n");
  WriteFile(dir.Join("empty.tim"), Tim(2, {}, TimBlock{640, 0, 0, 4, {}}));
  run = RunTmdtool(dir.path(), {"png", "empty.tim", "empty.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tmdtool: empty.tim: its image of 0x4 texels holds no texel; nothing is written\n");
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{"cut.tim", "empty.tim", "row1.png", "two.tim"}));
}

TEST(TmdtoolTexture, VramListsPlacesOverlapsAndPageCrossings) {
  TempDir dir;
  WriteFile(dir.Join("a.tim"), Tim(8, TimBlock{0, 480, 16, 1, std::vector<uint16_t>(16, 0x7FFF)},
                                   TimBlock{640, 0, 4, 16, std::vector<uint16_t>(64, 0x1111)}));
  WriteFile(dir.Join("b.tim"), Tim(2, {}, TimBlock{630, 10, 20, 4, std::vector<uint16_t>(80, 31)}));
  // The same CLUT as a.tim's at the same place: shared, not an overlap.
  WriteFile(dir.Join("c.tim"), Tim(8, TimBlock{0, 480, 16, 1, std::vector<uint16_t>(16, 0x7FFF)},
                                   TimBlock{0, 0, 4, 4, std::vector<uint16_t>(16, 0)}));
  ToolRun run = RunTmdtool(
      dir.path(), {"vram", "a.tim", "b.tim", "c.tim", "--display", "320x240", "--png", "map.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "a.tim: image 640,0 4x16 (4-bit, 16x16 texels), page id 0x000a from texel 0,0; CLUT "
            "0,480 16x1, CLUT id 0x7800\n"
            "b.tim: image 630,10 20x4 (16-bit, 20x4 texels), page id 0x0109 from texel 54,10\n"
            "c.tim: image 0,0 4x4 (4-bit, 16x4 texels), page id 0x0000 from texel 0,0; CLUT "
            "0,480 16x1, CLUT id 0x7800\n"
            "display 1: 0,0 320x240\n"
            "error: a.tim's image (640,0 4x16) overlaps b.tim's image (630,10 20x4)\n"
            "note: a.tim's CLUT and c.tim's CLUT are the same words at 0,480 16x1\n"
            "error: c.tim's image (0,0 4x4) overlaps display 1 (0,0 320x240)\n"
            "vram: 3 TIM files, 2 errors\n");
  RgbaImage map = ReadPngFile(dir.Join("map.png"));
  ASSERT_EQ(map.width, 1024);
  ASSERT_EQ(map.height, 512);
  // b.tim's red words, drawn where a.tim's image does not lie; a.tim's CLUT in white; an
  // overlapping image outlined in red.
  EXPECT_EQ(std::vector<uint8_t>(map.At(632, 11), map.At(632, 11) + 4),
            (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(map.At(5, 480), map.At(5, 480) + 4),
            (std::vector<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(std::vector<uint8_t>(map.At(639, 5), map.At(639, 5) + 4),
            (std::vector<uint8_t>{255, 32, 32, 255}));

  run = RunTmdtool(dir.path(), {"vram", "a.tim", "--display", "320x240@0,240"});
  EXPECT_EQ(run.status, 0) << run.out;
  run = RunTmdtool(dir.path(), {"vram", "a.tim", "--display", "320x240@800,0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "tmdtool: --display takes WxH or WxH@X,Y inside 1024 x 512, not \"320x240@800,0\"; "
            "see tmdtool vram --help\n");
}

TEST(TmdtoolTexture, VramNotesPageCrossingOfTexturesOnly) {
  TempDir dir;
  // 200 pixels of 24 bits in 300 words, past a 16-bit page's 256; 200 words of 16 bits from
  // texel 60 of their page.
  WriteFile(dir.Join("a24.tim"), Tim(3, {}, TimBlock{640, 0, 300, 2, std::vector<uint16_t>(600)}));
  WriteFile(dir.Join("b16.tim"),
            Tim(2, {}, TimBlock{700, 300, 200, 2, std::vector<uint16_t>(400, 31)}));
  ToolRun run = RunTmdtool(dir.path(), {"vram", "a24.tim", "b16.tim"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "a24.tim: image 640,0 300x2 (24-bit, 200x2 texels), page id 0x018a from texel 0,0\n"
            "b16.tim: image 700,300 200x2 (16-bit, 200x2 texels), page id 0x011a from texel 60,44\n"
            "note: b16.tim's image crosses the edge of its texture page (fine for an image that "
            "is no texture)\n"
            "vram: 2 TIM files, 0 errors\n");
}

}  // namespace
}  // namespace tamrosk2::tmdtool
