// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool unlink as a program: what it refuses and writes nothing for, what --lossy writes, and
// that a set appears whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::FileExists;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

// The names in `directory`, sorted, one a line; "" when it does not exist.
std::string Listing(const std::string& directory) {
  // A plain file of that name gives "" too, so "" means only that there is no directory with
  // entries there.
  if (!fs::is_directory(directory)) return "";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator yields entries in no set order, so the names are sorted before they are
  // compared with a fixed text.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

// This is the full round trip: the TMD file becomes sets, the printed relink command is run by
// hand, and the linked file must equal the input byte for byte.
TEST(UnlinkProgram, WritesTheSetsAndEndsWithTheRelinkCommand) {
  TempDir dir;
  WriteFile(dir.Join("two.tmd"), TwoObjects());
  // Files of a set's names are replaced; nothing but the set is left.
  WriteFile(dir.Join("out/m_00.rsd"), "old");
  ToolRun run = RunTmdtool(dir.path(), {"unlink", "two.tmd", "out/m"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "two.tmd: 2 RSD sets in out\n"
            "  out/m_00.rsd: 4 vertices, 1 normal, 2 packets, 1 texture\n"
            "  out/m_01.rsd: 3 vertices, 0 normals, 2 packets, 1 texture\n"
            "  out/m_tex00.tim: texture page 0x000a, CLUT 0x7800, written here: no --tim image "
            "gives these ids, so it holds a placeholder image at the page's corner\n"
            "  out/m_tex01.tim: texture page 0x008b, CLUT 0x7840, written here: no --tim image "
            "gives these ids, so it holds a placeholder image at the page's corner\n"
            "relink with: cd out && tamrosk2 -o two.tmd m_00 m_01\n");
  // Four files for each of the two sets and one TIM file for each texture make ten names. A
  // temporary file left behind would show up here as an extra line.
  EXPECT_EQ(Listing(dir.Join("out")),
            "m_00.grp\nm_00.mat\nm_00.ply\nm_00.rsd\nm_01.grp\nm_01.mat\nm_01.ply\nm_01.rsd\n"
            "m_tex00.tim\nm_tex01.tim\n");
  // The linker runs inside out, as the printed command says, because the sets name their files
  // without a directory. Its two.tmd therefore lands in out and leaves the input alone. The checks
  // below read that file, hence ASSERT.
  ASSERT_EQ(RunTamrosk2(dir.Join("out"), {"-o", "two.tmd", "m_00", "m_01"}).status, 0);
  EXPECT_EQ(ReadFile(dir.Join("out/two.tmd")), TwoObjects());
  // The images made here are real TIM files that tmdtool can draw from.
  ToolRun render = RunTmdtool(dir.Join("out"), {"render", "two.tmd", "two.png", "--tim",
                                                "m_tex00.tim", "--tim", "m_tex01.tim"});
  EXPECT_EQ(render.status, 0) << render.err;
}

TEST(UnlinkProgram, WhatRsdTextCannotSayIsNamedAndNothingIsWrittenWithoutLossy) {
  TempDir dir;
  std::string bytes = TwoObjects();
  // Byte 3 of a packet is its mode: 0x28 with bit 1 set is 0x2A. The copy of the mode in byte 7
  // stays 0x28 and is not reported as a third difference.
  bytes[at::kPacket0 + 3] = 0x2A;  // semi-transparent
  // The low byte of the flags word. Bit 0 would mean that offsets are stored as addresses and
  // bring differences of its own, so a value that leaves it clear is used.
  bytes[at::kFlags] = 2;
  WriteFile(dir.Join("odd.tmd"), bytes);
  ToolRun run = RunTmdtool(dir.path(), {"unlink", "odd.tmd", "out/m"});
  // Status 1 stands for something found in the file itself; wrong arguments and failed reads or
  // writes end with 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tmdtool: odd.tmd: header: flags 0x00000002, which the linker writes as 0\n"
            "tmdtool: odd.tmd: object 0, packet 0 (file offset 68): mode 0x2a is "
            "semi-transparent (mode bit 1), which the linker never makes\n"
            "tmdtool: odd.tmd: RSD text cannot say 2 things of it; nothing is written (--lossy "
            "writes the nearest sets and lists them)\n");
  // The directory itself must be absent, not merely empty.
  EXPECT_FALSE(FileExists(dir.Join("out")));

  run = RunTmdtool(dir.path(), {"unlink", "--lossy", "odd.tmd", "out/m"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Only the end of the report is compared, from the list of differences to the relink command;
  // with --lossy the differences go to standard output and the status is 0.
  EXPECT_NE(run.out.find("the relinked file will differ (--lossy) in 2 places:\n"
                         "  header: flags 0x00000002, which the linker writes as 0\n"
                         "  object 0, packet 0 (file offset 68): mode 0x2a is semi-transparent "
                         "(mode bit 1), which the linker never makes\n"
                         "relink with: cd out && tamrosk2 -o odd.tmd m_00 m_01\n"),
            std::string::npos)
      << run.out;
  ASSERT_EQ(RunTamrosk2(dir.Join("out"), {"-o", "odd.tmd", "m_00", "m_01"}).status, 0);
  // The nearest file: the same but for the two places listed.
  EXPECT_EQ(ReadFile(dir.Join("out/odd.tmd")), TwoObjects());
}

// Two groups of refusals: contents that cannot be unlinked end with status 1, while bad output
// places, images or arguments end with 2.
TEST(UnlinkProgram, RefusesBadFilesAndPlacesWithOneMessageAndLeavesNothing) {
  TempDir dir;
  const std::string whole = TwoObjects();
  // Every seventh cut of the file, and files that are no TMD file at all.
  std::vector<std::pair<std::string, std::string>> files;
  // The file is 212 bytes long, so the cuts are 0, 7, 14 and so on up to 210: 31 files, the empty
  // one among them and the whole one never.
  for (size_t size = 0; size < whole.size(); size += 7) {
    files.push_back({"cut" + std::to_string(size) + ".tmd", whole.substr(0, size)});
  }
  files.push_back({"text.tmd", "PLY=m.ply\n"});
  std::string huge = whole;
  SetU32(huge, at::kObject0 + 20, 0xFFFFFFFF);  // packets beyond the end
  files.push_back({"count.tmd", huge});
  for (const auto& [name, bytes] : files) {
    WriteFile(dir.Join(name), bytes);
    // --lossy only accepts differences that a set can approximate; a broken file is refused all
    // the same.
    ToolRun run = RunTmdtool(dir.path(), {"unlink", "--lossy", name, "out/m"});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the file's name.
    EXPECT_EQ(run.err.rfind("tmdtool: " + name + ": ", 0), 0u) << name << run.err;
    // One line break means one message: no list of differences may come before the refusal.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << name << run.err;
    EXPECT_FALSE(FileExists(dir.Join("out"))) << name;
  }

  WriteFile(dir.Join("two.tmd"), whole);
  WriteFile(dir.Join("afile"), "");
  WriteFile(dir.Join("tex/M_00.PLY"), Tim(8, {0, 480, 16, 1, std::vector<uint16_t>(16, 0)},
                                          {640, 0, 4, 16, std::vector<uint16_t>(64, 0)}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"unlink", "two.tmd", "afile/m"},
       2,
       "tmdtool: afile/m_tex00.tim.tmdtool-tmp: cannot be created; nothing is written\n"},
      {{"unlink", "two.tmd", "no/such/m"},
       2,
       "tmdtool: no/such: the directory does not exist and cannot be created; nothing is "
       "written\n"},
      {{"unlink", "two.tmd", "out/m", "--tim", "tex/M_00.PLY"},
       2,
       "tmdtool: two.tmd: two files of the RSD sets would both be named m_00.ply (names that "
       "differ only in case are one name to the linker); nothing is written\n"},
      {{"unlink", "two.tmd", "out/m", "--tim", "missing.tim"},
       2,
       "tmdtool: missing.tim: cannot be opened\n"},
      {{"unlink", "two.tmd"},
       2,
       "tmdtool: unlink takes two files, not 1; see tmdtool unlink --help\n"},
      {{"unlink", "two.tmd", "out/m", "--grouped", "--spread"},
       2,
       "tmdtool: unknown option --spread for unlink; see tmdtool unlink --help\n"},
  };
  // All cases share one directory, so a refusal that left files in out would fail the later cases
  // as well.
  for (const Case& c : cases) {
    ToolRun run = RunTmdtool(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    // err is compared as a prefix, up to and including its line break; text after that first
    // message is not checked.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_EQ(Listing(dir.Join("out")), "") << c.args.back();
  }
  EXPECT_EQ(ReadFile(dir.Join("afile")), "");
}

// Order matters here: an RSD file names the other files of its set, so it may appear only once
// they are in place.
TEST(UnlinkProgram, TheRsdFilesAppearLastOrNotAtAll) {
  TempDir dir;
  WriteFile(dir.Join("two.tmd"), TwoObjects());
  // A directory where the second RSD file would go: its rename fails after every other file
  // of the sets is in place, and no RSD file names a file that is missing.
  fs::create_directories(dir.Join("out/m_01.rsd"));
  ToolRun run = RunTmdtool(dir.path(), {"unlink", "two.tmd", "out/m"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("tmdtool: out/m_01.rsd: cannot be renamed", 0), 0u) << run.err;
  // The m_01.rsd listed is the directory made above. Files renamed before the failure stay, so the
  // first set is whole, and no temporary file remains.
  EXPECT_EQ(Listing(dir.Join("out")),
            "m_00.grp\nm_00.mat\nm_00.ply\nm_00.rsd\nm_01.grp\nm_01.mat\nm_01.ply\nm_01.rsd\n"
            "m_tex00.tim\nm_tex01.tim\n");
  EXPECT_TRUE(fs::is_directory(dir.Join("out/m_01.rsd")));
}

// The seeds of the fuzz targets over tmdtool's TMD reader and over the unlinker (the latter
// after their first byte): each file gets one message and no set, or sets that link; without
// --lossy, to the same bytes.
TEST(UnlinkProgram, TheFuzzSeedsGiveOneMessageOrSetsThatLink) {
  // Counts runs that gave sets which linked, not seeds: one seed adds up to two, and a refused run
  // adds none.
  int files = 0;
  for (const char* corpus : {"tmd", "unlink"}) {
    fs::path directory = fs::path(TAMROSK2_SOURCE_DIR) / "fuzz" / "corpus" / corpus;
    if (!fs::is_directory(directory)) continue;
    for (const auto& entry : fs::directory_iterator(directory)) {
      std::string bytes = ReadFile(entry.path().string());
      // The check for an empty seed is needed because substr(1) throws on an empty string.
      if (std::string(corpus) == "unlink") bytes = bytes.empty() ? bytes : bytes.substr(1);
      for (bool lossy : {false, true}) {
        // A new directory for each run keeps the output of the strict run from being taken for
        // that of the --lossy run.
        TempDir dir;
        WriteFile(dir.Join("in.tmd"), bytes);
        std::vector<std::string> args = {"unlink", "in.tmd", "out/m"};
        if (lossy) args.push_back("--lossy");
        ToolRun run = RunTmdtool(dir.path(), args);
        std::string name = entry.path().filename().string() + (lossy ? " --lossy" : "");
        // Status 2 would blame the arguments or the disk, which no file content should cause.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << name << run.err;
        if (run.status == 1) {
          EXPECT_FALSE(FileExists(dir.Join("out"))) << name;
          // Goes on to the --lossy run of the same seed, which may succeed where the strict one
          // was refused.
          continue;
        }
        const std::string command = "relink with: cd out && tamrosk2 -o in.tmd ";
        size_t at = run.out.rfind(command);
        ASSERT_NE(at, std::string::npos) << name << run.out;
        std::vector<std::string> relink = {"-o", "in.tmd"};
        std::string stems = run.out.substr(at + command.size());
        // Splits the rest of the line into set names. For "m_00 m_01\n" the ends found are 4 and
        // 9, and word moves from 0 to 5 to 10, the size, which stops the loop. The final line
        // break is what closes the last name.
        for (size_t word = 0; word < stems.size();) {
          size_t end = stems.find_first_of(" \n", word);
          relink.push_back(stems.substr(word, end - word));
          word = end + 1;
        }
        ASSERT_EQ(RunTamrosk2(dir.Join("out"), relink).status, 0) << name;
        // A strict run succeeds only when nothing differs, so the linked file must equal the seed;
        // after --lossy it may differ, and linking is all that is asked.
        if (!lossy) {
          EXPECT_EQ(ReadFile(dir.Join("out/in.tmd")), bytes) << name;
        }
        ++files;
      }
    }
  }
  // Without this the test would pass with both corpus directories missing or every seed refused.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tamrosk2::tmdtool
