// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/polygon_material.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

constexpr int32_t kFill = static_cast<int32_t>(0x80808080u);

std::string FaultOf(auto&& action) {
  try {
    action();
  } catch (const Fault& fault) {
    return fault.bytes();
  }
  return "(no fault)";
}

TEST(ReadPolygonLine, TakesNineFieldsInRecordOrder) {
  struct Case {
    const char* name;
    std::string text;
    PolygonRecord expected;
  } cases[] = {
      {"missing fields are 0", "0 1 2 3\n", {0, {1, 2, 3, 0}, {0, 0, 0, 0}}},
      {"comment cuts the line", "1 4 5 6 7 # 0 0 0 0\n", {1, {4, 5, 6, 7}, {0, 0, 0, 0}}},
      {"numbers behind the ninth are not read",
       "1 2 3 4 5 6 7 8 9 10 11\n",
       {1, {2, 3, 4, 5}, {6, 7, 8, 9}}},
      {"empty and comment lines and leading text are passed over",
       "\n# polygons\n  poly: 3 1 2 3 4 5 6 7 8\n",
       {3, {1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"tabs separate", "2\t9\t8\t7\t6\t5\t4\t3\t2", {2, {9, 8, 7, 6}, {5, 4, 3, 2}}},
      {"negative numbers", "-1 -2 3 -4 5 -6 7 -8 9\n", {-1, {-2, 3, -4, 5}, {-6, 7, -8, 9}}},
      {"a token counts by its leading integer and hides the number glued to it",
       "2 3,4 5x 6\n",
       {2, {3, 5, 6, 0}, {0, 0, 0, 0}}},
      {"an at sign ends the numbers", "0 1 2 @ 3 4\n", {0, {1, 2, 0, 0}, {0, 0, 0, 0}}},
      {"carriage return line end", "0 1 2 3 0 4 5 6 0\r\n", {0, {1, 2, 3, 0}, {4, 5, 6, 0}}},
      {"values beyond 32 bits wrap", "4294967297 0 0 0 0 0 0 0 0\n", {1, {}, {}}},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.ply");
    PolygonRecord record = ReadPolygonLine(*file);
    EXPECT_EQ(record.flag, c.expected.flag) << c.name;
    EXPECT_EQ(record.vertexIndex, c.expected.vertexIndex) << c.name;
    EXPECT_EQ(record.normalIndex, c.expected.normalIndex) << c.name;
  }
}

TEST(ReadPolygonLine, ContinuesWhereThePreviousReaderStopped) {
  auto file = InputFile::FromBytes("0 1 2 3 0 0 0 0 0\n\n1 4 5 6 7 1 1 1 1\nrest\n", "m.ply");
  EXPECT_EQ(ReadPolygonLine(*file).vertexIndex, (std::array<int32_t, 4>{1, 2, 3, 0}));
  PolygonRecord second = ReadPolygonLine(*file);
  EXPECT_EQ(second.flag, 1);
  EXPECT_EQ(second.vertexIndex, (std::array<int32_t, 4>{4, 5, 6, 7}));
  char line[kLineCapacity];
  ReadLine(*file, line, kLineCapacity);
  EXPECT_STREQ(line, "rest");
}

TEST(ReadPolygonLine, FileThatEndsFirstNamesTheFile) {
  auto file = InputFile::FromBytes("# no polygon here\n\n@header 1\n", "cube.ply");
  EXPECT_EQ(FaultOf([&] { ReadPolygonLine(*file); }), FormatMessage(Msg::kFileEnded, {"cube.ply"}));
}

TEST(ReadPolygonLine, TokenOfTwentyCharactersIsRefused) {
  auto file = InputFile::FromBytes("0 12345678901234567890 1 2\n", "cube.ply");
  EXPECT_EQ(FaultOf([&] { ReadPolygonLine(*file); }), FormatMessage(Msg::kTokenTooLong));
}

struct MaterialCase {
  const char* name;
  std::string text;
  int32_t polygonNumber;
  int32_t flags;
  uint8_t shading;
  char materialType;
  std::vector<int32_t> values;  // the leading values; the rest must keep the fill
};

TEST(ReadMaterialLine, ReadsNumbersLettersAndValues) {
  std::vector<int32_t> twentyOne;
  std::string twentyFive = "3 0 F C";
  for (int32_t i = 1; i <= 25; ++i) {
    if (i <= 21) twentyOne.push_back(i);
    twentyFive += " " + std::to_string(i);
  }
  MaterialCase cases[] = {
      {"flat untextured", "5 0 F C 255 0 0\n", 5, 0, 0, 'C', {255, 0, 0}},
      {"Gouraud textured", "7 1 G T 2 0 0 63 0 0 63\n", 7, 1, 1, 'T', {2, 0, 0, 63, 0, 0, 63}},
      {"letters written together", "5 0 GT 1 2 3\n", 5, 0, 1, 'T', {1, 2, 3}},
      {"letters and a value written together", "5 0 FC255 7\n", 5, 0, 0, 'C', {255, 7}},
      {"tabs and several blanks", "5\t2 \t G \t\tD\t1  2\n", 5, 2, 1, 'D', {1, 2}},
      {"no values", "9 0 F H\n", 9, 0, 0, 'H', {}},
      {"material letter G", "1 0 F G 1\n", 1, 0, 0, 'G', {1}},
      {"only the first 21 values are stored", twentyFive, 3, 0, 0, 'C', twentyOne},
      {"text behind the material letter is not looked at", "5 0 F Cxyz 1\n", 5, 0, 0, 'C', {1}},
      {"tokens count by their leading integer", "5 0 F C 12abc 3,4 7\n", 5, 0, 0, 'C', {12, 3, 7}},
      {"comment cuts the values", "5 0 F C 1 2 # 3 4\n", 5, 0, 0, 'C', {1, 2}},
      {"an at sign ends the values", "5 0 F C 1 @ 2\n", 5, 0, 0, 'C', {1}},
      {"negative numbers", "-3 -1 G D -7 8\n", -3, -1, 1, 'D', {-7, 8}},
      {"blank, comment and text lines in front are passed over",
       "\n# materials\nmat: 4 0 F C 1\n",
       4,
       0,
       0,
       'C',
       {1}},
      {"a glued letter counts as text", "5 0 F D2 3\n", 5, 0, 0, 'D', {2, 3}},
  };
  for (const MaterialCase& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.mat");
    MaterialRecord record = ReadMaterialLine(*file);
    EXPECT_EQ(record.polygonNumber, c.polygonNumber) << c.name;
    EXPECT_EQ(record.flags, c.flags) << c.name;
    EXPECT_EQ(record.shading, c.shading) << c.name;
    EXPECT_EQ(record.materialType, c.materialType) << c.name;
    for (size_t i = 0; i < kMaterialValueCount; ++i) {
      int32_t expected = i < c.values.size() ? c.values[i] : kFill;
      EXPECT_EQ(record.values[i], expected) << c.name << " value " << i;
    }
  }
}

TEST(ReadMaterialLine, RefusesBadLetters) {
  struct Case {
    const char* name;
    std::string text;
    Msg message;
  } cases[] = {
      {"lower-case shading letter", "5 0 f C 1 2 3\n", Msg::kMatShadingInvalid},
      {"unknown material letter", "5 0 F X 1 2 3\n", Msg::kMatMaterialInvalid},
      {"lower-case material letter", "5 0 F c 1 2 3\n", Msg::kMatMaterialInvalid},
      {"line ends behind the shading letter", "5 0 F\n", Msg::kMatMaterialInvalid},
      {"line ends behind the flags", "5 0\n", Msg::kMatShadingInvalid},
      {"blanks behind the flags", "5 0   \t\n", Msg::kMatShadingInvalid},
      {"a single number", "5\n", Msg::kMatShadingInvalid},
      {"a single number and a comment", "5 # F C\n", Msg::kMatShadingInvalid},
      // The letter belongs to the flags token; the character behind the token is C.
      {"shading letter glued to the flags", "5 0F C 1 2 3\n", Msg::kMatShadingInvalid},
      // The number search passes the letters, so 1 is taken for the flags.
      {"letters in place of the flags", "5 F C 1 2 3\n", Msg::kMatShadingInvalid},
      {"a digit in place of the material letter", "5 0 G1 C 2\n", Msg::kMatMaterialInvalid},
      {"a sign in place of the material letter", "5 0 F -1\n", Msg::kMatMaterialInvalid},
      {"shading letter behind other text", "5 0 xF C 1\n", Msg::kMatShadingInvalid},
  };
  for (const Case& c : cases) {
    auto file = InputFile::FromBytes(c.text, "model.mat");
    EXPECT_EQ(FaultOf([&] { ReadMaterialLine(*file); }), FormatMessage(c.message)) << c.name;
  }
}

TEST(ReadMaterialLine, MessagesAreTheShiftJisTexts) {
  auto shading = InputFile::FromBytes("5 0\n", "m.mat");
  EXPECT_EQ(FaultOf([&] { ReadMaterialLine(*shading); }),
            testing::Sjis("MATﾌｧｲﾙのｼｪｰﾃﾞｨﾝｸﾞ指定が不正です.\n"));
  auto material = InputFile::FromBytes("5 0 F\n", "m.mat");
  EXPECT_EQ(FaultOf([&] { ReadMaterialLine(*material); }),
            testing::Sjis("MATﾌｧｲﾙのﾏﾃﾘｱﾙ･ﾀｲﾌﾟ指定が不正です.\n"));
}

TEST(ReadMaterialLine, ReadsLineAfterLineAndEndsWithTheFile) {
  auto file = InputFile::FromBytes("0 0 F C 1\n\n1 1 G G 2 3\n", "car.mat");
  EXPECT_EQ(ReadMaterialLine(*file).values[0], 1);
  MaterialRecord second = ReadMaterialLine(*file);
  EXPECT_EQ(second.polygonNumber, 1);
  EXPECT_EQ(second.values[1], 3);
  EXPECT_EQ(FaultOf([&] { ReadMaterialLine(*file); }), FormatMessage(Msg::kFileEnded, {"car.mat"}));
}

TEST(ReadMaterialLine, TokenOfTwentyCharactersIsRefused) {
  auto file = InputFile::FromBytes("0 0 F C 12345678901234567890\n", "car.mat");
  EXPECT_EQ(FaultOf([&] { ReadMaterialLine(*file); }), FormatMessage(Msg::kTokenTooLong));
}

}  // namespace
}  // namespace tamrosk2
