// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool dump: the text of a hand-made file line by line, the JSON document against its
// schema and by its values, and what a cut-short file leaves out.
#include "tmdtool/inspect/dump.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tmdtool/json_value.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

// Renders hand-made TMD bytes through WriteDump and compares the result with expected text or,
// once parsed, with expected JSON values. Dump gathers the output and the list of problems in one
// Dumped; DumpText and DumpJson keep just the text. The tests take TwoObjects() or build a file
// from Header and Words, patch or cut it, and dump it. The JSON tests pass the output to ParseJson
// and then to ValidateJson with the schema from the source tree. Section offsets count from the
// end of the 12-byte header, so offset 136 is file offset 148.
struct Dumped {
  std::string text;
  std::vector<std::string> problems;
};

Dumped Dump(const std::string& bytes, DumpFormat format = DumpFormat::kText,
            std::string_view name = "x") {
  StringSink sink;
  // WriteDump sends the document to the sink and returns what it had to leave out, so both halves
  // of the result come from this one call.
  std::vector<std::string> problems = WriteDump(TmdFile(AsBytes(bytes)), name, format, sink);
  return {sink.text(), problems};
}

std::string DumpText(const std::string& bytes, std::string_view name = "x") {
  return Dump(bytes, DumpFormat::kText, name).text;
}

std::string DumpJson(const std::string& bytes, std::string_view name = "x") {
  return Dump(bytes, DumpFormat::kJson, name).text;
}

// The whole text is compared here, so a change in wording, order or spacing shows. The offsets
// chain: 12 header bytes and 2 * 28 table bytes put the first packet at 68; its 4-byte head and
// ilen 4 words make 20 bytes, so the next is at 88. Object 0's vertices at 148 take 4 * 8 bytes,
// and object 1's follow at 180.
TEST(TmdtoolDump, ShowsEveryFieldAsText) {
  std::string file = TwoObjects();
  // Texture page 0x000a has 10 in its low four bits, and 10 * 64 gives X 640; bits 7 and 8 give
  // the depth, 0 for 4-bit and, in 0x008b, 1 for 8-bit. A CLUT number holds X / 16 in its low six
  // bits and Y above them: 0x7800 >> 6 is 480, and 0x7840 gives 481.
  EXPECT_EQ(DumpText(file, "two.tmd"),
            "file: two.tmd, 212 bytes\n"
            "header: identifier 0x41, flags 0, 2 objects\n"
            "object table: file offset 12, 56 bytes (28 an object)\n"
            "\n"
            "object 0: table entry at file offset 12\n"
            "  vertices: offset 136 (file offset 148), 4 entries, entries 0 to 3 of vertex list 0\n"
            "  normals: offset 192 (file offset 204), 1 entry, entry 0 of normal list 0\n"
            "  primitives: offset 56 (file offset 68), 2 packets\n"
            "  scale: 0\n"
            "  packet 0 at file offset 68: mode 0x28, quadrilateral, flat, lit, untextured; "
            "olen 5, ilen 4, flag 0x00\n"
            "    colours: (200, 40, 40)\n"
            "    normals: 0\n"
            "    vertices: 0 1 2 3\n"
            "  packet 1 at file offset 88: mode 0x25, triangle, flat, unlit, textured; "
            "olen 7, ilen 6, flag 0x01\n"
            "    colours: (128, 128, 128)\n"
            "    texture page 0x000a: X 640, Y 0, 4-bit\n"
            "    CLUT 0x7800: X 0, Y 480\n"
            "    uv: (0, 0) (16, 0) (0, 16)\n"
            "    vertices: 0 1 2\n"
            "  vertex list 0: file offset 148, 4 entries, used by object 0\n"
            "  vertex 0: 0 0 0\n"
            "  vertex 1: 100 0 0\n"
            "  vertex 2: 0 100 0\n"
            "  vertex 3: 100 100 0\n"
            "  normal list 0: file offset 204, 1 entry, used by object 0\n"
            "  normal 0: 0 0 -4096 (0 0 -1)\n"
            "\n"
            "object 1: table entry at file offset 40\n"
            "  vertices: offset 168 (file offset 180), 3 entries, entries 0 to 2 of vertex list 1\n"
            "  normals: offset 200 (file offset 212), 0 entries\n"
            "  primitives: offset 104 (file offset 116), 2 packets\n"
            "  scale: 0\n"
            "  packet 0 at file offset 116: mode 0x50, line, Gouraud, unlit, untextured; "
            "olen 4, ilen 3, flag 0x00\n"
            "    colours: (255, 0, 0) (0, 0, 255)\n"
            "    vertices: 0 1\n"
            "  packet 1 at file offset 132: mode 0x64, sprite, unlit, textured; "
            "olen 5, ilen 3, flag 0x01\n"
            "    texture page 0x008b: X 704, Y 0, 8-bit\n"
            "    CLUT 0x7840: X 0, Y 481\n"
            "    uv: (0, 0)\n"
            "    vertices: 2\n"
            "    size: 32 x 24\n"
            "  vertex list 1: file offset 180, 3 entries, used by object 1\n"
            "  vertex 0: 0 0 0\n"
            "  vertex 1: 0 -50 0\n"
            "  vertex 2: 10 20 30\n");
}

// A packet's head is olen, ilen, flag and mode, a byte each, and ilen counts the 4-byte words
// after it. The quadrilateral has four colours and four pairs, 16 + 16 bytes, so ilen is 8 and the
// packet takes 36 bytes; the sprite has 8 bytes after its head, so ilen is 2 and it takes 12.
TEST(TmdtoolDump, DecodesEveryLayoutOfTheSharedTable) {
  // Gouraud lit quadrilateral with a colour a vertex (mode 0x38, flag 4), normals 3 2 1 0 at
  // vertices 7 6 5 4; a fixed-size sprite (mode 0x7c) takes its side from the mode.
  std::string packets =
      Bytes({8, 8, 4, 0x38, 1, 2, 3, 0x38, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}) + Pair(3, 7) +
      Pair(2, 6) + Pair(1, 5) + Pair(0, 4) + Bytes({4, 2, 3, 0x7c}) + Pair(1, 0x0105) +
      Bytes({8, 9}) + tamrosk2::testing::U16(0x1234);
  // The packets take 36 + 12 = 48 bytes, so the two empty sections start at 28 + 48, the end of
  // the file. The primitives start at 28, right behind the single table entry.
  std::string file = Header(1) + Words({28 + 48, 0, 28 + 48, 0, 28, 2, 0}) + packets;
  std::string text = DumpText(file);
  // The normal comes first in a pair, so Pair(3, 7) gives 3 to the normals and 7 to the vertices.
  // Indices that differ between the two lists expose a swap, which equal ones would hide.
  EXPECT_NE(text.find("  packet 0 at file offset 40: mode 0x38, quadrilateral, Gouraud, lit, "
                      "untextured; olen 8, ilen 8, flag 0x04\n"
                      "    colours: (1, 2, 3) (4, 5, 6) (7, 8, 9) (10, 11, 12)\n"
                      "    normals: 3 2 1 0\n"
                      "    vertices: 7 6 5 4\n"),
            std::string::npos)
      << text;
  // Page 0x0105 gives X 5 * 64 = 320 and depth 2, 16-bit. CLUT 0x1234 gives X 0x34 * 16 = 832 and
  // Y 0x1234 >> 6 = 72.
  EXPECT_NE(text.find("  packet 1 at file offset 76: mode 0x7c, sprite, unlit, textured; "
                      "olen 4, ilen 2, flag 0x03\n"
                      "    texture page 0x0105: X 320, Y 0, 16-bit\n"
                      "    CLUT 0x1234: X 832, Y 72\n"
                      "    uv: (8, 9)\n"
                      "    vertices: 1\n"
                      "    size: 16 x 16\n"),
            std::string::npos)
      << text;
}

TEST(TmdtoolDump, ShowsThePacketsOfUnknownModesAsWords) {
  std::string file = TwoObjects();
  // The mode is the fourth byte of the head. The ilen before it stays 3, so the length of the
  // packet is still known although its layout is not.
  file[at::kPacket2 + 3] = 0x44;  // a textured line: no such kind
  std::string text = DumpText(file);
  // Words are read as little-endian: the colour bytes ff 00 00 and the 0x50 after them print as
  // 0x500000ff.
  EXPECT_NE(text.find("  packet 0 at file offset 116: mode 0x44, unknown mode; olen 4, ilen 3, "
                      "flag 0x00\n"
                      "    no layout has this mode; words: 0x500000ff 0x00ff0000 0x00010000\n"),
            std::string::npos)
      << text;
}

TEST(TmdtoolDump, LeavesOutWhatLiesOutsideTheFile) {
  std::string file = TwoObjects();
  // The cut at 200 removes the normal at 204 and the last 4 bytes of object 1's third vertex,
  // which runs from 196 to 204. The vertices at 180 and 188 are whole and must still be shown.
  file.resize(200);
  Dumped dumped = Dump(file);
  EXPECT_EQ(dumped.problems, (std::vector<std::string>{
                                 "object 0: normals 0 to 0 lie outside the file",
                                 "object 1: vertices 2 to 2 lie outside the file",
                             }));
  const std::string& text = dumped.text;
  // The problems also appear in the text, in the order of the returned list and straight after the
  // last vertex that fits.
  EXPECT_NE(text.find("  vertex 1: 0 -50 0\n"
                      "not shown: object 0: normals 0 to 0 lie outside the file\n"
                      "not shown: object 1: vertices 2 to 2 lie outside the file\n"),
            std::string::npos)
      << text;
  // A table past the end, and a packet past the end.
  std::string table = TwoObjects();
  SetU32(table, at::kObjectCount, 3);
  // The first table entry ends at 40 and is whole; the second would end at 68, so entries 1 and 2
  // of the claimed three are cut. Object 0 can still be read, but its sections begin at 68 or
  // later.
  table.resize(60);
  // Comparing the whole vector also fixes the order: the sections of object 0 first, the table
  // last.
  EXPECT_EQ(Dump(table).problems, (std::vector<std::string>{
                                      "object 0: packet 0 at file offset 68 and those after it "
                                      "lie outside the file",
                                      "object 0: vertices 0 to 3 lie outside the file",
                                      "object 0: normals 0 to 0 lie outside the file",
                                      "object table entries 1 to 2 lie outside the file",
                                  }));
}

TEST(TmdtoolDump, ObjectsOfOneModelShowItsSectionsOnce) {
  std::string file = TwoObjects();
  // A table entry starts with vertex offset, vertex count, normal offset and normal count. Object
  // 1 gets object 0's values for these four and keeps its own primitives.
  SetU32(file, at::kObject1, 136);
  SetU32(file, at::kObject1 + 4, 4);
  SetU32(file, at::kObject1 + 8, 192);
  SetU32(file, at::kObject1 + 12, 1);
  std::string text = DumpText(file);
  EXPECT_NE(text.find("  vertex list 0: file offset 148, 4 entries, used by objects 0 and 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("object 1: table entry at file offset 40\n"
                "  vertices: offset 136 (file offset 148), 4 entries, entries 0 to 3 of "
                "vertex list 0\n"
                "  normals: offset 192 (file offset 204), 1 entry, entry 0 of normal list 0\n"),
      std::string::npos)
      << text;
  // Object 1's own vertices are nobody's now, and are not shown.
  EXPECT_EQ(text.find("vertex list 1"), std::string::npos);
  // A fifth vertex would mean that the list ran on into object 1's former vertices at 180.
  EXPECT_EQ(text.find("vertex 4:"), std::string::npos);
}

TEST(TmdtoolDump, SectionsThatOverlapMakeOneListShownOnce) {
  // Object 1's three vertices begin at object 0's third; a section that begins half an entry
  // in (4 bytes) is read as entries of its own.
  std::string file = TwoObjects();
  // 16 bytes are two vertices, so the section starts at entry 2 of object 0's. Entries 2 and 3 are
  // shared; the third lies at 180, past object 0's four, and stretches the list to five.
  SetU32(file, at::kObject1, 136 + 16);
  SetU32(file, at::kObject1 + 4, 3);
  std::string text = DumpText(file);
  EXPECT_NE(text.find("  vertices: offset 152 (file offset 164), 3 entries, entries 2 to 4 of "
                      "vertex list 0\n"),
            std::string::npos)
      << text;
  // The normal list has to follow vertex 4 directly, so shared entries printed a second time would
  // fail here.
  EXPECT_NE(text.find("  vertex list 0: file offset 148, 5 entries, used by objects 0 and 1\n"
                      "  vertex 0: 0 0 0\n"
                      "  vertex 1: 100 0 0\n"
                      "  vertex 2: 0 100 0\n"
                      "  vertex 3: 100 100 0\n"
                      "  vertex 4: 0 0 0\n"
                      "  normal list 0"),
            std::string::npos)
      << text;
  // File offset 152 is 4 bytes past 148, not a multiple of 8, so these entries cannot line up with
  // object 0's and get a list of their own, though the bytes overlap.
  SetU32(file, at::kObject1, 136 + 4);
  text = DumpText(file);
  EXPECT_NE(text.find("  vertex list 1: file offset 152, 3 entries, used by object 1\n"),
            std::string::npos)
      << text;
}

TEST(TmdtoolDump, PacketsThatObjectsShareAreShownNoMoreThanTheFileHolds) {
  // 100 objects on the same 1000 four-byte packets: 6812 bytes hold 1703 packets at most.
  std::string file = Header(100);
  for (int i = 0; i < 100; ++i) file += Words({2800 + 4000, 0, 2800 + 4000, 0, 2800, 1000, 0});
  // A head of zero bytes has ilen 0, so each packet is its head alone and 4000 bytes make 1000
  // packets.
  file += std::string(4000, '\0');
  Dumped dumped = Dump(file);
  size_t shown = 0;
  // The two leading spaces match packet lines but not the problem lines, where a single space
  // stands before the word.
  for (size_t at = dumped.text.find("  packet "); at != std::string::npos;
       at = dumped.text.find("  packet ", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 1703u);
  // Object 0 shows 1000 packets and object 1 the remaining 703, numbered 0 to 702. Objects 1 to 99
  // each lose some or all of theirs, hence 99 problems.
  ASSERT_EQ(dumped.problems.size(), 99u);
  EXPECT_EQ(dumped.problems[0],
            "object 1: packet 703 and those after it are not shown: the objects' packets overlap");
  EXPECT_EQ(dumped.problems[1],
            "object 2: packet 0 and those after it are not shown: the objects' packets overlap");
}

std::string SchemaText() {
  return tamrosk2::testing::ReadFile(std::string(TAMROSK2_SOURCE_DIR) +
                                     "/src/tmdtool/inspect/dump.schema.json");
}

TEST(TmdtoolDump, JsonFitsItsSchemaAndHoldsTheSameValues) {
  std::string error;
  std::optional<JsonValue> schema = ParseJson(SchemaText(), error);
  // ASSERT ends the test here, because the optional is dereferenced further down.
  ASSERT_TRUE(schema) << error;
  std::string file = TwoObjects();
  // The quotes in the name have to be escaped in the output, or the document would not parse.
  std::string text = DumpJson(file, "two \"quoted\".tmd");
  std::optional<JsonValue> doc = ParseJson(text, error);
  ASSERT_TRUE(doc) << error << "\n" << text;
  // The schema is passed twice: as the rule for the document and as the root in which $ref is
  // looked up.
  EXPECT_EQ(ValidateJson(*doc, *schema, *schema), std::vector<std::string>{});

  const JsonValue& d = *doc;
  EXPECT_EQ(d["file"].string, "two \"quoted\".tmd");
  EXPECT_EQ(d["size"].number, 212);
  EXPECT_EQ(d["header"]["identifier"].number, 65);
  EXPECT_EQ(d["header"]["objectCount"].number, 2);
  ASSERT_EQ(d["objects"].array.size(), 2u);
  const JsonValue& o0 = d["objects"][0];
  EXPECT_EQ(o0["entryFileOffset"].number, 12);
  EXPECT_EQ(o0["vertexSection"]["offset"].number, 136);
  EXPECT_EQ(o0["vertexSection"]["fileOffset"].number, 148);
  EXPECT_EQ(o0["primitiveSection"]["count"].number, 2);
  const JsonValue& quad = o0["packets"][0];
  EXPECT_EQ(quad["mode"].number, 0x28);
  EXPECT_EQ(quad["modeHex"].string, "0x28");
  EXPECT_EQ(quad["kind"].string, "quadrilateral");
  EXPECT_EQ(quad["shading"].string, "flat");
  EXPECT_TRUE(quad["lit"].boolean);
  EXPECT_FALSE(quad["textured"].boolean);
  // The colour bytes c8 28 28 and the mode byte 28 after them form this little-endian word.
  EXPECT_EQ(quad["words"][0].string, "0x282828c8");
  EXPECT_EQ(quad["colours"][0][0].number, 200);
  EXPECT_EQ(quad["vertexIndices"][3].number, 3);
  EXPECT_EQ(quad["normalIndices"].array.size(), 1u);
  // Find is used where a member should be absent, since operator[] would report that as a failure.
  EXPECT_EQ(quad.Find("texturePage"), nullptr);
  const JsonValue& triangle = o0["packets"][1];
  EXPECT_EQ(triangle["flag"].number, 1);
  EXPECT_EQ(triangle["uv"][1][0].number, 16);
  EXPECT_EQ(triangle["texturePage"]["x"].number, 640);
  EXPECT_EQ(triangle["texturePage"]["pixelMode"].number, 0);
  EXPECT_EQ(triangle["clut"]["y"].number, 480);
  EXPECT_EQ(o0["vertexSection"]["list"].number, 0);
  EXPECT_EQ(o0["vertexSection"]["firstEntry"].number, 0);
  EXPECT_EQ(o0["vertexList"]["entries"][3][1].number, 100);
  EXPECT_EQ(o0["vertexList"]["usedBy"][0].number, 0);
  // The fixed value counts in 1/4096, so -4096 and -1 are the same component.
  EXPECT_EQ(o0["normalList"]["entries"][0]["fixed"][2].number, -4096);
  EXPECT_EQ(o0["normalList"]["entries"][0]["real"][2].number, -1);
  const JsonValue& sprite = d["objects"][1]["packets"][1];
  EXPECT_EQ(sprite["kind"].string, "sprite");
  EXPECT_EQ(sprite["shading"].string, "none");
  EXPECT_EQ(sprite["spriteSize"]["width"].number, 32);
  EXPECT_EQ(sprite["spriteSize"]["height"].number, 24);
  EXPECT_EQ(sprite["texturePage"]["pixelMode"].number, 1);
  EXPECT_EQ(sprite["clut"]["id"].number, 0x7840);
  EXPECT_EQ(d["objects"][1]["vertexList"]["entries"][1][1].number, -50);
  // An empty section belongs to no list, so it has no list number.
  EXPECT_EQ(d["objects"][1]["normalSection"].Find("list"), nullptr);
  EXPECT_EQ(d["problems"].array.size(), 0u);
}

TEST(TmdtoolDump, JsonOfBrokenFilesStillFitsTheSchema) {
  std::string error;
  std::optional<JsonValue> schema = ParseJson(SchemaText(), error);
  ASSERT_TRUE(schema) << error;
  std::string unknown = TwoObjects();
  unknown[at::kPacket2 + 3] = 0x44;
  std::string cut = TwoObjects();
  cut.resize(200);
  std::string shared = TwoObjects();
  SetU32(shared, at::kObject1, 136);
  SetU32(shared, at::kObject1 + 4, 4);
  // The files have an unknown mode, a cut section, a shared vertex list, an end inside the 12-byte
  // header, and a stray byte past the data. The 3-byte string is given its length because a plain
  // literal would stop at its first zero byte.
  for (const std::string& file :
       {unknown, cut, shared, std::string("A\0\0", 3), TwoObjects() + "\xFF"}) {
    // The byte 0xFF cannot occur in UTF-8; a name with it must still give a document that parses.
    std::optional<JsonValue> doc = ParseJson(DumpJson(file, "name \xFF.tmd"), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(ValidateJson(*doc, *schema, *schema), std::vector<std::string>{});
  }
  std::optional<JsonValue> doc = ParseJson(DumpJson(unknown), error);
  ASSERT_TRUE(doc);
  const JsonValue& line = (*doc)["objects"][1]["packets"][0];
  EXPECT_FALSE(line["known"].boolean);
  EXPECT_FALSE(line["decoded"].boolean);
  // Without a layout there are no colours to name, but the raw words remain, 3 of them for ilen 3.
  EXPECT_EQ(line.Find("colours"), nullptr);
  EXPECT_EQ(line["words"].array.size(), 3u);
}

}  // namespace
}  // namespace tamrosk2::tmdtool
