// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the real program on small models: the TMD file, the side files, the console
// bytes and the files left behind, all compared byte for byte with bytes written out here from
// the file format.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::RunTamrosk2;
using testing::Sjis;
using testing::TempDir;
using testing::U16;
using testing::U32;
using testing::WriteFile;

const std::string kBanner = testing::BannerBytes();

// Two 16-bit halves make one word, low half first. In the packets below the first pair holds a
// normal index and then the first vertex index, and the later pairs hold the other vertices. A
// quadrilateral has an odd one left, so its last pair is filled up with 0.
std::string Pair(uint32_t low, uint32_t high) { return U16(low) + U16(high); }
// Taking ints lets a list hold values such as 0xFF, which a braced list of char could not take
// without a cast. Appending byte by byte keeps the zeros, which a C string would end at.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}
// One 28-byte object table entry: vertex offset and count, normal offset and count, primitive
// offset and count, then 0. Offsets count from the end of the 12-byte header, so with one entry
// the packets have offset 28 but start at byte 40 of the file.
std::string Entry(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) out += U32(w);
  return out;
}
// The masks keep the low 16 bits of a negative number in two's complement: -4096 becomes 0xF000.
// The fourth halfword is padding that brings the entry to 8 bytes.
std::string Vector(int x, int y, int z) {
  return U16(x & 0xFFFF) + U16(y & 0xFFFF) + U16(z & 0xFFFF) + U16(0);
}

// "three": four vertices, two normals and three polygons whose packets are 16, 20 and 24
// bytes long.
struct Model {
  // The text of each file, not its name.
  std::string rsd, ply, mat, grp;
};

// Only the group text differs between cases. A polygon line is its type, four vertex slots and
// four normal slots, so "0 1 3 2 0 1 0 0 0" is a triangle of vertices 1, 3, 2 with normal 1, which
// kPacket2 ends with. The RSD text names its companions without a directory, so they must be found
// beside it.
Model Three(const std::string& grp) {
  return {"@RSD940102\nPLY=three.ply\nMAT=three.mat\nGRP=three.grp\nNTEX=0\n",
          "@PLY940102\n4 2 3\n0 0 0\n100.5 0 -0.5\n0 -100.5 2.4999\n-2.5 65535 32767.5\n"
          "0 0 -1\n0.5 -0.25 1.0\n"
          "0 0 1 2 0 0 0 0 0\n1 0 1 2 3 1 0 0 0\n0 1 3 2 0 1 0 0 0\n",
          "@MAT940102\n3\n0 0 F C 255 0 0\n1 0 F C 0 255 0\n2 2 F G 1 2 3 4 5 6 7 8 9\n", grp};
}

// Flat lit triangle of material C (mode 0x20, 16 bytes), flat lit quadrilateral of material C
// (mode 0x28, 20 bytes), flat lit triangle of material G with flag byte (2 & 3) + 4 (24 bytes).
const std::string kPacket0 = Bytes({4, 3, 0, 0x20, 0xFF, 0, 0, 0x20}) + Pair(0, 0) + Pair(1, 2);
// Normal 1 and vertex 0 share the first pair, then come 1, 2 and 3. The second byte counts the
// words after the header: one colour and three pairs make 4, hence 20 bytes.
const std::string kPacket1 =
    Bytes({5, 4, 0, 0x28, 0, 0xFF, 0, 0x28}) + Pair(1, 0) + Pair(1, 2) + Pair(3, 0);
// Three colour words, of which only the first repeats the mode in its top byte, and two index
// pairs make the 5 words after the header.
const std::string kPacket2 =
    Bytes({6, 5, 6, 0x20, 1, 2, 3, 0x20, 4, 5, 6, 0, 7, 8, 9, 0}) + Pair(1, 1) + Pair(3, 2);
// 100.5 rounds up, -0.5 to 0, -100.5 to -100, 2.4999 down, -2.5 to -2; 65535 and 32768 keep
// their low 16 bits.
const std::string kVertices =
    Vector(0, 0, 0) + Vector(101, 0, 0) + Vector(0, -100, 2) + Vector(-2, -1, -32768);
// Normals are scaled by 4096: 0.5 gives 2048 and -0.25 gives -1024.
const std::string kNormals = Vector(0, 0, -4096) + Vector(2048, -1024, 4096);
// The number of groups, then for each its name, how many index lines follow and how many polygons
// they list. Index lines take commas and, in a case below, a range such as 0-2. There is no @GRP
// line here, while the texture test has one, so both forms are read.
const std::string kGroups = "2\ng0 1 2\n0,2\ng1 1 1\n1\n";

void Write(const TempDir& dir, const std::string& directory, const Model& model) {
  std::string base = directory.empty() ? "" : directory + "/";
  WriteFile(dir.Join(base + "three.rsd"), model.rsd);
  WriteFile(dir.Join(base + "three.ply"), model.ply);
  WriteFile(dir.Join(base + "three.mat"), model.mat);
  WriteFile(dir.Join(base + "three.grp"), model.grp);
}

// These 12 bytes are not counted in the offsets of the entries.
std::string Header(uint32_t objects) { return U32(0x41) + U32(0) + U32(objects); }

// A case without "-o" in its arguments is expected to write a.tmd. The arguments separate
// directories with a backslash, while the paths in models and sideFiles use a slash for the test's
// own file access.
struct LinkCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> models;  // directory, GRP text
  std::string tmd;
  std::vector<std::pair<std::string, std::string>> sideFiles;  // path, bytes
};

// Runs each case in a directory of its own and compares the TMD file and the side files with bytes
// built from the constants above.
TEST(Link, WritesWholeFilesByteForByte) {
  const std::string p = kPacket0 + kPacket1 + kPacket2;  // 60 bytes
  const std::string v = kVertices, n = kNormals;         // 32 and 16 bytes
  // The sections follow the table of 28 bytes per entry. For two RSD files that is 56, then 120
  // bytes of packets, so vertices start at 176 and normals at 240; the second entry adds 32, 16
  // and 60 for the first file's share of each section. Both files' packets are the same bytes,
  // because their indices count from the entry's own offsets and are not renumbered.
  LinkCase cases[] = {
      {"one RSD file",
       {"three"},
       {{"", kGroups}},
       Header(1) + Entry({28 + 60, 4, 28 + 60 + 32, 2, 28, 3, 0}) + p + v + n,
       {}},
      {"two RSD files",
       {"-o", "two.tmd", "a\\three", "b\\three"},
       {{"a", kGroups}, {"b", kGroups}},
       Header(2) + Entry({56 + 120, 4, 56 + 120 + 64, 2, 56, 3, 0}) +
           Entry({56 + 120 + 32, 4, 56 + 120 + 64 + 16, 2, 56 + 60, 3, 0}) + p + p + v + v + n + n,
       {}},
      {"grouped",
       {"-g", "three"},
       {{"", kGroups}},
       Header(2) + Entry({116, 4, 116 + 32, 2, 56, 2, 0}) + Entry({116, 4, 116 + 32, 2, 96, 1, 0}) +
           kPacket0 + kPacket2 + kPacket1 + v + n,
       {}},
      {"grouped with an empty group",
       {"-g", "three"},
       {{"", "3\na 1 2\n0,2\nb 0 0\nc 1 1\n1\n"}},
       Header(3) + Entry({84 + 60, 4, 84 + 92, 2, 84, 2, 0}) + Entry({144, 4, 176, 2, 124, 0, 0}) +
           Entry({144, 4, 176, 2, 124, 1, 0}) + kPacket0 + kPacket2 + kPacket1 + v + n,
       {}},
      {"grouped, an RSD file without groups",
       {"-g", "a\\three", "b\\three"},
       {{"a", "0\n"}, {"b", "1\ng 1 3\n0-2\n"}},
       // Only b's group is an object, but a's vertices and normals stay in the file.
       Header(1) + Entry({28 + 60 + 32, 4, 28 + 60 + 64 + 16, 2, 28, 3, 0}) + p + v + v + n + n,
       {}},
      {"grouped, indices count from each RSD file's own first packet",
       {"-g", "a\\three", "b\\three"},
       {{"a", "1\ng 1 1\n2\n"}, {"b", "2\ng 1 1\n1\nh 1 2\n2,0\n"}},
       Header(3) + Entry({84 + 84, 4, 84 + 84 + 64, 2, 84, 1, 0}) +
           Entry({84 + 84 + 32, 4, 84 + 84 + 64 + 16, 2, 84 + 24, 1, 0}) +
           Entry({84 + 84 + 32, 4, 84 + 84 + 64 + 16, 2, 84 + 44, 2, 0}) + kPacket2 + kPacket1 +
           kPacket2 + kPacket0 + v + v + n + n,
       {}},
      {"a packet listed twice and one left out",
       {"-g", "three"},
       {{"", "1\ng 2 3\n1\n1,0\n"}},
       Header(1) + Entry({28 + 56, 4, 28 + 56 + 32, 2, 28, 3, 0}) + kPacket1 + kPacket1 + kPacket0 +
           v + n,
       {}},
      {"-p",
       {"-p", "prim.bin", "three"},
       {{"", kGroups}},
       Header(1) + Entry({88, 4, 120, 2, 28, 3, 0}) + p + v + n,
       {{"prim.bin", p}}},
      {"-v",
       {"-v", "vert.bin", "three"},
       {{"", kGroups}},
       Header(1) + Entry({88, 4, 120, 2, 28, 3, 0}) + p + v + n,
       {{"vert.bin", v}}},
      {"-n",
       {"-n", "both.bin", "three"},
       {{"", kGroups}},
       Header(1) + Entry({88, 4, 120, 2, 28, 3, 0}) + p + v + n,
       {{"both.bin", v + n}}},
      {"-v then -n",
       {"-v", "first.bin", "-n", "last.bin", "three"},
       {{"", kGroups}},
       Header(1) + Entry({88, 4, 120, 2, 28, 3, 0}) + p + v + n,
       {{"last.bin", v + n}}},
      {"-p and -v on one path",
       {"-p", "same.bin", "-v", "same.bin", "three"},
       {{"", kGroups}},
       Header(1) + Entry({88, 4, 120, 2, 28, 3, 0}) + p + v + n,
       {{"same.bin", v}}},
      {"grouped with all side files",
       {"-g", "-p", "sub\\prim.bin", "-n", "both.bin", "three"},
       {{"", kGroups}},
       Header(2) + Entry({116, 4, 148, 2, 56, 2, 0}) + Entry({116, 4, 148, 2, 96, 1, 0}) +
           kPacket0 + kPacket2 + kPacket1 + v + n,
       {{"sub/prim.bin", kPacket0 + kPacket2 + kPacket1}, {"both.bin", v + n}}},
  };
  for (const LinkCase& c : cases) {
    TempDir dir;
    // One case sends its primitive file to sub\prim.bin, so the directory has to be there before
    // the run.
    std::filesystem::create_directory(dir.Join("sub"));
    for (const auto& [directory, grp] : c.models) Write(dir, directory, Three(grp));
    testing::RunResult result = RunTamrosk2(dir.path(), c.args);
    EXPECT_EQ(result.status, 0) << c.name << "\n" << result.output;
    std::string output = "a.tmd";
    // Stopping one short of the end keeps args[i + 1] in range.
    for (size_t i = 0; i + 1 < c.args.size(); ++i) {
      if (c.args[i] == "-o") output = c.args[i + 1];
    }
    EXPECT_EQ(ReadFile(dir.Join(output)), c.tmd) << c.name;
    for (const auto& [path, bytes] : c.sideFiles) {
      EXPECT_EQ(ReadFile(dir.Join(path)), bytes) << c.name << ": " << path;
    }
    // A run that succeeds removes its scratch files from the working directory; the fault test
    // below expects them to stay.
    for (const char* scratch : {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"}) {
      EXPECT_FALSE(FileExists(dir.Join(scratch))) << c.name << ": " << scratch;
    }
  }
}

// The page numbers come from 432 = 6 * 64 + 48: page 6, and 48 frame-buffer pixels of four 4-bit
// texels each are 192. The far corner is then 192 + 31 = 223 across and 96 + 31 = 127 down.
TEST(Link, TextureCoordinatesCountFromTheImageCorner) {
  // A 4-bit image at frame-buffer (432, 96) lies in page 6, 192 texels and 96 lines from the
  // page's corner; the MAT line maps its 32 x 32 texels from (0, 0) to (31, 31).
  TempDir dir;
  WriteFile(dir.Join("q.rsd"),
            "@RSD940102\nPLY=q.ply\nMAT=q.mat\nGRP=q.grp\nNTEX=1\nTEX[0]=q.tim\n");
  WriteFile(dir.Join("q.ply"),
            "@PLY940102\n4 1 1\n0 0 0\n32 0 0\n0 32 0\n32 32 0\n0 0 -1\n1 0 1 2 3 0 0 0 0\n");
  WriteFile(dir.Join("q.mat"), "@MAT940102\n1\n0 8 F T 0 0 0 31 0 0 31 31 31\n");
  WriteFile(dir.Join("q.grp"), "@GRP940102\n1\nall 1 1\n0\n");
  // The image width counts 16-bit units, so 8 stands for 32 texels.
  WriteFile(dir.Join("q.tim"), testing::TimBytes({.flags = 8,
                                                  .clutY = 480,
                                                  .imageX = 432,
                                                  .imageY = 96,
                                                  .imageWidth = 8,
                                                  .imageHeight = 32}));
  // Mode 44: the coordinate pairs (192, 96) (223, 96) (192, 127) (223, 127), CLUT id
  // 480 << 6, page id 6.
  const std::string packet = Bytes({9, 7, 0, 0x2C, 192, 96}) + U16(480 << 6) + Bytes({223, 96}) +
                             U16(6) + Bytes({192, 127, 0, 0, 223, 127, 0, 0}) + Pair(0, 0) +
                             Pair(1, 2) + Pair(3, 0);
  const std::string tmd = Header(1) + Entry({28 + 32, 4, 28 + 32 + 32, 1, 28, 1, 0}) + packet +
                          Vector(0, 0, 0) + Vector(32, 0, 0) + Vector(0, 32, 0) +
                          Vector(32, 32, 0) + Vector(0, 0, -4096);
  // The only group lists the only polygon, so grouped and ungrouped runs must give the same file.
  // The argument count printed on failure tells them apart: 1 is ungrouped, 2 is grouped.
  for (std::vector<std::string> args : {std::vector<std::string>{"q"}, {"-g", "q"}}) {
    testing::RunResult result = RunTamrosk2(dir.path(), args);
    EXPECT_EQ(result.status, 0) << args.size();
    EXPECT_EQ(ReadFile(dir.Join("a.tmd")), tmd) << args.size();
  }
}

TEST(Link, PrintsStagesAndProgressInPlace) {
  TempDir dir;
  Write(dir, "", Three(kGroups));
  // The files on disk are named three in lower case. The run must still find them, and the console
  // shows the name as it was typed.
  testing::RunResult result = RunTamrosk2(dir.path(), {"-g", "Three"});
  // T = 12 + 2 * 28 + 60 + 32 + 16 = 176: two entries, then one line per word.
  std::string assembly;
  // Steps of 28 give 40 and 68 for the two entries, then steps of 4 run up to 176. The padding
  // makes the number five wide; it never has a single digit, as the first value is 40.
  for (int written = 12 + 28; written <= 176; written += (written < 68 ? 28 : 4)) {
    assembly += (written < 100 ? "   " : "  ") + std::to_string(written) + "/  176 byte\r";
  }
  // Progress lines end in a carriage return alone, so the next stage's title overwrites the last
  // one. Only the assembly stage closes with a newline.
  EXPECT_EQ(result.output, kBanner + "Read RSD file [Three] :\n" + "Reading Vertex data\n" +
                               "    1/    4\r    2/    4\r    3/    4\r    4/    4\r" +
                               "Reading Normal data\n    1/    2\r    2/    2\r" +
                               "Reading Primitive data\n    1/    3\r    2/    3\r    3/    3\r" +
                               "Reading Group data\n    1/    2\r    2/    2\r" +
                               "Create TMD file [a.tmd] :\n" + assembly + "\n");
  EXPECT_EQ(result.status, 0);
}

TEST(Link, AFaultLeavesTheScratchFilesWithWhatWasWritten) {
  TempDir dir;
  Model model = Three(kGroups);
  // The lower-case f in the third line is the bad shading letter. Polygons 0 and 1 are converted
  // before it is reached, which is why exactly their packets are in the scratch file.
  model.mat = "3\n0 0 F C 255 0 0\n1 0 F C 0 255 0\n2 2 f G 1 2 3\n";
  Write(dir, "models", model);
  testing::RunResult result = RunTamrosk2(dir.path(), {"models\\three"});
  EXPECT_EQ(result.status, 1);
  std::string message = Sjis("MATﾌｧｲﾙのｼｪｰﾃﾞｨﾝｸﾞ指定が不正です.\n");
  // Without this check a shorter output would make the unsigned subtraction wrap, and substr would
  // throw instead of failing the test. Only the tail is compared, since progress output comes
  // first.
  ASSERT_GE(result.output.size(), message.size());
  EXPECT_EQ(result.output.substr(result.output.size() - message.size()), message);
  EXPECT_EQ(ReadFile(dir.Join("~prim.tmp")), kPacket0 + kPacket1);
  EXPECT_EQ(ReadFile(dir.Join("~vert.tmp")), kVertices);
  EXPECT_EQ(ReadFile(dir.Join("~noml.tmp")), kNormals);
  EXPECT_EQ(ReadFile(dir.Join("~grp.tmp")), "");
  // The polygon scratch file stays beside the RSD file: three 36-byte records.
  std::string records = ReadFile(dir.Join("models/~ply.tmp"));
  ASSERT_EQ(records.size(), 3u * 36);
  // Record 1 is the second polygon line of the PLY text, its nine numbers stored as 32-bit words
  // in the same order.
  EXPECT_EQ(records.substr(36, 36),
            U32(1) + U32(0) + U32(1) + U32(2) + U32(3) + U32(1) + U32(0) + U32(0) + U32(0));
  // The fault comes while the model is being read, before any output file is created.
  EXPECT_FALSE(FileExists(dir.Join("a.tmd")));
}

TEST(Link, AFailedWriteIsReportedAfterTheFileIsWritten) {
  // On Linux this device can be opened but refuses every write as if the disk were full.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  TempDir dir;
  Write(dir, "", Three(kGroups));
  testing::RunResult result = RunTamrosk2(dir.path(), {"-p", "/dev/full", "three"});
  EXPECT_EQ(result.status, 1);
  // The full count, 12 + 28 + 60 + 32 + 16 = 148, comes before the message, so the TMD file is
  // finished when the side file's failure is reported. The exit status is still 1.
  std::string tail = "  148/  148 byte\r\n" + Sjis("/dev/full:ﾌｧｲﾙに書き込めません.\n");
  ASSERT_GE(result.output.size(), tail.size());
  EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
  EXPECT_EQ(ReadFile(dir.Join("a.tmd")).size(), 148u);
}

}  // namespace
}  // namespace tamrosk2
