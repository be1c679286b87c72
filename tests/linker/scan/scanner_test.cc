// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/scan/scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "linker/run/fault.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

// Checks how text bytes become lines, keyword values, tokens and numbers. The tests climb from
// ReadLine, which cuts a file into buffers, through FindNumber and ReadToken, which pick out a
// field, to ParseInt and ParseReal, which convert it, and end with number lines read field by
// field. State carries over between calls in two places, the read position inside the InputFile
// and the caller's position pointer, so the order of calls decides what is read. Too long a token,
// or a file that ends before a number line, must throw Fault.
struct Line {
  uint32_t count;
  std::string text;
};

// Asks for a fixed number of lines instead of stopping at a count of 0, because 0 is ambiguous: a
// bare line feed gives it as well as the end of the file. Extra calls therefore show what reading
// past the end returns.
std::vector<Line> ReadAllLines(std::string_view bytes, size_t calls) {
  auto file = InputFile::FromBytes(bytes);
  std::vector<Line> lines;
  char buffer[kLineCapacity];
  for (size_t i = 0; i < calls; ++i) {
    uint32_t count = ReadLine(*file, buffer, kLineCapacity);
    // Building the string from the buffer stops at the first zero byte, so text can be shorter
    // than count says.
    lines.push_back({count, buffer});
  }
  return lines;
}

// The count covers the raw line without its line feed, while the text may be cut earlier. For
// "a#b\r\n" the count is 4 (a, #, b, carriage return) and the text is "a".
TEST(ReadLine, CountsTheRawLineAndCutsCarriageReturnAndComment) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> expected;
  } cases[] = {
      {"empty file", "", {{0, ""}, {0, ""}}},
      {"last line without line feed", "abc", {{3, "abc"}, {0, ""}}},
      {"carriage return and line feed", "abc\r\n", {{4, "abc"}, {0, ""}}},
      {"comment before carriage return", "a#b\r\nnext\n", {{4, "a"}, {4, "next"}}},
      {"bare line feed", "\nx", {{0, ""}, {1, "x"}}},
      {"only a carriage return", "\r\n", {{1, ""}, {0, ""}}},
      {"carriage return inside the line", "ab\rcd#e\n", {{7, "ab"}}},
      {"comment cut after the carriage return cut", "a\rb#c\n", {{5, "a"}}},
      {"a zero byte ends the text but not the line",
       std::string("ab\0c#d\nz", 8),
       {{6, "ab"}, {1, "z"}}},
  };
  for (const Case& c : cases) {
    // The number of expected lines sets the number of calls, so indexing lines by i below stays in
    // range. A trailing {0, ""} row adds one read at the end of the file.
    std::vector<Line> lines = ReadAllLines(c.bytes, c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(lines[i].count, c.expected[i].count) << c.name << " line " << i;
      EXPECT_EQ(lines[i].text, c.expected[i].text) << c.name << " line " << i;
    }
  }
}

// A long line is split, not truncated: 600 bytes come back as 511 and then 89. The marks at
// offsets 510 and 511 sit on both sides of the split, so a lost or repeated byte would show.
TEST(ReadLine, SplitsALongLineAt511Bytes) {
  std::string longLine(600, 'x');
  longLine[510] = 'A';
  longLine[511] = 'B';
  auto lines = ReadAllLines(longLine + "\nnext\n", 3);
  EXPECT_EQ(lines[0].count, 511u);
  EXPECT_EQ(lines[0].text.size(), 511u);
  EXPECT_EQ(lines[0].text.back(), 'A');
  EXPECT_EQ(lines[1].count, 89u);
  EXPECT_EQ(lines[1].text.front(), 'B');
  EXPECT_EQ(lines[2].text, "next");
}

TEST(ReadLine, LeavesTheBufferAllZeroAtEndOfFile) {
  auto file = InputFile::FromBytes("");
  char buffer[kLineCapacity];
  // Filling the buffer first makes sure that the zeros checked below were written by ReadLine.
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 0u);
  EXPECT_TRUE(file->AtEnd());
  for (char c : buffer) ASSERT_EQ(c, '\0');
}

TEST(ReadLine, ReadersOfOneFileContinueEachOther) {
  // A line feed read by one reader is not lost to the next: the next line starts right after.
  auto file = InputFile::FromBytes("one\ntwo\r\nthree");
  char buffer[kLineCapacity];
  ReadLine(*file, buffer, kLineCapacity);
  // "one" and its line feed take four bytes, so the next read starts at the 't' of "two".
  EXPECT_EQ(file->Position(), 4);
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 4u);
  EXPECT_STREQ(buffer, "two");
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 5u);
  EXPECT_STREQ(buffer, "three");
  EXPECT_TRUE(file->AtEnd());
}

// The keyword is matched as a case-sensitive substring at its first occurrence, so "XPLY=" matches
// too. Separators after it are optional, trailing blanks stay in the value, and a keyword with
// nothing but separators behind it gives nullptr.
TEST(FindKeywordValue, FindsTheRestOfTheLineAfterBlanksTabsAndEquals) {
  struct Case {
    const char* line;
    const char* expected;  // nullptr: none
  } cases[] = {
      {"PLY=cube.ply", "cube.ply"},
      {"PLY = cube.ply", "cube.ply"},
      {"XPLY=cube.ply", "cube.ply"},
      {"PLY\t= \tcube.ply  ", "cube.ply  "},
      {"PLY=", nullptr},
      {"PLY", nullptr},
      {"PLY = ", nullptr},
      {"ply=cube.ply", nullptr},
      {"PLYcube.ply", "cube.ply"},
      {"a PLY=b PLY=c", "b PLY=c"},
  };
  for (const Case& c : cases) {
    const char* value = FindKeywordValue(c.line, "PLY");
    if (c.expected == nullptr) {
      EXPECT_EQ(value, nullptr) << c.line;
    } else {
      ASSERT_NE(value, nullptr) << c.line;
      EXPECT_STREQ(value, c.expected) << c.line;
    }
  }
}

// A plus sign or decimal point does not start a number: in "+5" and ".5" the result points at the
// 5, offset 1. An '@' or '#' matters only before the number, so "x 1@" still gives offset 2.
TEST(FindNumber, StopsAtTheFirstDigitOrMinusUnlessAnAtOrHashComesFirst) {
  struct Case {
    std::string text;
    int expected;  // offset of the number, -1 for none
  } cases[] = {
      {"@ply 1 2", -1},
      {"# 12", -1},
      {"  -3 4", 2},
      {"+5", 1},
      {".5", 1},
      {"abc", -1},
      {"x 1@", 2},
      {"x@1", -1},
      {"", -1},
      {"\x82\xA0 7", 3},
      // Bytes are not grouped into double-byte characters: a trail byte 0x40 is an '@'.
      {"\x81\x40 7", -1},
      {",=9", 2},
  };
  for (const Case& c : cases) {
    const char* found = FindNumber(c.text.c_str(), static_cast<uint32_t>(c.text.size()));
    int offset = found == nullptr ? -1 : static_cast<int>(found - c.text.c_str());
    EXPECT_EQ(offset, c.expected) << c.text;
  }
}

// The count, not a zero byte, bounds the search. The '7' is at offset 4, so a count of 4 misses it
// and a count of 5 finds it.
TEST(FindNumber, LooksAtNoMoreThanCountBytesAndPassesZeroBytes) {
  const char text[] = "ab\0 7";
  EXPECT_EQ(FindNumber(text, 0), nullptr);
  EXPECT_EQ(FindNumber(text, 4), nullptr);
  EXPECT_EQ(FindNumber(text, 5), text + 4);
  EXPECT_EQ(FindNumber(nullptr, 10), nullptr);
}

TEST(ReadToken, CopiesUpToADelimiterAndReturnsItsPosition) {
  char token[kTokenCapacity];
  const char* text = "12\t34";
  // The result points at the delimiter itself, not past it; here that is the tab at offset 2.
  EXPECT_EQ(ReadToken(text, kBlankTab, token), text + 2);
  EXPECT_STREQ(token, "12");

  const char* range = "3-5";
  EXPECT_EQ(ReadToken(range, " \t,-", token), range + 1);
  EXPECT_STREQ(token, "3");

  const char* empty = "";
  EXPECT_EQ(ReadToken(empty, kBlankTab, token), empty);
  EXPECT_STREQ(token, "");
  EXPECT_EQ(ReadToken(nullptr, kBlankTab, token), nullptr);
  EXPECT_STREQ(token, "");
}

// Nineteen characters are the longest token accepted; one more throws instead of being shortened,
// which would silently change the number.
TEST(ReadToken, AcceptsNineteenCharactersAndRefusesTwenty) {
  char token[kTokenCapacity];
  std::string nineteen(19, '7');
  EXPECT_EQ(ReadToken(nineteen.c_str(), kBlankTab, token), nineteen.c_str() + 19);
  EXPECT_EQ(std::string(token), nineteen);

  std::string twenty(20, '7');
  try {
    ReadToken(twenty.c_str(), kBlankTab, token);
    FAIL() << "a 20-character token was accepted";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.bytes(), testing::Sjis("数値の桁数が多すぎます.\n"));
  }
}

// At most one sign is read, and parsing stops at the first character that is not a digit. Overflow
// keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1, while 2147483648 is 2^31 and gives
// INT32_MIN.
TEST(ParseInt, ReadsSignAndDigitsAndWrapsBeyond32Bits) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 0},
      {"-", 0},
      {"+7", 7},
      {"12abc", 12},
      {" 5", 5},
      {"\t\n\v\f\r-8", -8},
      {"--3", 0},
      {"+-3", 0},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << c.text;
  EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST(ParseReal, ReadsExactlyTheDecimalGrammar) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0.0},         {"1.5e2", 150.0},
      {"-0.25", -0.25},  {" +3", 3.0},
      {".5", 0.5},       {"5.", 5.0},
      {"1e", 1.0},       {"1e+", 1.0},
      {"2E-1", 0.2},     {"1.5x", 1.5},
      {"inf", 0.0},      {"nan", 0.0},
      {"-inf", 0.0},     {"0x10", 0.0},
      {"infinity", 0.0}, {".", 0.0},
      {"-.", 0.0},       {"e5", 0.0},
      {"1,5", 1.0},      {"0.1", 0.1},
      {"1e-400", 0.0},   {"123456789012345678901234567890", 1.2345678901234568e29},
      {"2.4e-324", 0.0},  // below half the smallest subnormal: rounds to zero
  };
  // The comparison is exact, without a tolerance, so a result off by a single rounding step fails.
  for (const Case& c : cases) EXPECT_EQ(ParseReal(c.text), c.expected) << c.text;
  // The smallest subnormal is about 4.94e-324 and half of it about 2.47e-324, so 2.5e-324 rounds
  // up to it while 2.4e-324 in the table rounds to zero.
  EXPECT_EQ(ParseReal("2.5e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(ParseReal("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseReal("-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseReal("0.0000001e-400"), 0.0);
  // This exponent does not fit a 64-bit integer, so it must still count as huge rather than wrap
  // to a small or negative one.
  EXPECT_EQ(ParseReal("1e99999999999999999999999"), std::numeric_limits<double>::infinity());
  // -0.0 compares equal to 0.0, so only the sign bit can show that the minus was kept.
  EXPECT_TRUE(std::signbit(ParseReal("-0")));
  EXPECT_EQ(ParseReal(nullptr), 0.0);
}

TEST(NumberLineScan, PassesLinesWithoutANumberAndReadsFieldsInOrder) {
  auto file = InputFile::FromBytes("@PLY header 3\n# comment 12\n\n  words only\r\nx 1 y -2.5 z\n",
                                   "m.ply");
  char line[kLineCapacity];
  // Four lines are passed: one starting with '@', one with '#', an empty one and one with words
  // only. The digits in the first two do not count, as the marker comes before them.
  const char* position = ReadNumberLine(*file, line);
  // Each Take call moves position on, so the next one continues behind the field just read and
  // passes the word "y" on its way to -2.5.
  EXPECT_EQ(TakeInt(&position, kBlankTab), 1);
  EXPECT_EQ(TakeReal(&position, kBlankTab), -2.5);
  // A field the line lacks reads as 0, and the position stays none.
  EXPECT_EQ(TakeInt(&position, kBlankTab), 0);
  EXPECT_EQ(position, nullptr);
  EXPECT_EQ(TakeReal(&position, kBlankTab), 0.0);
}

TEST(NumberLineScan, AFileThatEndsFirstIsAFault) {
  // The digits in "@1" and "# 1 2 3" follow a marker, so these files hold no number line although
  // they contain numbers.
  for (std::string bytes : {"", "\n\n", "no numbers\n@1\n", "# 1 2 3"}) {
    // The name given here is what the fault message must begin with.
    auto file = InputFile::FromBytes(bytes, "model.mat");
    char line[kLineCapacity];
    try {
      ReadNumberLine(*file, line);
      FAIL() << "no fault for " << bytes;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(), testing::Sjis("model.mat:ﾌｧｲﾙが途中で終わっています.\n"));
    }
  }
}

}  // namespace
}  // namespace tamrosk2
