// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/packet_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "linker/run/console.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;
using platform::MemoryFileSystem;
using platform::OutputFile;

// Texture 1 is the one the textured cases use: page id 0x0123, CLUT id 0x7654.
const std::vector<TextureEntry> kTwoTextures = {{0x0011, 0x0022}, {0x0123, 0x7654}};

// The input of one builder run. Build turns the texts into "model.ply" and "model.mat", passes
// counts and textures on as they are, and returns an Outcome, which ExpectPackets and ExpectFaults
// compare with their tables.
struct Model {
  std::string ply;  // the polygon lines
  std::string mat;  // the material lines behind the count line
  // In order: vertices, normals, polygons, material lines. They are set by hand and not counted
  // from the texts, so a test can promise more lines than a file holds or set an index limit
  // without listing vertices.
  ModelCounts counts;
  // Cases that leave this out get the two-entry table, where 0 and 1 are the valid texture
  // numbers; a case that gives {} runs without a table.
  std::vector<TextureEntry> textures = kTwoTextures;
};

// What a run leaves behind. After a fault `result` is still -1 and `fault` holds the message
// bytes, while `packets` and `console` show what was done before the throw.
struct Outcome {
  int32_t result = -1;
  std::string packets;  // "~prim.tmp" as hex
  std::string console;
  std::optional<std::string> fault;
  // Tells the two endings apart: the builder deletes "~ply.tmp" when it returns normally and
  // leaves it there when it throws.
  bool spoolLeft = false;
  std::string spool;  // "~ply.tmp" as hex, when left
};

// Two digits for a byte and one blank between bytes, none at the end, so n bytes give 3n - 1
// characters. ExpectPackets relies on this to work back to the byte count.
std::string Hex(std::string_view bytes) {
  std::string out;
  // The type must be unsigned: where char is signed, a byte such as FF would reach %02X as a
  // negative int and print more than two digits.
  for (unsigned char byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!out.empty()) out += ' ';
    out += digits;
  }
  return out;
}

// The progress text expected after `done` of `total` material lines, with the numbers padded to
// five places and a carriage return at the end.
std::string Progress(int32_t done, int32_t total) {
  char line[32];
  std::snprintf(line, sizeof line, "%5d/%5d\r", done, total);
  return line;
}

// Runs the builder on `files` with a fresh "~prim.tmp" there.
Outcome BuildIn(MemoryFileSystem& files, const Model& model) {
  RunOptions options;
  Console console;
  std::unique_ptr<OutputFile> primitives = files.CreateScratch("~prim.tmp");
  RunContext context{options, console, files};
  // Borrowed: `primitives` keeps ownership and must outlive the builder call. The polygon scratch
  // file is not set up here, because the builder makes that one itself.
  context.scratch[kPrimScratch] = primitives.get();
  auto ply = InputFile::FromBytes(model.ply, "model.ply");
  auto mat = InputFile::FromBytes(model.mat, "model.mat");
  Outcome outcome;
  try {
    // The material file comes before the polygon file. Both have the same type, so swapped
    // arguments would still compile.
    outcome.result = BuildPrimitivePackets(context, *mat, *ply, model.counts, model.textures);
  } catch (const Fault& fault) {
    outcome.fault = fault.bytes();
  }
  // Runs after a fault too, and before the file is read back, so packets written ahead of the
  // throw reach the comparison.
  EXPECT_TRUE(primitives->Close());
  outcome.packets = Hex(files.Contents("~prim.tmp").value_or(""));
  outcome.console = console.captured();
  std::optional<std::string> spool = files.Contents("~ply.tmp");
  // Kept apart from the contents, because an empty file and a missing one both give an empty
  // `spool`.
  outcome.spoolLeft = spool.has_value();
  outcome.spool = Hex(spool.value_or(""));
  return outcome;
}

// For tests that need nothing from the file system afterwards: it dies here, and the Outcome holds
// its own strings. Tests that seed a file, make one fail or look at it later call BuildIn.
Outcome Build(const Model& model) {
  MemoryFileSystem files;
  return BuildIn(files, model);
}

// One polygon drawn by one material line.
struct PacketCase {
  const char* name;
  std::string polygon;
  std::string material;
  std::string expected;  // hex
  // Ten normals admit the indices 5 to 8 of the shared polygons. With 0 the normal indices are not
  // checked at all, which two cases use.
  int32_t normalCount = 10;
};

void ExpectPackets(std::span<const PacketCase> cases) {
  for (const PacketCase& c : cases) {
    // Twenty vertices, one polygon and one material line; the table of textures is the default
    // one.
    Model model{c.polygon + "\n", c.material + "\n", {20, c.normalCount, 1, 1}};
    Outcome outcome = Build(model);
    // Ends the whole table at the first fault, because the later checks would say nothing useful.
    // The message is printed as hex since its bytes are not plain ASCII.
    ASSERT_FALSE(outcome.fault.has_value()) << c.name << ": " << Hex(*outcome.fault);
    EXPECT_EQ(outcome.packets, c.expected) << c.name;
    // The builder returns the number of bytes it wrote. A packet of 16 bytes is 47 characters of
    // hex, and (47 + 1) / 3 = 16.
    EXPECT_EQ(static_cast<size_t>(outcome.result), (c.expected.size() + 1) / 3) << c.name;
    EXPECT_EQ(outcome.console, Progress(1, 1)) << c.name;
    EXPECT_FALSE(outcome.spoolLeft) << c.name;
  }
}

// Polygons used throughout: vertices 10 to 13 (0A-0D), normals 5 to 8; colours 11 12 13,
// 21 22 23, 31 32 33, 41 42 43 (hex); coordinates A0 A1, B0 B1, C0 C1, D0 D1 (hex).
const char* kTriangle = "0 10 11 12 0 5 6 7 0";
// The first number is the kind, then come four vertex and four normal indices. A triangle leaves
// the fourth of both unused and sets it to 0.
const char* kQuad = "1 10 11 12 13 5 6 7 8";
// A line uses the first two vertex indices. A sprite, kind 3, uses the same fields otherwise:
// position, width, height.
const char* kLine = "2 10 11 0 0 0 0 0 0";
// Macros and not constants, because the cases join them to neighbouring string literals, which the
// compiler does for literals alone. The decimal 17 18 19 are the bytes 11 12 13 of the expected
// packets.
#define COLOURS1 "17 18 19"
#define COLOURS3 "17 18 19 33 34 35 49 50 51"
#define COLOURS4 "17 18 19 33 34 35 49 50 51 65 66 67"
// The leading 1 is the texture number and the pairs behind it are U and V, so 160 161 must come
// out as A0 A1.
#define UV3 "1 160 161 176 177 192 193"
#define UV4 "1 160 161 176 177 192 193 208 209"

// The second packet byte counts the 32-bit words behind the four header bytes, the third is the
// flag byte and the fourth the mode, which stands in decimal at the start of a case's name. In "04
// 03 02 20" three words follow, the flag byte is 2 and the mode is 0x20 = 32. Untextured polygons
// and lines repeat the mode behind their first colour. Normal and vertex indices are 16-bit and
// little-endian, with two zero bytes where they would end in the middle of a word. Bit 0 of a
// polygon's material flags picks the unlit mode, one higher than the lit.
TEST(BuildPrimitivePackets, EveryLayoutRow) {
  const PacketCase cases[] = {
      {"32 flat lit C", kTriangle, "0 2 F C " COLOURS1,
       "04 03 02 20 11 12 13 20 05 00 0A 00 0B 00 0C 00"},
      {"32 flat lit G", kTriangle, "0 0 F G " COLOURS3,
       "06 05 04 20 11 12 13 20 21 22 23 00 31 32 33 00 05 00 0A 00 0B 00 0C 00"},
      {"33 flat unlit C", kTriangle, "0 1 F C " COLOURS1,
       "04 03 01 21 11 12 13 21 0A 00 0B 00 0C 00 00 00"},
      {"36 flat textured lit", kTriangle, "0 0 F T " UV3,
       "07 05 00 24 A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 05 00 0A 00 0B 00 0C 00"},
      {"37 flat textured unlit", kTriangle, "0 1 F D " UV4 " " COLOURS1,
       "07 06 01 25 A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 11 12 13 00 0A 00 0B 00 0C 00 00 00"},
      {"40 flat lit C", kQuad, "0 0 F C " COLOURS1,
       "05 04 00 28 11 12 13 28 05 00 0A 00 0B 00 0C 00 0D 00 00 00"},
      {"40 flat lit G", kQuad, "0 2 F G " COLOURS4,
       "08 07 06 28 11 12 13 28 21 22 23 00 31 32 33 00 41 42 43 00 05 00 0A 00 0B 00 0C 00 "
       "0D 00 00 00"},
      {"41 flat unlit", kQuad, "0 1 F C " COLOURS1,
       "05 03 01 29 11 12 13 29 0A 00 0B 00 0C 00 0D 00"},
      {"44 flat textured lit", kQuad, "0 0 F H " UV4,
       "09 07 00 2C A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 D0 D1 00 00 05 00 0A 00 0B 00 0C 00 "
       "0D 00 00 00"},
      {"45 flat textured unlit", kQuad, "0 3 F T " UV4 " " COLOURS1,
       "09 07 03 2D A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 D0 D1 00 00 11 12 13 00 0A 00 0B 00 "
       "0C 00 0D 00"},
      {"48 Gouraud lit C", kTriangle, "0 0 G C " COLOURS1,
       "06 04 00 30 11 12 13 30 05 00 0A 00 06 00 0B 00 07 00 0C 00"},
      {"48 Gouraud lit G", kTriangle, "0 0 G G " COLOURS3,
       "06 06 04 30 11 12 13 30 21 22 23 00 31 32 33 00 05 00 0A 00 06 00 0B 00 07 00 0C 00"},
      {"49 Gouraud unlit", kTriangle, "0 1 G C " COLOURS3,
       "06 05 01 31 11 12 13 31 21 22 23 00 31 32 33 00 0A 00 0B 00 0C 00 00 00"},
      {"52 Gouraud textured lit", kTriangle, "0 2 G T " UV3,
       "09 06 02 34 A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 05 00 0A 00 06 00 0B 00 07 00 0C 00"},
      {"53 Gouraud textured unlit", kTriangle, "0 1 G D " UV4 " " COLOURS3,
       "09 08 01 35 A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 11 12 13 00 21 22 23 00 31 32 33 00 "
       "0A 00 0B 00 0C 00 00 00"},
      {"56 Gouraud lit C", kQuad, "0 0 G C " COLOURS1,
       "08 05 00 38 11 12 13 38 05 00 0A 00 06 00 0B 00 07 00 0C 00 08 00 0D 00"},
      {"56 Gouraud lit G", kQuad, "0 2 G G " COLOURS4,
       "08 08 06 38 11 12 13 38 21 22 23 00 31 32 33 00 41 42 43 00 05 00 0A 00 06 00 0B 00 "
       "07 00 0C 00 08 00 0D 00"},
      {"57 Gouraud unlit", kQuad, "0 1 G G " COLOURS4,
       "08 06 01 39 11 12 13 39 21 22 23 00 31 32 33 00 41 42 43 00 0A 00 0B 00 0C 00 0D 00"},
      {"60 Gouraud textured lit", kQuad, "0 0 GT " UV4,
       "0C 08 00 3C A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 D0 D1 00 00 05 00 0A 00 06 00 0B 00 "
       "07 00 0C 00 08 00 0D 00"},
      {"61 Gouraud textured unlit, 21 values", kQuad, "0 1 G H " UV4 " " COLOURS4,
       "0C 0A 01 3D A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 D0 D1 00 00 11 12 13 00 21 22 23 00 "
       "31 32 33 00 41 42 43 00 0A 00 0B 00 0C 00 0D 00"},
      {"64 line, one colour", kLine, "0 2 F C " COLOURS1, "03 02 01 40 11 12 13 40 0A 00 0B 00"},
      {"80 line, two colours", kLine, "0 3 G T " COLOURS3,
       "04 03 03 50 11 12 13 50 21 22 23 00 0A 00 0B 00"},
      {"100 sprite, free size", "3 10 16 8 0 0 0 0 0", "0 0 F C 1 160 161",
       "05 03 01 64 0A 00 23 01 A0 A1 54 76 10 00 08 00"},
      {"108 sprite 1 x 1", "3 10 1 1 0 0 0 0 0", "0 2 G G 1 160 161",
       "04 02 03 6C 0A 00 23 01 A0 A1 54 76"},
      {"116 sprite 8 x 8", "3 10 8 8 0 0 0 0 0", "0 1 F T 1 160 161",
       "04 02 01 74 0A 00 23 01 A0 A1 54 76"},
      {"124 sprite 16 x 16", "3 10 16 16 0 0 0 0 0", "0 3 F D 1 160 161",
       "04 02 03 7C 0A 00 23 01 A0 A1 54 76"},
  };
  ExpectPackets(cases);
}

TEST(BuildPrimitivePackets, CoordinatesMoveByTheImageOffsetWithinItsPage) {
  // Texture 1 lies 192 texels and 96 lines into page 6 (a 4-bit image at (432, 96)); texture 0
  // near the page's far corner, so that its coordinates wrap past 255.
  const std::vector<TextureEntry> offsetTextures = {{0x0011, 0x0022, 250, 200},
                                                    {0x0006, 0x7654, 192, 96}};
  // The move is an addition modulo 256. In the first case U 31 + 192 = 223 = DF and V 31 + 96 =
  // 127 = 7F. In the second U 10 + 250 = 260 leaves 04 and V 100 + 200 = 300 leaves 2C. Absent
  // coordinates are first set to 128 and then moved: 128 + 192 = 320 leaves 40. Page and CLUT ids
  // are written unchanged.
  const PacketCase cases[] = {
      {"lit quadrilateral, 32 x 32 texels from the image's corner", kQuad,
       "0 8 F T 1 0 0 31 0 0 31 31 31",
       "09 07 00 2C C0 60 54 76 DF 60 06 00 C0 7F 00 00 DF 7F 00 00 05 00 0A 00 0B 00 0C 00 "
       "0D 00 00 00"},
      {"coordinates wrap modulo 256", kTriangle, "0 1 G T 0 10 100 5 56 255 255 0 0 1 2 3",
       "09 08 01 35 04 2C 22 00 FF 00 11 00 F9 C7 00 00 01 02 03 00 80 80 80 00 80 80 80 00 "
       "0A 00 0B 00 0C 00 00 00"},
      {"absent coordinates count as 128 and move", kTriangle, "0 0 F T 1",
       "07 05 00 24 40 E0 54 76 40 E0 06 00 40 E0 00 00 05 00 0A 00 0B 00 0C 00"},
      {"a sprite", "3 10 16 16 0 0 0 0 0", "0 0 F C 1 8 9", "04 02 01 7C 0A 00 06 00 C8 69 54 76"},
      {"untextured packets carry no coordinates", kQuad, "0 1 F C " COLOURS1,
       "05 03 01 29 11 12 13 29 0A 00 0B 00 0C 00 0D 00"},
      {"negative and huge MAT values keep their low 8 bits after the move", kTriangle,
       "0 0 F T 1 -1 4294967295 0 0 0 0",
       "07 05 00 24 BF 5F 54 76 C0 60 06 00 C0 60 00 00 05 00 0A 00 0B 00 0C 00"},
  };
  // Repeats part of ExpectPackets, because that function builds its models with the default
  // textures, whose entries set no offsets.
  for (const PacketCase& c : cases) {
    Model model{c.polygon + "\n", c.material + "\n", {20, 10, 1, 1}, offsetTextures};
    Outcome outcome = Build(model);
    ASSERT_FALSE(outcome.fault.has_value()) << c.name << ": " << Hex(*outcome.fault);
    EXPECT_EQ(outcome.packets, c.expected) << c.name;
  }
}

// Flags are judged by their low three bits: 9 leaves 1, so the triangle is unlit and gets mode 33.
// Colours and coordinates are cut to a byte, 416 = 0x1A0 to A0 and -2 to FE. A sprite must match 1
// x 1, 8 x 8 or 16 x 16 in full to get a packet without a size: 65552 x 16 is written as 10 00 10
// 00 but stays free size. In a sprite's material values the first is the texture number, so "1 2
// 3" means texture 1 at U 2, V 3.
TEST(BuildPrimitivePackets, FlagBytesAbsentValuesAndNarrowFields) {
  const PacketCase cases[] = {
      {"flags 2 on a lit flat C triangle: flag byte 2, mode 32", kTriangle, "0 2 F C 1 2 3",
       "04 03 02 20 01 02 03 20 05 00 0A 00 0B 00 0C 00"},
      {"bits above 2 of flags are ignored", kTriangle, "0 9 F C 1 2 3",
       "04 03 01 21 01 02 03 21 0A 00 0B 00 0C 00 00 00"},
      {"absent colour components are 128", kTriangle, "0 0 F C 1",
       "04 03 00 20 01 80 80 20 05 00 0A 00 0B 00 0C 00"},
      {"textured unlit line that stops after its coordinates", kTriangle, "0 1 F T " UV3,
       "07 06 01 25 A0 A1 54 76 B0 B1 23 01 C0 C1 00 00 80 80 80 00 0A 00 0B 00 0C 00 00 00"},
      {"Gouraud unlit C with three values: colours 1 and 2 are 128", kTriangle, "0 1 G C 1 2 3",
       "06 05 01 31 01 02 03 31 80 80 80 00 80 80 80 00 0A 00 0B 00 0C 00 00 00"},
      {"shading F with G, unlit: one colour, mode 33", kTriangle, "0 1 F G " COLOURS3,
       "04 03 01 21 11 12 13 21 0A 00 0B 00 0C 00 00 00"},
      {"colours and coordinates keep their low 8 bits", kTriangle,
       "0 1 F D 1 416 -1 0 0 0 0 0 0 "
       "273 -2 256",
       "07 06 01 25 A0 FF 54 76 00 00 23 01 00 00 00 00 11 FE 00 00 0A 00 0B 00 0C 00 00 00"},
      {"one-colour line: flag byte 1 whatever the flags", kLine, "0 0 F C 1 2 3",
       "03 02 01 40 01 02 03 40 0A 00 0B 00"},
      {"line: bit 0 of flags plays no part in the mode", kLine, "0 1 F H 1 2 3 4 5 6",
       "04 03 01 50 01 02 03 50 04 05 06 00 0A 00 0B 00"},
      {"line of material D with absent second colour", kLine, "0 0 G D 1 2 3",
       "04 03 00 50 01 02 03 50 80 80 80 00 0A 00 0B 00"},
      {"sprite flag byte takes bit 1 and sets bit 0", "3 10 1 1 0 0 0 0 0", "0 1 F C 1 2 3",
       "04 02 01 6C 0A 00 23 01 02 03 54 76"},
      {"sprite flag byte with flags 2", "3 10 1 1 0 0 0 0 0", "0 2 F C 1 2 3",
       "04 02 03 6C 0A 00 23 01 02 03 54 76"},
      {"sprite without coordinates: U and V are 128", "3 10 8 8 0 0 0 0 0", "0 0 F C 0",
       "04 02 01 74 0A 00 11 00 80 80 22 00"},
      {"sprite of 16 x 8 is free size", "3 10 16 8 0 0 0 0 0", "0 0 F C 1 2 3",
       "05 03 01 64 0A 00 23 01 02 03 54 76 10 00 08 00"},
      {"sprite of 4 x 4 is free size", "3 10 4 4 0 0 0 0 0", "0 0 F C 1 2 3",
       "05 03 01 64 0A 00 23 01 02 03 54 76 04 00 04 00"},
      {"sprite of 1 x 8 is free size", "3 10 1 8 0 0 0 0 0", "0 0 F C 1 2 3",
       "05 03 01 64 0A 00 23 01 02 03 54 76 01 00 08 00"},
      {"sprite sizes compare whole values, not their low 16 bits", "3 10 65552 16 0 0 0 0 0",
       "0 0 F C 1 2 3", "05 03 01 64 0A 00 23 01 02 03 54 76 10 00 10 00"},
      // Width and height are no indices: neither range checked nor refused when negative,
      // and vertex index 3 of a sprite is not looked at.
      {"sprite 3 5 200 200: only the position is checked", "3 5 200 200 99 0 0 0 0",
       "0 0 F C 1 2 3", "05 03 01 64 05 00 23 01 02 03 54 76 C8 00 C8 00"},
      {"sprite with negative width and height", "3 5 -1 -1 -7 0 0 0 0", "0 0 F C 1 2 3",
       "05 03 01 64 05 00 23 01 02 03 54 76 FF FF FF FF"},
      {"without normals no normal index is checked", "0 1 2 3 4 -5 99 3 20", "0 0 F C 1 2 3",
       "04 03 00 20 01 02 03 20 FB FF 01 00 02 00 03 00", 0},
      {"without normals an unlit polygon builds as usual", "1 1 2 3 4 99 99 99 99", "0 1 F C 1 2 3",
       "05 03 01 29 01 02 03 29 01 00 02 00 03 00 04 00", 0},
      {"Gouraud lit with normal indices just below the count", "0 1 2 3 19 9 9 9 9",
       "0 0 G C 1 2 3", "06 04 00 30 01 02 03 30 09 00 01 00 09 00 02 00 09 00 03 00"},
  };
  ExpectPackets(cases);
}

// The material line's leading 2 picks the third polygon, counted from 0. Its normal 3 becomes 03
// 00, its vertices 10 to 12 become 0A to 0C, and 255 128 0 becomes FF 80 00. The two polygons that
// no line names are read and checked but add no bytes.
TEST(BuildPrimitivePackets, WorkedExampleAsPolygonTwo) {
  Model model{"0 0 0 0 0 0 0 0 0\n1 1 2 3 4 0 0 0 0\n0 10 11 12 0 3 0 0 0\n",
              "2 0 F C 255 128 0\n",
              {20, 5, 3, 1}};
  Outcome outcome = Build(model);
  ASSERT_FALSE(outcome.fault.has_value());
  EXPECT_EQ(outcome.packets, "04 03 00 20 FF 80 00 20 03 00 0A 00 0B 00 0C 00");
  EXPECT_EQ(outcome.result, 16);
}

// Packets follow the material file and not the polygon file, so a polygon may be drawn several
// times or not at all. That is why the polygons go to a scratch file, from which they can be
// fetched by number.
TEST(BuildPrimitivePackets, PacketsFollowMaterialLinesInOrderWithProgress) {
  // Polygon 0 drawn twice, polygon 1 once, polygon 2 never.
  Model model{"0 1 2 3 0 0 0 0 0\n1 4 5 6 7 1 1 1 1\n0 7 8 9 0 2 2 2 0\n",
              "0 0 F C 1 2 3\n1 0 F C 4 5 6\n0 0 F G 7 8 9 10 11 12 13 14 15\n",
              {10, 3, 3, 3}};
  Outcome outcome = Build(model);
  ASSERT_FALSE(outcome.fault.has_value());
  // The sum over the three packets: 16 bytes for the triangle with one colour, 20 for the
  // quadrilateral and 24 for the triangle with three colours.
  EXPECT_EQ(outcome.result, 60);
  EXPECT_EQ(outcome.packets,
            "04 03 00 20 01 02 03 20 00 00 01 00 02 00 03 00 "
            "05 04 00 28 04 05 06 28 01 00 04 00 05 00 06 00 07 00 00 00 "
            "06 05 04 20 07 08 09 20 0A 0B 0C 00 0D 0E 0F 00 00 00 01 00 02 00 03 00");
  EXPECT_EQ(outcome.console, Progress(1, 3) + Progress(2, 3) + Progress(3, 3));
  EXPECT_FALSE(outcome.spoolLeft);
}

TEST(BuildPrimitivePackets, AppendsBehindEarlierPackets) {
  MemoryFileSystem files;
  RunOptions options;
  Console console;
  std::unique_ptr<OutputFile> primitives = files.CreateScratch("~prim.tmp");
  RunContext context{options, console, files};
  // The same stream serves both rounds, so the second call has to write behind the first.
  context.scratch[kPrimScratch] = primitives.get();
  for (int round = 0; round < 2; ++round) {
    auto ply = InputFile::FromBytes("2 1 2 0 0 0 0 0 0\n", "a.ply");
    auto mat = InputFile::FromBytes(round == 0 ? "0 0 F C 1 2 3\n" : "0 0 F C 4 5 6\n", "a.mat");
    // The result is 12 in both rounds, the bytes of this call and not the length of the file so
    // far. Lines use no texture, so an empty table will do.
    EXPECT_EQ(BuildPrimitivePackets(context, *mat, *ply, {3, 0, 1, 1}, {}), 12);
  }
  ASSERT_TRUE(primitives->Close());
  EXPECT_EQ(Hex(*files.Contents("~prim.tmp")),
            "03 02 01 40 01 02 03 40 01 00 02 00 03 02 01 40 04 05 06 40 01 00 02 00");
  // Each call made its polygon scratch file and deleted it again.
  EXPECT_EQ(files.created(), (std::vector<std::string>{"/~prim.tmp", "/~ply.tmp", "/~ply.tmp"}));
  EXPECT_EQ(files.deleted(), (std::vector<std::string>{"/~ply.tmp", "/~ply.tmp"}));
}

// Polygons are read and checked before the first material line is looked at, so a bad index faults
// even when nothing is to be drawn.
TEST(BuildPrimitivePackets, MaterialCountZeroStillChecksPolygons) {
  Outcome empty = Build({"0 1 2 3 0 0 0 0 0\n", "", {4, 1, 1, 0}});
  ASSERT_FALSE(empty.fault.has_value());
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.packets, "");
  EXPECT_EQ(empty.console, "");
  EXPECT_FALSE(empty.spoolLeft);

  // Negative counts mean none: the material line in the text is not drawn and the missing polygon
  // lines are not asked for.
  Outcome negative = Build({"", "0 0 F C 1 2 3\n", {4, 1, -3, -1}});
  ASSERT_FALSE(negative.fault.has_value());
  EXPECT_EQ(negative.result, 0);
  EXPECT_FALSE(negative.spoolLeft);

  // With 4 vertices, index 4 is the first one outside. The message names polygon 0 and position 2,
  // both counted from 0.
  Outcome checked = Build({"0 1 2 4 0 0 0 0 0\n", "", {4, 1, 1, 0}});
  EXPECT_EQ(checked.fault, FormatMessage(Msg::kVertexIndexInvalid, {0, 2}));
}

// One run that must throw. The expected bytes come from FormatMessage, or from a literal text
// where the wording itself is checked.
struct FaultCase {
  const char* name;
  Model model;
  std::string expected;      // the message bytes
  std::string packets = "";  // hex of the packets written before the fault
};

void ExpectFaults(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    Outcome outcome = Build(c.model);
    // `fault` is empty when nothing was thrown and then equals no message, so a missing fault
    // fails here as well.
    EXPECT_EQ(outcome.fault, c.expected) << c.name;
    EXPECT_EQ(outcome.packets, c.packets) << c.name;
    // A fault leaves the polygon scratch file behind.
    EXPECT_TRUE(outcome.spoolLeft) << c.name;
  }
}

// The material count is 0 in these cases, so the faults come from reading the polygons and no
// packet precedes them. Indices are checked even where the kind does not use them, such as the
// fourth of a triangle, the third of a line or the normals of a sprite. The exceptions are a
// sprite's last three vertex fields, and the normals when there are none. The message holds the
// polygon and the position of the index, 0 to 3.
TEST(BuildPrimitivePackets, IndexChecks) {
  const FaultCase cases[] = {
      {"fourth vertex index equal to the vertex count",
       {"0 1 2 3 20 0 0 0 0\n", "", {20, 1, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 3})},
      {"message names the polygon line",
       {"0 1 2 3 0 0 0 0 0\n1 1 2 3 4 0 0 0 0\n", "", {4, 1, 2, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {1, 3})},
      {"unused vertex index of a line is checked",
       {"2 1 2 99 0 0 0 0 0\n", "", {20, 1, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 2})},
      {"negative vertex index",
       {"0 1 -1 3 0 0 0 0 0\n", "", {20, 1, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 1})},
      {"sprite position equal to the vertex count",
       {"3 5 200 200 0 0 0 0 0\n", "", {5, 1, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 0})},
      {"negative sprite position",
       {"3 -1 8 8 0 0 0 0 0\n", "", {5, 1, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 0})},
      {"normal index equal to the normal count",
       {"0 1 2 3 0 0 1 10 0\n", "", {20, 10, 1, 0}},
       FormatMessage(Msg::kNormalIndexInvalid, {0, 2})},
      {"negative normal index",
       {"1 1 2 3 4 0 0 0 -1\n", "", {20, 10, 1, 0}},
       FormatMessage(Msg::kNormalIndexInvalid, {0, 3})},
      {"unused normal index of a sprite is checked",
       {"3 1 16 16 0 0 7 0 0\n", "", {20, 7, 1, 0}},
       FormatMessage(Msg::kNormalIndexInvalid, {0, 1})},
      {"vertex indices are checked before normal indices",
       {"0 1 2 3 20 99 0 0 0\n", "", {20, 10, 1, 0}},
       FormatMessage(Msg::kVertexIndexInvalid, {0, 3})},
      {"vertex message text",
       {"0 1 2 3 20 0 0 0 0\n", "", {20, 1, 1, 0}},
       testing::Sjis("PLY Polygon no.0,vertex index.3 : 頂点ｲﾝﾃﾞｯｸｽ値が不正です.\n")},
  };
  ExpectFaults(cases);
}

// Kind, flags and polygon number are checked when a material line is reached, so the packet of a
// good line before it stays in the file. When the kind and the flags are both wrong, the kind is
// reported.
TEST(BuildPrimitivePackets, PolygonKindModeAndNumberChecks) {
  const std::string first = "04 03 00 20 01 02 03 20 00 00 01 00 02 00 03 00";
  const std::string good = "0 0 F C 1 2 3\n";
  // By number: 0 a triangle, 1 and 2 of the unknown kinds 4 and -1, 3 a sprite, 4 a line. Their
  // indices are valid, so the reading of the polygons passes and the fault comes from the material
  // line.
  const char* polygons =
      "0 1 2 3 0 0 0 0 0\n4 1 2 3 0 0 0 0 0\n-1 1 2 3 0 0 0 0 0\n"
      "3 1 16 16 0 0 0 0 0\n2 1 2 0 0 0 0 0 0\n";
  const ModelCounts counts{10, 1, 5, 2};
  // Bit 2 of the flags refuses a line: 4 to 7 have it set, and so does -1 with its 32 one bits.
  // The kind message names the polygon; the other two name the material line first and then the
  // polygon number given there. The two text cases promise two material lines and hold one, which
  // goes unnoticed because the first already faults.
  const FaultCase cases[] = {
      {"polygon flag 4",
       {polygons, good + "1 0 F C 1 2 3\n", counts},
       FormatMessage(Msg::kFlagUnsupported, {1}),
       first},
      {"polygon flag -1",
       {polygons, good + "2 0 F C 1 2 3\n", counts},
       FormatMessage(Msg::kFlagUnsupported, {2}),
       first},
      {"flags 4 on a triangle",
       {polygons, good + "0 4 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPrimitiveUnsupported, {1, 0}),
       first},
      {"flags 5 on a textured triangle",
       {polygons, good + "0 5 G T 1 2 3\n", counts},
       FormatMessage(Msg::kPrimitiveUnsupported, {1, 0}),
       first},
      {"flags 6 on a sprite",
       {polygons, good + "3 6 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPrimitiveUnsupported, {1, 3}),
       first},
      {"flags 7 on a line",
       {polygons, good + "4 7 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPrimitiveUnsupported, {1, 4}),
       first},
      {"flags -1",
       {polygons, good + "0 -1 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPrimitiveUnsupported, {1, 0}),
       first},
      {"polygon number equal to the polygon count",
       {polygons, good + "5 0 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPolygonNumberInvalid, {1, 5}),
       first},
      {"negative polygon number",
       {polygons, good + "-1 0 F C 1 2 3\n", counts},
       FormatMessage(Msg::kPolygonNumberInvalid, {1, -1}),
       first},
      {"polygon number without polygons",
       {"", "0 0 F C 1 2 3\n", {10, 1, 0, 1}},
       FormatMessage(Msg::kPolygonNumberInvalid, {0, 0}),
       ""},
      {"polygon kind before the mode",
       {polygons, good + "1 4 F C\n", counts},
       FormatMessage(Msg::kFlagUnsupported, {1}),
       first},
      {"FLAG message text",
       {polygons, "1 0 F C\n", counts},
       testing::Sjis("PLY no.1 : サポート外のFLAG値です.\n"),
       ""},
      {"unsupported message text",
       {polygons, "0 4 F C\n", counts},
       testing::Sjis("MAT no.0,PLY no.0 : ｻﾎﾟｰﾄ外のﾌﾟﾘﾐﾃｨﾌﾞ情報があります.\n"),
       ""},
  };
  ExpectFaults(cases);
}

// The polygon pass checks indices but not kinds, so 4 and -1 are accepted as long as no material
// line draws them.
TEST(BuildPrimitivePackets, PolygonOfUnsupportedKindThatNoLineDrawsIsNoFault) {
  Outcome outcome = Build({"4 1 2 3 0 0 0 0 0\n-1 0 0 0 0 0 0 0 0\n2 1 2 0 0 0 0 0 0\n",
                           "2 0 F C 1 2 3\n",
                           {4, 0, 3, 1}});
  ASSERT_FALSE(outcome.fault.has_value());
  EXPECT_EQ(outcome.packets, "03 02 01 40 01 02 03 40 01 00 02 00");
}

// A texture number must lie below the size of the table, here 0 or 1. Sprites need one whatever
// their material letter, so even material C faults without it. The message names the material
// line.
TEST(BuildPrimitivePackets, TextureNumberChecks) {
  const char* polygons = "0 1 2 3 0 0 0 0 0\n3 1 16 16 0 0 0 0 0\n2 1 2 0 0 0 0 0 0\n";
  const ModelCounts one{10, 1, 3, 1};
  // For cases where a good line comes first: it draws polygon 2, which needs no texture, and its
  // packet must survive the fault of the second line.
  const ModelCounts two{10, 1, 3, 2};
  const std::string line = "03 02 01 40 01 02 03 40 01 00 02 00";
  const FaultCase cases[] = {
      {"texture number equal to the table size",
       {polygons, "0 0 F T 2 0 0 0 0 0 0\n", one},
       FormatMessage(Msg::kTextureNumberInvalid, {0})},
      {"negative texture number",
       {polygons, "0 1 G D -1\n", one},
       FormatMessage(Msg::kTextureNumberInvalid, {0})},
      {"textured triangle without a table",
       {polygons, "0 0 F H 0 1 2\n", one, {}},
       FormatMessage(Msg::kTextureNumberInvalid, {0})},
      {"sprite without a table",
       {polygons, "2 0 F C 1 2 3\n1 0 F C 0 1 2\n", two, {}},
       FormatMessage(Msg::kTextureNumberInvalid, {1}),
       line},
      {"sprite with no texture number on its line",
       {polygons, "1 0 F C\n", one},
       FormatMessage(Msg::kTextureNumberInvalid, {0})},
      {"mode check comes before the texture check",
       {polygons, "0 5 F T 9\n", one},
       FormatMessage(Msg::kPrimitiveUnsupported, {0, 0})},
      {"texture message text",
       {polygons, "2 0 F C 1 2 3\n0 0 F T 7\n", two},
       testing::Sjis("MAT no.1 : ﾃｸｽﾁｬ番号が不正です.\n"),
       line},
  };
  ExpectFaults(cases);
}

// On a line the values are colours even for material T: 99 is the first component, 63 in hex, and
// not a texture number, so the missing table does not matter. The material, not the shading letter
// F, brings the second colour and mode 0x50.
TEST(BuildPrimitivePackets, LinesCarryNoTextureAndAreNotChecked) {
  Outcome outcome = Build({"2 1 2 0 0 0 0 0 0\n", "0 0 F T 99 2 3 4 5 6\n", {3, 0, 1, 1}, {}});
  ASSERT_FALSE(outcome.fault.has_value());
  EXPECT_EQ(outcome.packets, "04 03 00 50 63 02 03 50 04 05 06 00 01 00 02 00");
}

TEST(BuildPrimitivePackets, FilesThatEndEarlyNameTheFile) {
  // Two polygon lines are promised and one is there, so the file ends during the polygon pass,
  // with no material line needed.
  Outcome ply = Build({"0 1 2 3 0 0 0 0 0\n", "", {4, 0, 2, 0}});
  EXPECT_EQ(ply.fault, FormatMessage(Msg::kFileEnded, {"model.ply"}));
  // The comment line does not count as the second material line. The first packet and its progress
  // stay, and the total in the progress is the 2 material lines, not the 1 polygon.
  Outcome mat = Build({"0 1 2 3 0 0 0 0 0\n", "0 0 F C 1 2 3\n# end\n", {4, 0, 1, 2}});
  EXPECT_EQ(mat.fault, FormatMessage(Msg::kFileEnded, {"model.mat"}));
  EXPECT_EQ(mat.packets, "04 03 00 20 01 02 03 20 00 00 01 00 02 00 03 00");
  EXPECT_EQ(mat.console, Progress(1, 2));
}

TEST(BuildPrimitivePackets, PolygonScratchFileHoldsThirtySixByteRecords) {
  MemoryFileSystem files;
  // An older file of that name is emptied first.
  files.Seed("~ply.tmp", std::string(100, 'x'));
  // The material line asks for flags 4 so that the run throws and leaves the scratch file to be
  // looked at; a normal return would have deleted it.
  Outcome outcome =
      BuildIn(files, {"3 5 -1 16 0 1 2 3 4\n0 1 2 3 0 0 0 0 0\n", "1 4 F C\n", {6, 5, 2, 1}});
  EXPECT_EQ(outcome.fault, FormatMessage(Msg::kPrimitiveUnsupported, {0, 1}));
  ASSERT_TRUE(outcome.spoolLeft);
  // A record is nine little-endian 32-bit words: the kind, four vertex and four normal indices.
  // With a fixed size, polygon n starts at byte 36 * n. Values keep their full 32 bits here, so -1
  // is FF FF FF FF; cutting to 16 bits comes with the packet. Two records make 72 bytes, fewer
  // than the 100 seeded ones, so leftovers would show.
  EXPECT_EQ(outcome.spool,
            "03 00 00 00 05 00 00 00 FF FF FF FF 10 00 00 00 00 00 00 00 "
            "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 "
            "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // The file lies in the working directory of the call.
  EXPECT_TRUE(files.Exists("/~ply.tmp"));
}

TEST(BuildPrimitivePackets, PolygonScratchFileThatCannotBeCreated) {
  MemoryFileSystem files;
  // Set before the builder runs, since it creates this file itself. "~prim.tmp" is not affected,
  // so BuildIn can still close it and find it empty.
  files.FailOn("~ply.tmp");
  Outcome outcome = BuildIn(files, {"0 1 2 3 0 0 0 0 0\n", "0 0 F C\n", {4, 0, 1, 1}});
  EXPECT_EQ(outcome.fault, FormatMessage(Msg::kScratchCannotCreate, {"~ply.tmp"}));
  EXPECT_EQ(outcome.packets, "");
}

TEST(BuildPrimitivePackets, PolygonScratchFileThatCannotBeWritten) {
  // A disk that is full after 20 bytes, less than one 36-byte record.
  MemoryFileSystem files;
  // The polygons are stored before the first packet is made, so the write fails while "~prim.tmp"
  // is still empty. The message names the file that could not take the data.
  files.LimitWrites("~ply.tmp", 20);
  Outcome outcome = BuildIn(files, {"0 1 2 3 0 0 0 0 0\n", "0 0 F C\n", {4, 0, 1, 1}});
  EXPECT_EQ(outcome.fault, FormatMessage(Msg::kWriteFailed, {"~ply.tmp"}));
  EXPECT_EQ(outcome.packets, "");
}

}  // namespace
}  // namespace tamrosk2
