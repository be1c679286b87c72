// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of RSD text: the four files of a small set in both spellings, comments that
// stay on their line, text handed on in blocks, normals that the linker's x 4096 reads back
// exactly, and the numbers of sets written under one name.
#include "format/rsd_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrosk2 {
namespace {

// Three vertices, two normals, a triangle, a quadrilateral and a line; a textured MAT line;
// a named group of two polygons, an empty one and one of one polygon; two TEX lines.
RsdSet SmallSet() {
  RsdSet set;
  set.stem = "ship_07";
  set.vertices = {{0, 0, 0}, {-100, 32767, -32768}, {5, 6, 7}};
  set.normals = {{0, 0, -4096}, {2048, -1, 32767}};
  set.polygons = {{0, {0, 1, 2, 0}, {0, 0, 0, 0}},
                  {1, {0, 1, 2, 1}, {0, 1, 0, 1}},
                  {2, {2, 0, 2, 2}, {0, 0, 0, 0}}};
  set.materials = {{0, 0, 'F', 'C', {200, 40, 40}},
                   {1, 3, 'G', 'T', {1, 0, 0, 16, 0, 0, 16, 16, 16}},
                   {2, 0, 'F', 'G', {255, 0, 0, 0, 0, 255}}};
  set.groups = {2, 0, 1};
  set.groupNames = {"hull"};
  set.textures = {1, 0};
  return set;
}

RsdTextStyle FullStyle() {
  RsdTextStyle style;
  style.identificationLines = true;
  style.rsdComment = "written from ship.gltf";
  style.plyCountsComment = "counts";
  style.plyPolygonsComment = "polygons";
  style.matComment = "materials";
  style.grpComment = "groups";
  return style;
}

const std::vector<std::string> kTims = {"a.tim", "b.tim"};

TEST(RsdText, TheFilesOfASmallSetWithIdentificationLinesAndComments) {
  RsdSet set = SmallSet();
  set.style = FullStyle();
  EXPECT_EQ(RsdFileText(RsdFile::kRsd, set, kTims),
            "@RSD940102\n# written from ship.gltf\n"
            "PLY=ship_07.ply\nMAT=ship_07.mat\nGRP=ship_07.grp\nNTEX=2\n"
            "TEX[0]=b.tim\nTEX[1]=a.tim\n");
  EXPECT_EQ(RsdFileText(RsdFile::kPly, set),
            "@PLY940102\n# counts\n3 2 3\n"
            "# vertices\n0 0 0\n-100 32767 -32768\n5 6 7\n"
            "# normals\n0 0 -1\n0.5 -0.000244140625 7.999755859375\n"
            "# polygons\n0 0 1 2 0 0 0 0 0\n1 0 1 2 1 0 1 0 1\n2 2 0 2 2 0 0 0 0\n");
  EXPECT_EQ(RsdFileText(RsdFile::kMat, set),
            "@MAT940102\n# materials\n3\n"
            "0 0 F C 200 40 40\n1 3 G T 1 0 0 16 0 0 16 16 16\n2 0 F G 255 0 0 0 0 255\n");
  // A group of one polygon is the single index; groups without a name are labelled groupN.
  EXPECT_EQ(RsdFileText(RsdFile::kGrp, set),
            "@GRP940102\n# groups\n3\nhull 1 2\n0-1\ngroup1 0 0\ngroup2 1 1\n2\n");
}

TEST(RsdText, WithoutCommentsAndWithRangesOfOnePolygon) {
  RsdSet set = SmallSet();
  set.style.rangeForOnePolygon = true;
  // Without the TIM names the TEX lines name no file.
  EXPECT_EQ(RsdFileText(RsdFile::kRsd, set),
            "PLY=ship_07.ply\nMAT=ship_07.mat\nGRP=ship_07.grp\nNTEX=2\nTEX[0]=\nTEX[1]=\n");
  EXPECT_EQ(RsdFileText(RsdFile::kPly, set).substr(0, 16), "3 2 3\n# vertices");
  EXPECT_EQ(RsdFileText(RsdFile::kGrp, set), "3\nhull 1 2\n0-1\ngroup1 0 0\ngroup2 1 1\n2-2\n");
  EXPECT_EQ(RsdFileText(RsdFile::kMat, RsdSet{}), "0\n");
}

TEST(RsdText, CommentsStayOnTheirLine) {
  RsdSet set;
  set.stem = "m";
  set.style.rsdComment = std::string("a\nPLY=evil\r\tb\x7f", 14);
  EXPECT_EQ(RsdFileText(RsdFile::kRsd, set),
            "# a_PLY=evil__b\x7f\nPLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=0\n");
}

TEST(RsdText, LargeFilesComeInBlocksOfAbout64KiB) {
  RsdSet set;
  set.vertices.assign(20000, {-12345, -12345, -12345});  // 21 bytes a line
  std::vector<size_t> pieces;
  std::string text;
  WriteRsdFile(RsdFile::kPly, set, {}, [&](std::string_view piece) {
    pieces.push_back(piece.size());
    text += piece;
  });
  EXPECT_EQ(text, RsdFileText(RsdFile::kPly, set));
  EXPECT_EQ(text.size(), 420000 + std::string("20000 0 0\n# vertices\n# normals\n").size());
  ASSERT_EQ(pieces.size(), 7u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i], 64u * 1024 + 512) << i;
    if (i + 1 < pieces.size()) {
      EXPECT_GE(pieces[i], 64u * 1024) << i;
    }
  }
  // A sink's throw goes through to the caller.
  EXPECT_THROW(WriteRsdFile(RsdFile::kPly, set, {},
                            [](std::string_view) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
}

TEST(RsdText, EveryNormalComponentReadsBackExactlyInTheLinkersNumberGrammar) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {4096, "1"},
               {-4096, "-1"},
               {2048, "0.5"},
               {1, "0.000244140625"},
               {-1, "-0.000244140625"},
               {-4095, "-0.999755859375"},
               {32767, "7.999755859375"},
               {-32768, "-8"},
               {-1024, "-0.25"}};
  for (const Case& c : cases) EXPECT_EQ(FixedPointText(c.value), c.text) << c.value;
  for (int n = -32768; n <= 32767; ++n) {
    std::string text = FixedPointText(n);
    ASSERT_LT(text.size(), 20u) << n;
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[text[0] == '-' ? 1 : 0]))) << text;
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // The linker multiplies by 4096 and truncates toward zero.
    ASSERT_EQ(static_cast<int>(std::trunc(std::strtod(text.c_str(), nullptr) * 4096.0)), n) << text;
  }
}

TEST(RsdText, SetsUnderOneNameAreNumberedWithAtLeastTwoDigits) {
  struct Case {
    size_t index, count;
    const char* suffix;
  } cases[] = {{0, 1, ""},       {0, 2, "_00"},      {1, 2, "_01"},     {0, 10, "_00"},
               {9, 10, "_09"},   {0, 100, "_00"},    {42, 100, "_42"},  {99, 100, "_99"},
               {0, 101, "_000"}, {100, 101, "_100"}, {7, 1001, "_0007"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetSuffix(c.index, c.count), c.suffix) << c.index << " of " << c.count;
  }
  // A name beside the sets' (a texture) keeps two digits even when it is the only one.
  EXPECT_EQ(NumberSuffix(0, 1), "00");
  EXPECT_EQ(NumberSuffix(5, 0), "05");
  RsdSet set;
  set.stem = "ship" + SetSuffix(3, 12);
  EXPECT_EQ(RsdFileName(set, RsdFile::kRsd), "ship_03.rsd");
  EXPECT_EQ(RsdFileName(set, RsdFile::kGrp), "ship_03.grp");
}

}  // namespace
}  // namespace tamrosk2
