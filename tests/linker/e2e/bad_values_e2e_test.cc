// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile lines and numbers in the text files, one case a row: long lines, numbers of 19 and
// 20 characters, values beyond 32 bits, negative and huge counts, indices and numbers outside
// their lists. Each run ends in bounded time, either with the TMD file written out here or
// with its one message and status 1.
#include <functional>

#include "linker/e2e/bad_input.h"

namespace tamrosk2::testing {
namespace {

// A model of one vertex (7, 8, 9) and nothing else, without textures.
void OneVertex(Model& m) {
  m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=0\n";
  m.ply = "1 0 0\n7 8 9\n";
  m.mat = "0\n";
  m.grp = "0\n";
}
// Its TMD file: one object, no packets, the vertex at table offset 28.
const std::string kOneVertexTmd =
    Words({0x41, 0, 1}) + Words({28, 1, 36, 0, 28, 0, 0}) + Vector(7, 8, 9);

struct Case {
  const char* name;
  std::function<void(Model&)> edit;
  std::string message = {};  // readable; empty: the run completes
  std::string tmd = {};      // the TMD file of a complete run
  std::vector<std::string> args = {"m"};
  std::optional<std::string> groupScratch = {};  // what "~grp.tmp" holds after the fault
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Model model;
    c.edit(model);
    model.WriteTo(dir.path());
    RunResult result = RunLimited(dir.path(), c.args, {});
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << Tail(result.output);
      EXPECT_EQ(ReadFile(dir.Join("a.tmd")), c.tmd);
    } else {
      EXPECT_TRUE(EndsWithMessage(result, c.message));
      EXPECT_FALSE(FileExists(dir.Join("a.tmd")));
    }
    if (c.groupScratch) {
      EXPECT_EQ(ReadFile(dir.Join("~grp.tmp")), *c.groupScratch);
    }
  }
}

const std::string kTooManyDigits = "数値の桁数が多すぎます.\n";
const std::string kPlyEnded = "m.ply:ﾌｧｲﾙが途中で終わっています.\n";

TEST(BadValues, LongLinesAreSplitAt511Bytes) {
  RunCases({
      {"a comment of 600 bytes goes on as a line of its own after 511",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 0\n#" + std::string(510, 'x') + std::string(84, 'y') + "7 8 9\n";
       },
       "", kOneVertexTmd},
      {"the 89 blanks after the first 511 bytes of a vertex line hold no number",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 0\n7 8 9" + std::string(595, ' ') + "\n";
       },
       "", kOneVertexTmd},
      {"a name in a line of 600 bytes keeps its first 507 characters",
       [](Model& m) { m.rsd = "PLY=" + std::string(596, 'p') + "\nMAT=m.mat\n"; },
       std::string(507, 'p') + ":指定のPLYﾌｧｲﾙを開けません.\n"},
  });
}

TEST(BadValues, NumbersOf19CharactersAreReadAndOf20Refused) {
  const std::string twentyZeros(20, '0');
  RunCases({
      {"19 characters",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 0\n0000000000000000007 8 9\n";
       },
       "", kOneVertexTmd},
      {"20 characters in a vertex line",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 0\n00000000000000000007 8 9\n";
       },
       kTooManyDigits},
      {"20 characters in the PLY counts line",
       [](Model& m) {
         OneVertex(m);
         m.ply = "00000000000000000001 0 0\n7 8 9\n";
       },
       kTooManyDigits},
      {"20 characters as a polygon number",
       [](Model& m) { m.mat = "2\n00000000000000000000 0 F C\n"; }, kTooManyDigits},
      {"20 characters as a texture coordinate",
       [](Model& m) { m.mat = "2\n0 0 F C 255 0 0\n1 1 F T 0 00000000000000000000\n"; },
       kTooManyDigits},
      {"20 characters as a group's line count",
       [](Model& m) { m.grp = "1\ng 00000000000000000001 2\n0-1\n"; },
       kTooManyDigits,
       "",
       {"-g", "m"}},
      {"20 characters as a group index",
       [](Model& m) { m.grp = "1\ng 1 2\n0, 00000000000000000001\n"; },
       kTooManyDigits,
       "",
       {"-g", "m"}},
      // The material count, the group count and the texture count are converted without a
      // token: any number of digits.
      {"the material count",
       [=](Model& m) {
         OneVertex(m);
         m.mat = twentyZeros + "\n";
       },
       "", kOneVertexTmd},
      {"the texture count",
       [=](Model& m) {
         OneVertex(m);
         m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=" + twentyZeros + "\n";
       },
       "", kOneVertexTmd},
      {"the group count",
       [=](Model& m) {
         OneVertex(m);
         m.grp = twentyZeros + "\n";
       },
       "",
       Words({0x41, 0, 0}) + Vector(7, 8, 9),
       {"-g", "m"}},
  });
}

TEST(BadValues, ValuesBeyond32BitsWrap) {
  RunCases({
      {"a vertex count of 2^32 + 1 is 1",
       [](Model& m) {
         OneVertex(m);
         m.ply = "4294967297 0 0\n7 8 9\n";
       },
       "", kOneVertexTmd},
      {"a material count of 2^32 is 0",
       [](Model& m) {
         OneVertex(m);
         m.mat = "4294967296\n";
       },
       "", kOneVertexTmd},
      {"a polygon number of 2^32 is 0",
       [](Model& m) {
         m.mat = "2\n4294967296 0 F C 255 0 0\n1 1 F T 0 0 0 15 0 0 15 15 15 10 20 30\n";
       },
       "", ModelTmd()},
      // 2^32 keeps its low 16 bits, 0; 10^30 has no 64-bit integer; -65536.5 rounds to -65536.
      {"vertex values beyond 16 and 64 bits",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 0\n4294967296 1e30 -65536.5\n";
       },
       "", Words({0x41, 0, 1}) + Words({28, 1, 36, 0, 28, 0, 0}) + Vector(0, 0, 0)},
      {"a texture count of 2^31",
       [](Model& m) { m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=2147483648\n"; },
       "ﾃｸｽﾁｬ個数が不正です.\n"},
      {"a texture count of 20 nines",
       [](Model& m) { m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=99999999999999999999\n"; },
       "ﾃｸｽﾁｬ個数が不正です.\n"},
      {"a group index of 2^31 is negative",
       [](Model& m) { m.grp = "1\ng 1 1\n2147483648\n"; },
       "GRP Group No.0 : ﾎﾟﾘｺﾞﾝ番号 -2147483648 が不正です.\n",
       "",
       {"-g", "m"},
       Words({1})},
  });
}

TEST(BadValues, NegativeAndHugeCountsEndInBoundedTime) {
  const std::string kNegativeGroupCount = "GRPﾌｧｲﾙの個数指定が負の値です.\n";
  RunCases({
      {"negative counts give empty sections",
       [](Model& m) {
         OneVertex(m);
         m.ply = "-1 -1 -1\n";
         m.mat = "-1\n";
       },
       "", Words({0x41, 0, 1}) + Words({28, 0xFFFFFFFF, 28, 0xFFFFFFFF, 28, 0xFFFFFFFF, 0})},
      {"two billion vertices", [](Model& m) { m.ply = "2000000000 0 0\n7 8 9\n"; }, kPlyEnded},
      {"two billion normals", [](Model& m) { m.ply = "0 2000000000 0\n7 8 9\n"; }, kPlyEnded},
      {"two billion polygons",
       [](Model& m) {
         OneVertex(m);
         m.ply = "1 0 2000000000\n7 8 9\n0 0 0 0\n";
       },
       kPlyEnded},
      {"two billion material lines", [](Model& m) { m.mat = "2000000000\n0 0 F C\n"; },
       "m.mat:ﾌｧｲﾙが途中で終わっています.\n"},
      {"two billion textures, one TEX line",
       [](Model& m) { m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=2000000000\nTEX[0]=m.tim\n"; },
       "RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n"},
      {"two billion groups",
       [](Model& m) { m.grp = "2000000000\ng 1 1\n0\n"; },
       "m.grp:ﾌｧｲﾙが途中で終わっています.\n",
       "",
       {"-g", "m"},
       Words({1, 0})},
      {"a negative group count",
       [](Model& m) { m.grp = "-1\n"; },
       kNegativeGroupCount,
       "",
       {"-g", "m"},
       ""},
      // The first group is written whole; nothing of the second one.
      {"a negative line count",
       [](Model& m) { m.grp = "2\na 1 1\n0\nb -1 0\n"; },
       kNegativeGroupCount,
       "",
       {"-g", "m"},
       Words({1, 0})},
      {"a negative polygon count",
       [](Model& m) { m.grp = "2\na 1 1\n0\nb 1 -1\n1\n"; },
       kNegativeGroupCount,
       "",
       {"-g", "m"},
       Words({1, 0})},
      // Every index is checked against the count before it is written, so the range stops at
      // its third index: past the packets of the RSD file, or past the group's count.
      {"a range of two billion, a count of two billion",
       [](Model& m) { m.grp = "1\ng 1 2000000000\n0-2000000000\n"; },
       "GRP Group No.0 : ﾎﾟﾘｺﾞﾝ番号 2 が不正です.\n",
       "",
       {"-g", "m"},
       Words({2000000000, 0, 1})},
      {"a range of two billion, a count of two",
       [](Model& m) { m.grp = "1\ng 1 2\n0-2000000000\n"; },
       "GRP Group No.0 : ポリゴン数とポリゴン記述行の内容が不一致です.\n",
       "",
       {"-g", "m"},
       Words({2, 0, 1})},
      {"two billion description lines",
       [](Model& m) { m.grp = "1\ng 2000000000 2\n0-1\n"; },
       "m.grp:ﾌｧｲﾙが途中で終わっています.\n",
       "",
       {"-g", "m"},
       Words({2, 0, 1})},
  });
}

TEST(BadValues, IndicesOutsideTheirListsAreRefused) {
  const std::string kTexturedLine = "1 1 F T 0 0 0 15 0 0 15 15 15 10 20 30\n";
  RunCases({
      {"a polygon number at the polygon count",
       [=](Model& m) { m.mat = "2\n2 0 F C 255 0 0\n" + kTexturedLine; },
       "MAT no.0,PLY no.2 : ﾎﾟﾘｺﾞﾝ番号が不正です.\n"},
      {"a negative polygon number", [=](Model& m) { m.mat = "2\n0 0 F C 255 0 0\n-1 1 F T 0\n"; },
       "MAT no.1,PLY no.-1 : ﾎﾟﾘｺﾞﾝ番号が不正です.\n"},
      {"a texture number at the texture count",
       [](Model& m) { m.mat = "2\n0 0 F C 255 0 0\n1 1 F T 1 0 0\n"; },
       "MAT no.1 : ﾃｸｽﾁｬ番号が不正です.\n"},
      {"a negative texture number",
       [](Model& m) { m.mat = "2\n0 0 F C 255 0 0\n1 1 F T -1 0 0\n"; },
       "MAT no.1 : ﾃｸｽﾁｬ番号が不正です.\n"},
      {"a texture without a texture table",
       [](Model& m) { m.rsd = "PLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=0\n"; },
       "MAT no.1 : ﾃｸｽﾁｬ番号が不正です.\n"},
      {"a sprite's texture number",
       [](Model& m) {
         m.ply = "4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n3 0 16 16 0 0 0 0 0\n";
         m.ply += "1 0 1 3 2 0 0 0 0\n";
         m.mat = "2\n0 0 F C 3 0 0\n1 1 F T 0\n";
       },
       "MAT no.0 : ﾃｸｽﾁｬ番号が不正です.\n"},
      // The flags are looked at first: bit 2 has no layout.
      {"unsupported flags before the texture number",
       [](Model& m) { m.mat = "2\n0 0 F C 255 0 0\n1 5 F T 9\n"; },
       "MAT no.1,PLY no.1 : ｻﾎﾟｰﾄ外のﾌﾟﾘﾐﾃｨﾌﾞ情報があります.\n"},
      // A line of material T carries two colours and no texture: texture number 9 is no
      // index. Mode 0x50: colour 9 9 9 and the mode, colour 128 128 128, vertices 0 and 1.
      {"a line of a textured material",
       [=](Model& m) {
         m.ply = "4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n2 0 1 0 0 0 0 0 0\n";
         m.ply += "1 0 1 3 2 0 0 0 0\n";
         m.mat = "2\n0 0 F T 9 9 9\n" + kTexturedLine;
       },
       "", ModelTmd(0, 0, Bytes({4, 3, 0, 0x50, 9, 9, 9, 0x50, 0x80, 0x80, 0x80, 0, 0, 0, 1, 0}))},
      {"a negative vertex index",
       [](Model& m) {
         m.ply = "4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n0 -1 1 2 0 0 0 0 0\n";
       },
       "PLY Polygon no.0,vertex index.0 : 頂点ｲﾝﾃﾞｯｸｽ値が不正です.\n"},
      {"a negative normal index",
       [](Model& m) {
         m.ply = "4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n0 0 1 2 0 0 -1 0 0\n";
       },
       "PLY Polygon no.0,normal index.1 : 法線ｲﾝﾃﾞｯｸｽ値が不正です.\n"},
      // Width and height are no indices. Mode 0x64 (free size): vertex 0 and the page id,
      // U 1 V 2 and the CLUT id, width and height -16.
      {"a sprite of negative size",
       [=](Model& m) {
         m.ply = "4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n3 0 -16 -16 0 0 0 0 0\n";
         m.ply += "1 0 1 3 2 0 0 0 0\n";
         m.mat = "2\n0 0 F C 0 1 2\n" + kTexturedLine;
       },
       "", ModelTmd(0, 0, Bytes({5, 3, 1, 0x64, 0, 0, 0, 0, 1, 2, 0, 0, 0xF0, 0xFF, 0xF0, 0xFF}))},
      // Without normals no normal index is checked: normal index -5 keeps its low 16 bits.
      {"negative normal indices without normals",
       [](Model& m) {
         m.ply = "4 0 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1 2 0 -5 -5 -5 -5\n";
         m.ply += "1 0 1 3 2 0 0 0 0\n";
       },
       "",
       Words({0x41, 0, 1}) + Words({76, 4, 108, 0, 28, 2, 0}) +
           Bytes({4, 3, 0, 0x20, 0xFF, 0, 0, 0x20, 0xFB, 0xFF, 0, 0, 1, 0, 2, 0}) + ModelPacket1() +
           kModelVertices},
      {"a group index at the packet count",
       [](Model& m) { m.grp = "2\na 1 1\n0\nb 1 2\n1,2\n"; },
       "GRP Group No.1 : ﾎﾟﾘｺﾞﾝ番号 2 が不正です.\n",
       "",
       {"-g", "m"},
       Words({1, 0, 2, 1})},
      {"a MAT line of a single number", [](Model& m) { m.mat = "2\n0\n"; },
       "MATﾌｧｲﾙのｼｪｰﾃﾞｨﾝｸﾞ指定が不正です.\n"},
  });
}

}  // namespace
}  // namespace tamrosk2::testing
