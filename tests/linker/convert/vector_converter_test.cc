// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/vector_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;
using platform::MemoryFileSystem;
using platform::OutputFile;
using testing::U16;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::string FaultOf(auto&& action) {
  try {
    action();
  } catch (const Fault& fault) {
    return fault.bytes();
  }
  return "(no fault)";
}

// One 8-byte entry as the vertex and normal sections hold it: x, y, z, then a zero pad.
std::string Entry(uint16_t x, uint16_t y, uint16_t z) { return U16(x) + U16(y) + U16(z) + U16(0); }

// `value` in all three places, so that every component is seen to convert alike.
void ExpectConverts(double value, VectorKind kind, int16_t expected, const char* name) {
  VectorEntry entry = ConvertVector(value, value, value, kind);
  EXPECT_EQ(entry.x, expected) << name;
  EXPECT_EQ(entry.y, expected) << name;
  EXPECT_EQ(entry.z, expected) << name;
}

struct Conversion {
  const char* name;
  double value;
  int16_t expected;
};

TEST(ConvertVector, VertexRoundsOnTheExactFractionWithHalvesUp) {
  const Conversion cases[] = {
      {"1.5", 1.5, 2},
      {"-1.5 goes up", -1.5, -1},
      {"2.4999", 2.4999, 2},
      {"-2.7", -2.7, -3},
      {"0.5", 0.5, 1},
      {"-0.5 goes up", -0.5, 0},
      {"2.5", 2.5, 3},
      {"-2.5", -2.5, -2},
      {"-2.50001", -2.50001, -3},
      {"largest double below a half stays down", 0.49999999999999994, 0},
      {"its negative stays at 0", -0.49999999999999994, 0},
      {"just below minus a half", -0.5000000000000001, -1},
      {"integral value", 7.0, 7},
      {"negative zero", -0.0, 0},
      {"largest 16-bit", 32767.0, 32767},
      {"smallest 16-bit", -32768.0, -32768},
  };
  for (const Conversion& c : cases)
    ExpectConverts(c.value, VectorKind::kVertex, c.expected, c.name);
}

TEST(ConvertVector, VertexKeepsTheLow16BitsOfThe64BitInteger) {
  const Conversion cases[] = {
      {"65535 is -1", 65535.0, -1},
      {"32767.5 rounds to 32768", 32767.5, -32768},
      {"-32768.5 rounds to -32768", -32768.5, -32768},
      {"32768", 32768.0, -32768},
      {"65536", 65536.0, 0},
      {"70000 = 65536 + 4464", 70000.0, 4464},
      {"-70000", -70000.0, -4464},
      {"2^40 + 3", 1099511627779.0, 3},
      {"-(2^40 + 3)", -1099511627779.0, -3},
      {"2^52 + 1 is exact", 4503599627370497.0, 1},
      {"2^52 - 0.5 rounds up to 2^52", 4503599627370495.5, 0},
      // 2^63 - 1024 is the largest double below 2^63; its low bits are 0xFC00.
      {"largest double below 2^63", 9223372036854774784.0, -1024},
      {"its negative", -9223372036854774784.0, 1024},
      {"2^63 has no 64-bit integer", 9223372036854775808.0, 0},
      {"2^63 + 2048 would keep 0x0800 if it wrapped", 9223372036854777856.0, 0},
      {"-2^63 - 2048", -9223372036854777856.0, 0},
      {"1e300", 1e300, 0},
      {"infinity", kInf, 0},
      {"minus infinity", -kInf, 0},
      {"not a number", kNan, 0},
  };
  for (const Conversion& c : cases)
    ExpectConverts(c.value, VectorKind::kVertex, c.expected, c.name);
}

TEST(ConvertVector, NormalIsTimes4096TruncatedTowardZero) {
  const Conversion cases[] = {
      {"0.5", 0.5, 2048},
      {"-0.25", -0.25, -1024},
      {"1.0", 1.0, 4096},
      {"-0.99999 is -4095.96", -0.99999, -4095},
      {"0.99999", 0.99999, 4095},
      {"0.00012 is 0.49", 0.00012, 0},
      {"-0.0002 is -0.82", -0.0002, 0},
      {"no rounding at the half: 0.75/4096", 0.75 / 4096.0, 0},
      {"-1.5", -1.5, -6144},
      {"7.99999 is 32767.96", 7.99999, 32767},
      {"8.0 is 32768", 8.0, -32768},
      {"-8.0", -8.0, -32768},
      {"16.0 is 65536", 16.0, 0},
      {"10.0 is 40960", 10.0, 40960 - 65536},
      // (2^51 - 1) * 4096 = 2^63 - 4096: the low bits are 0xF000.
      {"just below 2^63 after scaling", 2251799813685247.0, -4096},
      {"2^51 scales to 2^63", 2251799813685248.0, 0},
      {"1e300", 1e300, 0},
      {"scaling overflows to infinity", 1e308, 0},
      {"infinity", kInf, 0},
      {"not a number", kNan, 0},
  };
  for (const Conversion& c : cases)
    ExpectConverts(c.value, VectorKind::kNormal, c.expected, c.name);
}

TEST(ConvertVector, ConvertsEachComponentOnItsOwn) {
  VectorEntry vertex = ConvertVector(1.5, -1.5, 2.4999, VectorKind::kVertex);
  EXPECT_EQ(vertex.x, 2);
  EXPECT_EQ(vertex.y, -1);
  EXPECT_EQ(vertex.z, 2);
  VectorEntry normal = ConvertVector(0.5, -0.25, 1.0, VectorKind::kNormal);
  EXPECT_EQ(normal.x, 2048);
  EXPECT_EQ(normal.y, -1024);
  EXPECT_EQ(normal.z, 4096);
}

TEST(ReadPlyVector, TakesThreeValuesFromTheNextNumberLine) {
  struct Case {
    const char* name;
    std::string text;
    PlyVector expected;
  } cases[] = {
      {"blanks", "1.5 -1.5 2.4999\n", {1.5, -1.5, 2.4999}},
      {"tabs and carriage return", "\t-2.7\t0.5\t-0.5\r\n", {-2.7, 0.5, -0.5}},
      {"two values: z is 0", "1.0 2.0\n3 4 5\n", {1.0, 2.0, 0.0}},
      {"five values: the first three", "1 2 3 4 5\n", {1.0, 2.0, 3.0}},
      {"commas followed by blanks", "1.0, 2.0, 3.0\n", {1.0, 2.0, 3.0}},
      {"commas alone make one token", "1.0,2.0,3.0\n", {1.0, 0.0, 0.0}},
      {"a leading point is passed over", ".5 2 3\n", {5.0, 2.0, 3.0}},
      {"a leading plus is passed over", "+1 +2.5 +3\n", {1.0, 2.5, 3.0}},
      {"minus and a point", "-.25 0 0\n", {-0.25, 0.0, 0.0}},
      {"words between values", "x 1 y 2 z 3\n", {1.0, 2.0, 3.0}},
      {"an at sign ends the values", "1 @ 2 3\n", {1.0, 0.0, 0.0}},
      {"a comment ends the values", "1 2 # 3\n", {1.0, 2.0, 0.0}},
      {"exponents", "1e2 -2.5E-1 3.\n", {100.0, -0.25, 3.0}},
      {"beyond the range of a double", "1e400 -1e400 1e-400\n", {kInf, -kInf, 0.0}},
      {"a lone minus is 0", "- 4 5\n", {0.0, 4.0, 5.0}},
      {"19 characters fit", "1.00000000000000000 2 3\n", {1.0, 2.0, 3.0}},
      {"lines without a number are skipped",
       "\n# 1 2 3\n@PLY940102 7\nvertex data\n\r\n   \n  7\t8\t9\n",
       {7.0, 8.0, 9.0}},
      {"last line without line feed", "4 5 6", {4.0, 5.0, 6.0}},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.ply");
    PlyVector vector = ReadPlyVector(*file);
    EXPECT_EQ(vector.x, c.expected.x) << c.name;
    EXPECT_EQ(vector.y, c.expected.y) << c.name;
    EXPECT_EQ(vector.z, c.expected.z) << c.name;
  }
}

TEST(ReadPlyVector, ReadsOneLineAndNeverBorrowsFromTheNext) {
  auto file = InputFile::FromBytes("1.0 2.0\n3 4 5 6\n7\n", "model.ply");
  PlyVector first = ReadPlyVector(*file);
  EXPECT_EQ(first.z, 0.0);
  PlyVector second = ReadPlyVector(*file);
  EXPECT_EQ(second.x, 3.0);
  EXPECT_EQ(second.z, 5.0);
  PlyVector third = ReadPlyVector(*file);
  EXPECT_EQ(third.x, 7.0);
  EXPECT_EQ(third.y, 0.0);
}

TEST(ReadPlyVector, Faults) {
  struct Case {
    const char* name;
    std::string text;
    std::string fault;
  } cases[] = {
      {"empty file", "", FormatMessage(Msg::kFileEnded, {"model.ply"})},
      {"only lines without numbers", "\n# 1 2 3\n@PLY 1\n\r\nabc",
       FormatMessage(Msg::kFileEnded, {"model.ply"})},
      {"a value of 20 characters", "1.000000000000000000 2 3\n", FormatMessage(Msg::kTokenTooLong)},
      {"a later value of 20 characters", "1 2 -0.0000000000000000001\n",
       FormatMessage(Msg::kTokenTooLong)},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.ply");
    EXPECT_EQ(FaultOf([&] { ReadPlyVector(*file); }), c.fault) << c.name;
  }
}

TEST(ReadPlyCounts, TakesVertexNormalAndPolygonCounts) {
  struct Case {
    const char* name;
    std::string text;
    int32_t vertices, normals, polygons;
  } cases[] = {
      {"three counts", "120 118 200\n", 120, 118, 200},
      {"one count", "120\n", 120, 0, 0},
      {"a fourth number is ignored", "1 2 3 4\n", 1, 2, 3},
      {"tabs", "3\t4\t5\n", 3, 4, 5},
      {"negative counts", "-5 3 x\n", -5, 3, 0},
      {"a token counts by its leading digits", "8,9 10 11\n", 8, 10, 11},
      {"beyond 32 bits wraps", "4294967297 4294967295 2147483648\n", 1, -1, -2147483647 - 1},
      {"lines before the counts line are skipped",
       "@PLY940102 2\n# 5 5 5\n\nvertices normals polygons\n\r\n 120 118 200 \r\n", 120, 118, 200},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.ply");
    ModelCounts counts;
    counts.materialCount = 77;
    ReadPlyCounts(*file, counts);
    EXPECT_EQ(counts.vertexCount, c.vertices) << c.name;
    EXPECT_EQ(counts.normalCount, c.normals) << c.name;
    EXPECT_EQ(counts.polygonCount, c.polygons) << c.name;
    EXPECT_EQ(counts.materialCount, 77) << c.name;
  }
}

TEST(ReadPlyCounts, Faults) {
  ModelCounts counts;
  auto empty = InputFile::FromBytes("@PLY940102\n# 1 2 3\n", "cube.ply");
  EXPECT_EQ(FaultOf([&] { ReadPlyCounts(*empty, counts); }),
            FormatMessage(Msg::kFileEnded, {"cube.ply"}));
  auto longCount = InputFile::FromBytes("00000000000000000001 2 3\n", "cube.ply");
  EXPECT_EQ(FaultOf([&] { ReadPlyCounts(*longCount, counts); }), FormatMessage(Msg::kTokenTooLong));
}

TEST(ReadMaterialCount, ConvertsTheFirstNumberOfTheCountLine) {
  struct Case {
    const char* name;
    std::string text;
    int32_t expected;
  } cases[] = {
      {"plain", "57\n", 57},
      {"after identification and comments", "@MAT940102\n# 12\n\n  57 materials\n", 57},
      {"stops at the first non-digit", "57abc 3\n", 57},
      {"negative", "-3\n", -3},
      {"a lone minus is 0", "- 5\n", 0},
      {"text before the number", "count=12\n", 12},
      {"a point before the digits", ".9\n", 9},
      {"no token length limit: 2^32 * 10^12 + 7 wraps to 7", "4294967296000000000007\n", 7},
      {"22 digits", "0000000000000000000042\n", 42},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.mat");
    EXPECT_EQ(ReadMaterialCount(*file), c.expected) << c.name;
  }
}

TEST(ReadMaterialCount, LeavesTheFileBehindTheCountLineAndFailsAtItsEnd) {
  auto file = InputFile::FromBytes("@MAT940102\n2\n0 0 F C 1 2 3\n", "model.mat");
  EXPECT_EQ(ReadMaterialCount(*file), 2);
  char line[kLineCapacity];
  ReadLine(*file, line, kLineCapacity);
  EXPECT_STREQ(line, "0 0 F C 1 2 3");

  auto empty = InputFile::FromBytes("@MAT940102\n\n", "model.mat");
  EXPECT_EQ(FaultOf([&] { ReadMaterialCount(*empty); }),
            FormatMessage(Msg::kFileEnded, {"model.mat"}));
}

// Runs WriteVectorSection on `text` into a scratch file of a temporary directory and reads
// the file back.
struct SectionRun {
  int32_t result = -1;
  std::string bytes;
  std::string console;
  std::string fault;
};

SectionRun WriteSection(const std::string& text, int32_t count, VectorKind kind) {
  MemoryFileSystem files;
  RunOptions options;
  Console console;
  RunContext context{options, console, files};
  SectionRun run;
  {
    auto scratch = files.CreateScratch("~vert.tmp");
    auto ply = InputFile::FromBytes(text, "model.ply");
    run.fault =
        FaultOf([&] { run.result = WriteVectorSection(context, *ply, *scratch, count, kind); });
    EXPECT_TRUE(scratch->Close());
  }
  run.bytes = files.Contents("~vert.tmp").value_or("");
  run.console = console.captured();
  return run;
}

TEST(WriteVectorSection, WritesLittleEndianEntriesWithProgress) {
  SectionRun vertices =
      WriteSection("1.5 -1.5 2.4999\n-2.7 0.5 -0.5\n\n# comment\n65535 32767.5 -32768.5\n", 3,
                   VectorKind::kVertex);
  EXPECT_EQ(vertices.fault, "(no fault)");
  EXPECT_EQ(vertices.result, 24);
  EXPECT_EQ(vertices.bytes, Entry(0x0002, 0xFFFF, 0x0002) + Entry(0xFFFD, 0x0001, 0x0000) +
                                Entry(0xFFFF, 0x8000, 0x8000));
  EXPECT_EQ(vertices.console, "    1/    3\r    2/    3\r    3/    3\r");

  SectionRun normals =
      WriteSection("0.5 -0.25 1.0\n-0.99999 0.00012 8.0\n", 2, VectorKind::kNormal);
  EXPECT_EQ(normals.result, 16);
  EXPECT_EQ(normals.bytes, Entry(0x0800, 0xFC00, 0x1000) + Entry(0xF001, 0x0000, 0x8000));
  EXPECT_EQ(normals.console, "    1/    2\r    2/    2\r");
}

TEST(WriteVectorSection, CountsOfZeroOrLessReadAndWriteNothing) {
  for (int32_t count : {0, -1, -2147483647 - 1}) {
    SectionRun run = WriteSection("", count, VectorKind::kVertex);
    EXPECT_EQ(run.fault, "(no fault)") << count;
    EXPECT_EQ(run.result, 0) << count;
    EXPECT_EQ(run.bytes, "") << count;
    EXPECT_EQ(run.console, "") << count;
  }
}

TEST(WriteVectorSection, AFileThatEndsEarlyKeepsTheEntriesBeforeIt) {
  SectionRun run = WriteSection("1 2 3\n4 5 6\n", 3, VectorKind::kVertex);
  EXPECT_EQ(run.fault, FormatMessage(Msg::kFileEnded, {"model.ply"}));
  EXPECT_EQ(run.bytes, Entry(1, 2, 3) + Entry(4, 5, 6));
  EXPECT_EQ(run.console, "    1/    3\r    2/    3\r");

  // The largest count still ends with the file instead of waiting for more lines.
  SectionRun huge = WriteSection("1 2 3\n", 2147483647, VectorKind::kNormal);
  EXPECT_EQ(huge.fault, FormatMessage(Msg::kFileEnded, {"model.ply"}));
  EXPECT_EQ(huge.bytes, Entry(0x1000, 0x2000, 0x3000));
}

// The PLY file is read by one reader after another, each going on where the last stopped.
TEST(WriteVectorSection, SectionsFollowTheCountsLineInOrder) {
  const std::string ply =
      "@PLY940102\n"
      "# vertices, normals, polygons\n"
      "2 1 1\n"
      "1 2 3\n"
      "\n"
      "-1 -2 -3\n"
      "0 0 1\n"
      "0 0 1 0 0 0 0 0 0\n";
  MemoryFileSystem files;
  RunOptions options;
  Console console;
  RunContext context{options, console, files};
  auto vert = files.CreateScratch("~vert.tmp");
  auto noml = files.CreateScratch("~noml.tmp");
  auto file = InputFile::FromBytes(ply, "model.ply");
  ModelCounts counts;
  ReadPlyCounts(*file, counts);
  EXPECT_EQ(WriteVectorSection(context, *file, *vert, counts.vertexCount, VectorKind::kVertex), 16);
  EXPECT_EQ(WriteVectorSection(context, *file, *noml, counts.normalCount, VectorKind::kNormal), 8);
  char line[kLineCapacity];
  ReadLine(*file, line, kLineCapacity);
  EXPECT_STREQ(line, "0 0 1 0 0 0 0 0 0");
  ASSERT_TRUE(vert->Close());
  ASSERT_TRUE(noml->Close());
  EXPECT_EQ(files.Contents("~vert.tmp").value_or(""),
            Entry(1, 2, 3) + Entry(0xFFFF, 0xFFFE, 0xFFFD));
  EXPECT_EQ(files.Contents("~noml.tmp").value_or(""), Entry(0, 0, 0x1000));
  EXPECT_EQ(console.captured(), "    1/    2\r    2/    2\r    1/    1\r");
}

TEST(WriteVectorSection, WithNoVerticesTheNormalsStartBehindTheCountsLine) {
  MemoryFileSystem files;
  RunOptions options;
  Console console;
  RunContext context{options, console, files};
  auto vert = files.CreateScratch("~vert.tmp");
  auto noml = files.CreateScratch("~noml.tmp");
  auto file = InputFile::FromBytes("0 1 0\n0.5 0.5 0.5\n", "model.ply");
  ModelCounts counts;
  ReadPlyCounts(*file, counts);
  EXPECT_EQ(WriteVectorSection(context, *file, *vert, counts.vertexCount, VectorKind::kVertex), 0);
  EXPECT_EQ(WriteVectorSection(context, *file, *noml, counts.normalCount, VectorKind::kNormal), 8);
  ASSERT_TRUE(vert->Close());
  ASSERT_TRUE(noml->Close());
  EXPECT_EQ(files.Contents("~vert.tmp").value_or(""), "");
  EXPECT_EQ(files.Contents("~noml.tmp").value_or(""), Entry(0x0800, 0x0800, 0x0800));
}

}  // namespace
}  // namespace tamrosk2
