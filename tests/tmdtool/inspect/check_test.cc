// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool check: a clean hand-made file, and each rule broken on its own, with the exact
// lines the checks give.
#include <gtest/gtest.h>

#include <functional>

#include "tmdtool/inspect/checker.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

// Runs CheckTmd over small TMD files held in strings and compares the formatted findings word for
// word, order included. Tests patch the 212-byte file of TwoObjects() at the named offsets in
// `at`; one builds its own file from an object entry. Section words count from the object table at
// file offset 12, so 136 in an entry shows up as 148 in a message. Packets fill file offsets 68 to
// 147, vertices 148 to 203 and the normal 204 to 211. Errors make Passed() false, while warnings
// leave it true.
std::vector<std::string> Lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const Finding& finding : report.findings) lines.push_back(FormatFinding(finding));
  return lines;
}

// The baseline for the patched cases: as the untouched file gives no finding, whatever they report
// comes from their own change.
TEST(TmdtoolCheck, ACleanFileHasNoFindings) {
  std::string file = TwoObjects();
  CheckReport report = CheckTmd(AsBytes(file));
  EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(Lines(report));
  EXPECT_TRUE(report.Passed());
  EXPECT_EQ(report.objects, 2u);
  EXPECT_EQ(report.packets, 4u);
  EXPECT_EQ(FormatReport(report), "2 objects, 4 packets: 0 errors, 0 warnings\n");
}

// A patch to a fresh TwoObjects() file and the complete list of lines it must give, in order; an
// empty list means the change must go unnoticed. The name appears only when an expectation fails.
struct BrokenCase {
  const char* name;
  std::function<void(std::string&)> change;
  std::vector<std::string> lines;
};

// Breaks one rule at a time. Several patches use the first value that is wrong: vertex index 3
// with 3 vertices, normal index 1 with 1 normal. Others overrun the file's 212 bytes: 9 table
// entries would end at 12 + 9 * 28 = 264, and 5 vertices from 180 at 220. The packet with the
// unknown mode is still stepped over by its ilen, 4 + 4 * 4 = 20 bytes, so the packet at 88 is
// found and no further finding follows.
TEST(TmdtoolCheck, EachRuleHasAFailingCase) {
  // The range of object 0's packets as the overlap message names it: 20 bytes from 68, then 28
  // bytes from 88, ending just before 116.
  const std::string kTable = "file offsets 68 to 115";
  // Moving or shrinking a section leaves its old bytes without an owner, which is why many cases
  // expect a second line. Bytes behind the packets that look like whole 8-byte entries give a
  // warning, such as the 24 bytes at 180 as 3 entries. Other leftovers are errors: with ilen 2 the
  // sprite ends at 132 + 4 + 8 = 144, and the 4 bytes up to 147 are no entry.
  BrokenCase cases[] = {
      {"shorter than the header",
       [](std::string& f) { f.resize(4); },
       {"error: file offset 0: the file is 4 bytes long, shorter than the 12-byte header"}},
      {"identifier",
       [](std::string& f) { SetU32(f, at::kIdentifier, 0x42); },
       {"error: file offset 0: the identifier is 0x42, not 0x41"}},
      {"flags bit 0 with addresses that no one base reads",
       [](std::string& f) {
         // With bit 0 set, one base has to fit every section. Object 0's packets are at 56, so
         // 0x104 lies 204 bytes further on; as no section may begin before file offset 68, object
         // 1's packets would begin at 272 or later, past the end.
         SetU32(f, at::kFlags, 1);
         SetU32(f, at::kObject1 + 16, 0x104);  // 0x100 + 4 would be right
       },
       {"error: file offset 4: flags bit 0 is set (the offsets are addresses), but no one base "
        "puts every object's sections inside the file: the file cannot be read"}},
      {"object table past the end",
       [](std::string& f) { SetU32(f, at::kObjectCount, 9); },
       {"error: file offset 8: the object table of 9 objects (28 bytes each from file offset 12) "
        "runs past the end of the file (212 bytes)"}},
      {"section offset not a multiple of 4",
       [](std::string& f) { SetU32(f, at::kObject1, 170); },
       {"error: object 1 at file offset 40: the vertex section offset 170 is not a multiple of 4",
        // Its vertices are then no object's: whole entries with zero pads behind the packets.
        "warning: file offset 180: 24 bytes behind the packets (3 entries of 8 bytes) "
        "belong to no object's vertices or normals"}},
      {"section beginning inside the object table",
       [](std::string& f) { SetU32(f, at::kObject0 + 8, 4); },
       {"error: object 0 at file offset 12: the normal section at offset 4 (file offset 16) "
        "begins inside the header or the object table, which end at file offset 68",
        "warning: file offset 204: 8 bytes behind the packets (1 entry of 8 bytes) "
        "belong to no object's vertices or normals"}},
      {"section past the end of the file",
       [](std::string& f) { SetU32(f, at::kObject1 + 4, 5); },
       {"error: object 1 at file offset 40: the vertex section (40 bytes from file offset 180) "
        "runs past the end of the file (212 bytes)",
        "warning: file offset 180: 24 bytes behind the packets (3 entries of 8 bytes) "
        "belong to no object's vertices or normals"}},
      {"unknown mode",
       [](std::string& f) { f[at::kPacket0 + 3] = 0x44; },
       {"error: object 0, packet 0 at file offset 68: unknown mode 0x44 (flag byte 0x00): no "
        "packet layout has this mode code; stepped over by its ilen 4"}},
      {"olen",
       [](std::string& f) { f[at::kPacket0] = 6; },
       {"error: object 0, packet 0 at file offset 68: olen is 6, but mode 0x28 (flat "
        "quadrilateral, lit) has olen 5"}},
      {"ilen",
       [](std::string& f) { f[at::kPacket3 + 1] = 2; },
       {"error: object 1, packet 1 at file offset 132: ilen is 2, but mode 0x64 (sprite, free "
        "size) has 3 body words; its fields are not checked",
        "error: file offset 144: 4 bytes (file offsets 144 to 147) belong to no object"}},
      {"mode code repeated in the first colour word",
       [](std::string& f) { f[at::kPacket0 + 7] = 0x20; },
       {"error: object 0, packet 0 at file offset 68: byte 3 of the first colour word is 0x20, "
        "not the mode code 0x28"}},
      {"vertex index",
       [](std::string& f) { SetU16(f, at::kPacket2 + 14, 3); },
       {"error: object 1, packet 0 at file offset 116: vertex index 3 (vertex 1 of the packet) "
        "is not below the object's vertex count 3"}},
      {"normal index",
       [](std::string& f) { SetU16(f, at::kPacket0 + 8, 1); },
       {"error: object 0, packet 0 at file offset 68: normal index 1 (normal 0 of the packet) "
        "is not below the object's normal count 1"}},
      {"packets of two objects overlapping",
       [](std::string& f) { SetU32(f, at::kObject1 + 16, 76); },
       {"error: object 1, packet 0 at file offset 88: the packet lies inside the packets of "
        "object 0 (" +
            kTable + ")",
        // The line's first word has bytes 6 and 7 of 00 50: packets, not vertices.
        "error: file offset 116: 32 bytes (file offsets 116 to 147) belong to no object"}},
      {"vertex sections overlapping",
       [](std::string& f) { SetU32(f, at::kObject1, 136); },
       {"error: object 0 at file offset 148: the vertex section (file offsets 148 to 179) "
        "overlaps the vertex section of object 1 (file offsets 148 to 171)",
        "warning: file offset 180: 24 bytes behind the packets (3 entries of 8 bytes) "
        "belong to no object's vertices or normals"}},
      {"normals lying on packets",
       [](std::string& f) { SetU32(f, at::kObject0 + 8, 128); },
       {"error: object 0 at file offset 140: the normal section (file offsets 140 to 147) "
        "overlaps the packets of object 1 (file offsets 116 to 147)",
        "warning: file offset 204: 8 bytes behind the packets (1 entry of 8 bytes) "
        "belong to no object's vertices or normals"}},
      {"bytes left over at the end",
       [](std::string& f) {
         f += Bytes({1, 2, 3, 4});
       },
       {"error: file offset 212: 4 bytes (file offsets 212 to 215) belong to no object"}},
      {"bytes left over between the packets and the vertices",
       [](std::string& f) {
         // The object table lies before the insertion point, so the entry positions used below
         // still hold.
         f.insert(at::kVertices0, Bytes({0, 0, 0, 0}));
         // The packet offsets at +16 stay as they are, because the packets lie before the inserted
         // bytes.
         for (size_t word : {at::kObject0, at::kObject0 + 8, at::kObject1, at::kObject1 + 8}) {
           // Reading the low byte alone is enough while the offsets are below 256; the sum is
           // written back as a full word.
           SetU32(f, word, static_cast<uint8_t>(f[word]) + 4);
         }
       },
       {"error: file offset 148: 4 bytes (file offsets 148 to 151) belong to no object"}},
  };
  for (const BrokenCase& c : cases) {
    // Each case patches its own copy, so no change carries over to the next.
    std::string file = TwoObjects();
    c.change(file);
    CheckReport report = CheckTmd(AsBytes(file));
    EXPECT_EQ(Lines(report), c.lines) << c.name;
    // One error is enough to fail the file, even where warnings stand beside it.
    EXPECT_FALSE(report.Passed()) << c.name;
  }
}

// These files are well formed in their layout but name places or flags that do not fit, so the
// findings must be warnings and the report must still pass.
TEST(TmdtoolCheck, FrameBufferPositionsAndPadsAreWarningsOnly) {
  BrokenCase cases[] = {
      {"texture page reaching past X 1024",
       [](std::string& f) { SetU16(f, at::kPacket1 + 10, 0x010F); },
       {"warning: object 0, packet 1 at file offset 88: texture page 0x010f at X 960, Y 0 "
        "(16-bit) reaches X 1216, past the 1024 x 512 frame buffer"}},
      {"texture page of pixel mode 3",
       [](std::string& f) { SetU16(f, at::kPacket1 + 10, 0x018A); },
       {"warning: object 0, packet 1 at file offset 88: texture page 0x018a has pixel mode 3, "
        "which no texture uses"}},
      {"CLUT below the frame buffer",
       [](std::string& f) { SetU16(f, at::kPacket3 + 10, 600 << 6); },
       {"warning: object 1, packet 1 at file offset 132: CLUT 0x9600 at X 0, Y 600 lies "
        "outside the 1024 x 512 frame buffer"}},
      {"256 CLUT entries reaching past X 1024",
       [](std::string& f) { SetU16(f, at::kPacket3 + 10, (481 << 6) | 63); },
       {"warning: object 1, packet 1 at file offset 132: CLUT 0x787f at X 1008, Y 481: its 256 "
        "entries reach X 1264, past the 1024 x 512 frame buffer"}},
      {"flag bit 2 on a kind without a colour per vertex",
       [](std::string& f) { f[at::kPacket1 + 2] = 5; },
       {"warning: object 0, packet 1 at file offset 88: flag byte 0x05: mode 0x25 (flat "
        "textured triangle, unlit) has no kind with bit 2 (a colour per vertex) set; a loader "
        "that looks packets up by their flag byte finds none"}},
      {"flag bits above bit 2",
       [](std::string& f) { f[at::kPacket3 + 2] = 0x09; },
       {"warning: object 1, packet 1 at file offset 132: flag byte 0x09: mode 0x64 (sprite, "
        "free size) has no kind with bits 3 to 7 set; a loader that looks packets up by their "
        "flag byte finds none"}},
      {"flags bit 0 with addresses from one base",
       [](std::string& f) {
         SetU32(f, at::kFlags, 1);
         // Object 1's normal offset is not rebased, and the single expected line shows that this
         // does not spoil the search for a base.
         for (size_t word : {at::kObject0, at::kObject0 + 8, at::kObject0 + 16, at::kObject1,
                             at::kObject1 + 16}) {
           // The same base goes onto each offset, so the differences between sections stay: 56
           // becomes 0x80010038, and the base can be found again.
           SetU32(f, word, 0x80010000 + static_cast<uint8_t>(f[word]));
         }
       },
       {"warning: file offset 4: flags bit 0 is set: the offsets are addresses, read here as "
        "offsets from the object table at address 0x80010000; a loader takes them as they "
        "stand, so the file works only loaded there"}},
  };
  for (const BrokenCase& c : cases) {
    std::string file = TwoObjects();
    c.change(file);
    CheckReport report = CheckTmd(AsBytes(file));
    EXPECT_EQ(Lines(report), c.lines) << c.name;
    EXPECT_TRUE(report.Passed()) << c.name;
  }
}

// Guards against false alarms: unusual values that are still valid must give neither errors nor
// warnings.
TEST(TmdtoolCheck, WhatNoLoaderTripsOnGivesNoFinding) {
  // The page 0xFE6A sets the blend bits 5 and 6 and bits 9 to 15, but its mode bits 7 and 8 are 0
  // and its X is 10 * 64 = 640, so it stays inside the frame buffer.
  BrokenCase cases[] = {
      {"a pad that is not zero", [](std::string& f) { f[at::kPacket0 + 18] = 0x4E; }, {}},
      {"the blend bits and bits 9 to 15 of a texture page",
       [](std::string& f) { SetU16(f, at::kPacket1 + 10, 0xFE6A); },
       {}},
      {"a sprite's flag byte without bit 0", [](std::string& f) { f[at::kPacket3 + 2] = 2; }, {}},
      {"a double-sided line", [](std::string& f) { f[at::kPacket2 + 2] = 2; }, {}},
      {"every packet semi-transparent",
       [](std::string& f) {
         for (size_t packet : {at::kPacket0, at::kPacket1, at::kPacket2, at::kPacket3}) {
           // Bit 1 of the mode byte is semi-transparency: 0x28 becomes 0x2A and 0x50 becomes 0x52.
           f[packet + 3] = static_cast<char>(f[packet + 3] | 2);
         }
         // Without this and the next line the two untextured packets would break the rule that the
         // first colour word repeats the mode code.
         f[at::kPacket0 + 7] = 0x2A;  // the first colour word repeats the mode code
         f[at::kPacket2 + 7] = 0x52;
       },
       {}},
      {"a lit untextured quadrilateral with a colour per vertex",
       [](std::string& f) {
         // Mode 0x2a, flag 6: double-sided, semi-transparent, four colours (7 words, olen 8).
         std::string packet = Bytes({8, 7, 6, 0x2A}) + Words({0x2A0000FF, 0xFF00, 0xFF0000, 0}) +
                              Pair(0, 0) + Pair(1, 2) + Pair(3, 0);
         // The new packet takes 4 + 7 * 4 = 32 bytes in place of 20, so everything behind it moves
         // by 12.
         f.replace(at::kPacket0, 20, packet);
         // Object 0's packet offset is left out, since its packets still begin at 68.
         for (size_t word :
              {at::kObject0, at::kObject0 + 8, at::kObject1, at::kObject1 + 8, at::kObject1 + 16}) {
           SetU32(f, word, static_cast<uint8_t>(f[word]) + 12);
         }
       },
       {}},
  };
  for (const BrokenCase& c : cases) {
    std::string file = TwoObjects();
    c.change(file);
    CheckReport report = CheckTmd(AsBytes(file));
    EXPECT_EQ(Lines(report), c.lines) << c.name;
  }
}

TEST(TmdtoolCheck, PacketsCutShortByTheEndOfTheFile) {
  // One object whose packets begin at file offset 40, straight after its entry.
  std::string entry = Header(1) + Words({28, 0, 28, 0, 28, 1, 0});
  // The entry promises one packet, but the file ends at 12 + 28 = 40, exactly where it would
  // begin. With no bytes left over, only the header error is expected.
  CheckReport noHeader = CheckTmd(AsBytes(entry));
  EXPECT_EQ(Lines(noHeader),
            std::vector<std::string>{"error: object 0, packet 0 at file offset 40: the packet "
                                     "header runs past the end of the file (40 bytes)"});
  // The header is complete, but ilen 3 needs 4 + 12 = 16 bytes and only 8 are there. The cut
  // packet does not own its bytes, so they are reported as well.
  std::string cut = entry + Bytes({4, 3, 0, 0x20, 1, 2, 3, 0x20});
  EXPECT_EQ(Lines(CheckTmd(AsBytes(cut))),
            (std::vector<std::string>{"error: object 0, packet 0 at file offset 40: the "
                                      "packet's 3 body words run past the end of the file "
                                      "(48 bytes)",
                                      "error: file offset 40: 8 bytes (file offsets 40 to 47) "
                                      "belong to no object"}));
}

// Sections that two objects share exactly are allowed, unlike the partly overlapping ones above.
TEST(TmdtoolCheck, GroupsOfOneModelShareItsSectionsAndMayBeEmpty) {
  // Object 1 is an empty group: no packets, and the same vertices and normals as object 0.
  std::string file = TwoObjects();
  // These are the offsets and counts of object 0's own sections: 4 vertices at 136 and 1 normal at
  // 192. Object 1's packet offset is left pointing into object 0's packets, which does no harm
  // with a packet count of 0.
  SetU32(file, at::kObject1, 136);
  SetU32(file, at::kObject1 + 4, 4);
  SetU32(file, at::kObject1 + 8, 192);
  SetU32(file, at::kObject1 + 12, 1);
  SetU32(file, at::kObject1 + 20, 0);
  // Object 0 now owns the line and the sprite too: its packets run on to file offset 148.
  SetU32(file, at::kObject0 + 20, 4);
  // The sprite's vertex 2 lies inside object 0's four; the line's indices 0 and 1 too.
  std::string withoutVertices1 = file.substr(0, at::kVertices1) + file.substr(at::kNormals0);
  // Cutting the 24 bytes of object 1's old vertices moves the normal from 192 to 168, and both
  // entries must follow it.
  SetU32(withoutVertices1, at::kObject0 + 8, 168);
  SetU32(withoutVertices1, at::kObject1 + 8, 168);
  CheckReport report = CheckTmd(AsBytes(withoutVertices1));
  EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(Lines(report));
}

}  // namespace
}  // namespace tamrosk2::tmdtool
