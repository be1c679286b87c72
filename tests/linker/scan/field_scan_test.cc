// SPDX-License-Identifier: GPL-3.0-or-later
// The number-line scan reads fields in place and converts most reals by one exact operation;
// these tests hold it to what a token copy, ParseInt and a correctly rounded conversion give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

TEST(TakeInt, ReadsTheFieldUpToItsDelimiterAndMovesToTheNextNumber) {
  struct Case {
    const char* text;
    const char* delimiters;
    int32_t value;
    int next;  // offset of the next number, or -1 for none
  };
  const std::vector<Case> cases = {
      {"12 34", " \t", 12, 3},
      {"-5\t6", " \t", -5, 3},
      {"7", " \t", 7, -1},
      {"12abc 9", " \t", 12, 6},  // only the leading integer counts
      {"3,4 5", " \t", 3, 4},     // 3,4 is one field; the 4 is hidden
      {"- 8", " \t", 0, 2},       // a lone sign is 0
      {"--5 1", " \t", 0, 4},     // a second sign ends the digits
      {"-5", " \t,-", 0, 0},      // a '-' delimiter ends the field before it
      {"12-15", " \t,-", 12, 2},  // the range's '-' is where the next number starts
      {"4,5", " \t,", 4, 2},
      {"125", "2", 1, 1},  // a digit as delimiter ends the digits too
      {"1234567890123456789 1", " \t", static_cast<int32_t>(1234567890123456789 % (1LL << 32)),
       20},                              // 19 characters fit, and wrap modulo 2^32
      {"4294967297 @ 3", " \t", 1, -1},  // an '@' ends the numbers of a line
      {"5 # 3", " \t", 5, -1},
      {"9x", "x", 9, -1},
  };
  for (const Case& c : cases) {
    const char* position = c.text;
    EXPECT_EQ(TakeInt(&position, c.delimiters), c.value) << c.text;
    EXPECT_EQ(position, c.next < 0 ? nullptr : c.text + c.next) << c.text;
  }
  const char* none = nullptr;
  EXPECT_EQ(TakeInt(&none, kBlankTab), 0);
  EXPECT_EQ(none, nullptr);
  const char* empty = "";
  EXPECT_EQ(TakeInt(&empty, kBlankTab), 0);
  EXPECT_EQ(empty, nullptr);
}

TEST(TakeInt, RefusesTwentyCharacterFieldsLikeReadToken) {
  for (std::string field : {std::string(20, '7'), "-" + std::string(19, '7'),
                            std::string(19, '7') + "x", std::string(25, '1')}) {
    std::string line = field + " 1";
    const char* position = line.c_str();
    EXPECT_THROW(TakeInt(&position, kBlankTab), Fault) << field;
    position = line.c_str();
    EXPECT_THROW(TakeReal(&position, kBlankTab), Fault) << field;
  }
}

TEST(TakeReal, ReadsTheFieldInPlace) {
  struct Case {
    const char* text;
    double value;
    int next;
  };
  const std::vector<Case> cases = {
      {"1.5e2 3", 150.0, 6}, {"-0.25\t1", -0.25, 6}, {"2.5e 1", 2.5, 5},
      {"7.e-1", 0.7, -1},    {"12x3 4", 12.0, 5},    {"1e2.5 0", 100.0, 6},
      {"0.5e+ 2", 0.5, 6},   {"-.5 1", -0.5, 4},     {"- 1", 0.0, 2},
      {"3.25", 3.25, -1},    {"1e-400 1", 0.0, 7},   {"-1e400", -INFINITY, -1},
  };
  for (const Case& c : cases) {
    const char* position = c.text;
    EXPECT_EQ(TakeReal(&position, kBlankTab), c.value) << c.text;
    EXPECT_EQ(position, c.next < 0 ? nullptr : c.text + c.next) << c.text;
  }
  const char* zero = "-0.0";
  EXPECT_TRUE(std::signbit(TakeReal(&zero, kBlankTab)));
}

// The field as the plain operations take it: ReadToken's token and the position behind it,
// the value ParseInt or ParseReal gives the token, and FindNumber of the rest.
struct PlainField {
  bool refused = false;  // the token did not fit
  const char* behind = nullptr;
  const char* next = nullptr;
  int32_t integer = 0;
  double real = 0.0;
};

PlainField TakePlain(const char* position, const char* delimiters) {
  PlainField field;
  char token[kTokenCapacity];
  try {
    field.behind = ReadToken(position, delimiters, token);
  } catch (const Fault&) {
    field.refused = true;
    return field;
  }
  field.integer = ParseInt(token);
  field.real = ParseReal(token);
  field.next = FindNumber(
      field.behind, field.behind == nullptr ? 0 : static_cast<uint32_t>(strlen(field.behind)));
  return field;
}

// Lines of number-like noise: every field that TakeInt and TakeReal read in one pass is the
// field, value and next position of the plain operations, with every delimiter set in use.
TEST(TakeInt, EveryFieldOfRandomLinesIsThatOfTheTokenOperations) {
  const std::string alphabet = "0123456789012345678901234567890123456789--+..eE  \t\t,@#x\v";
  testing::Numbers next(99);
  size_t fields = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string line;
    size_t length = next() % 60;
    for (size_t k = 0; k < length; ++k) line += alphabet[next() % alphabet.size()];
    for (const char* delimiters : {kBlankTab, " \t,-", " \t,", "2"}) {
      for (bool real : {false, true}) {
        const char* position = line.c_str();
        while (position != nullptr) {
          PlainField plain = TakePlain(position, delimiters);
          const char* taken = position;
          const char* fieldEnd = nullptr;
          try {
            if (real) {
              double value = TakeReal(&taken, delimiters);
              ASSERT_FALSE(plain.refused) << line;
              ASSERT_EQ(std::signbit(value), std::signbit(plain.real)) << line;
              ASSERT_TRUE(value == plain.real || (std::isnan(value) && std::isnan(plain.real)))
                  << line;
            } else {
              ASSERT_EQ(TakeInt(&taken, delimiters, &fieldEnd), plain.integer) << line;
              ASSERT_FALSE(plain.refused) << line;
              ASSERT_EQ(fieldEnd, *position == '\0' ? position : plain.behind) << line;
            }
          } catch (const Fault&) {
            ASSERT_TRUE(plain.refused) << line;
            break;
          }
          ASSERT_EQ(taken, *position == '\0' ? nullptr : plain.next) << line;
          if (taken == position) break;  // a '-' that is a delimiter stands where it was
          position = taken;
          ++fields;
        }
      }
    }
  }
  EXPECT_GT(fields, 400000u);
}

// A line's fields taken in one call are those of TakeInt one after the other, up to the
// count asked for or the last number.
TEST(TakeInts, AreTakeIntFieldByField) {
  const std::string alphabet = "0123456789012345678901234567890123456789-- \t\t\t,@x";
  testing::Numbers next(5);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    size_t length = next() % 80;
    for (size_t k = 0; k < length; ++k) line += alphabet[next() % alphabet.size()];
    for (const char* delimiters : {kBlankTab, " \t,"}) {
      size_t count = next() % 23;
      std::vector<int32_t> one(count, 77);
      const char* position = line.c_str();
      size_t expected = 0;
      bool refused = false;
      try {
        while (expected < count && position != nullptr) {
          one[expected++] = TakeInt(&position, delimiters);
        }
      } catch (const Fault&) {
        refused = true;
      }
      std::vector<int32_t> all(count, 77);
      const char* at = line.c_str();
      try {
        ASSERT_EQ(TakeInts(&at, delimiters, all.data(), count), expected) << line;
        ASSERT_FALSE(refused) << line;
      } catch (const Fault&) {
        ASSERT_TRUE(refused) << line;
        continue;
      }
      ASSERT_EQ(all, one) << line;
      ASSERT_EQ(at, position) << line;
    }
  }
}

// The number-line scan reads its lines without zeroing the buffer and cuts them by their
// length; it finds the number lines, texts and file positions that ReadLine and FindNumber
// find, over lines with carriage returns, comments, zero bytes and lines beyond 511 bytes.
TEST(NumberLineScan, FindsTheLinesAndTextsOfReadLineAndFindNumber) {
  const std::string alphabet = std::string("0123456789abc@#\r\r  -.\t") + '\0';
  testing::Numbers next(3);
  for (int i = 0; i < 400; ++i) {
    std::string bytes;
    // Some files span several refills of a real file's buffer (4, 8, 16 KiB, ...).
    size_t lines = i % 10 == 9 ? 2000 + next() % 2000 : 1 + next() % 60;
    for (size_t n = 0; n < lines; ++n) {
      size_t length = next() % 7 == 0 ? 400 + next() % 300 : next() % 50;
      for (size_t k = 0; k < length; ++k) bytes += alphabet[next() % alphabet.size()];
      if (next() % 9 != 0) bytes += '\n';
    }
    // Every other file is a real one, whose buffer ends and is refilled inside lines.
    testing::TempDir dir;
    std::unique_ptr<InputFile> scanned = InputFile::FromBytes(bytes, "a.ply");
    if (i % 2 == 1) {
      testing::WriteFile(dir.Join("a.ply"), bytes);
      scanned = InputFile::Open(dir.Join("a.ply"));
      ASSERT_TRUE(scanned);
    }
    auto plain = InputFile::FromBytes(bytes, "a.ply");
    char line[kLineCapacity];
    char reference[kLineCapacity];
    for (;;) {
      const char* number = nullptr;
      bool ended = false;
      try {
        number = ReadNumberLine(*scanned, line);
      } catch (const Fault&) {
        ended = true;
      }
      const char* expected = nullptr;
      for (;;) {
        uint32_t count = ReadLine(*plain, reference, kLineCapacity);
        if (count == 0 && plain->AtEnd()) break;
        expected = FindNumber(reference, static_cast<uint32_t>(std::strlen(reference)));
        if (expected != nullptr) break;
      }
      ASSERT_EQ(ended, expected == nullptr) << i;
      if (ended) break;
      ASSERT_EQ(number - line, expected - reference) << i;
      ASSERT_EQ(std::string(line), std::string(reference)) << i;
      ASSERT_EQ(scanned->Position(), plain->Position()) << i;
    }
  }
}

// glibc's strtod rounds correctly and, with the C locale of a test, reads the same notation.
TEST(ParseReal, RoundsEveryShortDecimalAsStrtodDoes) {
  testing::Numbers next(12345);
  for (int i = 0; i < 200000; ++i) {
    // 1 to 17 digits around a point anywhere, with or without an exponent near the limits of
    // the exact powers of ten (10^22).
    int digits = 1 + static_cast<int>(next() % 17);
    std::string text = next() % 2 ? "-" : "";
    int point = static_cast<int>(next() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + next() % 10);
    }
    if (next() % 2) text += "e" + std::to_string(static_cast<int>(next() % 60) - 30);
    double expected = std::strtod(text.c_str(), nullptr);
    double got = ParseReal(text.c_str());
    ASSERT_EQ(std::signbit(got), std::signbit(expected)) << text;
    ASSERT_EQ(got, expected) << text;
    if (text.size() < kTokenCapacity) {  // a field of 20 characters or more is refused
      const char* position = text.c_str();
      ASSERT_EQ(TakeReal(&position, kBlankTab), expected) << text;
    }
  }
}

// The line reader takes lines from the file's buffer in blocks; lines that straddle every
// refill of a real file (4, 8, 16, 32 and then 64 KiB) read as from a file in memory.
TEST(ReadLine, LinesAcrossEveryBufferRefillOfARealFile) {
  std::string bytes;
  std::vector<std::string> raw;  // each line's bytes, line feed excluded
  uint64_t state = 7;
  while (bytes.size() < 400000) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    size_t length = (state >> 33) % 97;
    if ((state >> 20) % 61 == 0) length = 500 + (state >> 40) % 40;  // some over 511 bytes
    std::string line;
    for (size_t i = 0; i < length; ++i)
      line += static_cast<char>('a' + (i * 7 + bytes.size()) % 26);
    if (length > 4 && (state >> 50) % 5 == 0) line[length / 2] = '#';
    if (length > 2 && (state >> 45) % 3 == 0) line[length - 1] = '\r';
    raw.push_back(line);
    bytes += line + "\n";
  }
  testing::TempDir dir;
  testing::WriteFile(dir.Join("lines.txt"), bytes);
  auto file = InputFile::Open(dir.Join("lines.txt"));
  ASSERT_TRUE(file);

  char buffer[kLineCapacity];
  for (const std::string& line : raw) {
    // A line of more than 511 bytes comes in two calls, the second without its first 511.
    std::vector<std::string> pieces = {line.substr(0, 511)};
    if (line.size() >= 511) pieces.push_back(line.substr(511));
    for (const std::string& piece : pieces) {
      uint32_t count = ReadLine(*file, buffer, kLineCapacity);
      ASSERT_EQ(count, piece.size());
      std::string text = piece.substr(0, piece.find('\r'));
      text = text.substr(0, text.find('#'));
      ASSERT_EQ(std::string(buffer), text);
      // Behind the bytes of the line the buffer is all zero.
      ASSERT_EQ(std::string(buffer + piece.size(), kLineCapacity - piece.size()),
                std::string(kLineCapacity - piece.size(), '\0'));
    }
  }
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 0u);
  EXPECT_TRUE(file->AtEnd());
}

TEST(ReadLine, ABareLineFeedAtTheEndOfARealFileIsALineNotTheEnd) {
  testing::TempDir dir;
  testing::WriteFile(dir.Join("end.txt"), "ab\n\n");
  auto file = InputFile::Open(dir.Join("end.txt"));
  ASSERT_TRUE(file);
  char buffer[kLineCapacity];
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 2u);
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 0u);
  EXPECT_FALSE(file->AtEnd());
  EXPECT_EQ(ReadLine(*file, buffer, kLineCapacity), 0u);
  EXPECT_TRUE(file->AtEnd());
}

}  // namespace
}  // namespace tamrosk2
