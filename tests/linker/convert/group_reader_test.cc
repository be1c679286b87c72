// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/group_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;
using platform::MemoryFileSystem;
using platform::OutputFile;
using testing::Sjis;
using testing::U32;

// Stays in GroupRun::fault when ReadGroups returns normally, so one string comparison checks both
// whether a run threw and which message it threw.
constexpr const char* kNoFault = "(no fault)";

// 32-bit little-endian words, as the group scratch file holds them.
std::string Words(const std::vector<uint32_t>& words) {
  std::string bytes;
  for (uint32_t word : words) bytes += U32(word);
  return bytes;
}

// What one ReadGrp call leaves behind. After a fault `result` is still -1, while `scratch`,
// `console` and `groupTotal` hold what was done up to the throw, so the tests can also check how
// far the reader came.
struct GroupRun {
  int32_t result = -1;
  int32_t groupTotal = 0;
  std::string scratch;  // the group scratch file as read back from the disk
  std::string console;
  std::string fault = kNoFault;
};

// Reads `text` as the GRP file "model.grp" into a group scratch file held in memory, with
// `groupTotal` as the groups of the run so far.
GroupRun ReadGrp(const std::string& text, int32_t packetCount = 1000, int32_t groupTotal = 0) {
  MemoryFileSystem files;
  RunOptions options;
  options.groupMode = 1;
  Console console;
  RunContext context{options, console, files};
  // ReadGroups adds its groups to this total instead of setting it: 3 before the call and a file
  // of 2 groups give 5.
  context.groupTotal = groupTotal;
  GroupRun run;
  {
    auto scratch = files.CreateScratch("~grp.tmp");
    // The context borrows the stream and `scratch` owns it. The stream dies at the end of this
    // block, so context.scratch must not be used behind it.
    context.scratch[kGrpScratch] = scratch.get();
    auto grp = InputFile::FromBytes(text, "model.grp");
    try {
      run.result = ReadGroups(context, *grp, packetCount);
    } catch (const Fault& fault) {
      run.fault = fault.bytes();
    }
    // Reached after a fault as well. The stream is closed before Contents looks at the file, so
    // the words written ahead of a throw can be compared too.
    EXPECT_TRUE(scratch->Close());
  }
  // A file that does not exist reads as empty here, so an empty `scratch` does not prove that the
  // file was made.
  run.scratch = files.Contents("~grp.tmp").value_or("");
  run.groupTotal = context.groupTotal;
  run.console = console.captured();
  return run;
}

// The first line gives G = 2 groups. The header "0 2 6" is a label, L = 2 description lines and C
// = 6 indices; "0-3" yields 0 to 3 and "5, 7" the other two. The scratch file gets C and then the
// indices, but neither the label nor L. With 8 packets, 7 is the highest index allowed.
TEST(ReadGroups, ExampleFile) {
  GroupRun run = ReadGrp("2\n0 2 6\n0-3\n5, 7\n1 1 1\n4\n", 8, 3);
  EXPECT_EQ(run.fault, kNoFault);
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.groupTotal, 5);
  EXPECT_EQ(run.scratch, Words({6, 0, 1, 2, 3, 5, 7, 1, 4}));
  EXPECT_EQ(run.console, "    1/    2\r    2/    2\r");
}

// A '-' makes a line a range even when it also holds a ','; failing that a ',' makes it a list,
// and a line with neither is a single index. A line without a usable number still yields index 0,
// so it counts towards C. A range whose end lies below its start gives the start alone: "5-2"
// gives 5, and in "1-4294967295" the end wraps to -1 and leaves 1. Likewise 4294967298 is 2^32 + 2
// and wraps to 2.
TEST(ReadGroups, DescriptionLineForms) {
  struct Case {
    const char* line;
    std::vector<uint32_t> indices;
  } cases[] = {
      // Ranges: a '-' anywhere on the line.
      {"3-3", {3}},
      {"5-2", {5}},
      {"2 - 7", {2, 3, 4, 5, 6, 7}},
      {"0-3 junk 9", {0, 1, 2, 3}},
      {"1,3-5", {1, 2, 3}},  // its first two numbers are its ends
      {"1,-3", {1, 2, 3}},
      {"4 -6", {4, 5, 6}},
      {"-5", {0, 1, 2, 3, 4, 5}},  // the minus ends the first token at once
      {"2-x5", {2, 3, 4, 5}},      // the end skips every non-digit
      {"2-@5", {2, 3, 4, 5}},
      {"3-", {3}},
      {"3-y", {3}},
      {"@-5", {0}},           // no first number, so no end either
      {"1-4294967295", {1}},  // the end wraps to -1
      // Lists: a ',' but no '-'.
      {"1,2,3", {1, 2, 3}},
      {"1, 2 ,3", {1, 2, 3}},
      {"1\t,\t2", {1, 2}},
      {" ,5", {5}},
      {"5,", {5}},
      {",,,", {0}},
      {"1,2x3,4", {1, 2, 4}},
      {"9, 8 7,6", {9, 8, 7, 6}},
      {"1,2 @ 3", {1, 2}},
      // Single indices: neither.
      {"7 8", {7}},
      {"  9  ", {9}},
      {"x7", {7}},
      {"00012", {12}},
      {"4294967298", {2}},           // beyond 32 bits wraps
      {"0000000000000000009", {9}},  // 19 characters fit
      {"", {0}},
      {"# 4", {0}},
      {"\r", {0}},
      {"   ", {0}},
      {"@5", {0}},
  };
  for (const Case& c : cases) {
    // A file of one group with one description line, whose C is the number of indices expected. A
    // line read as more or fewer indices therefore faults with a count mismatch, and wrong values
    // show up in the scratch words.
    std::string text = "1\ng 1 " + std::to_string(c.indices.size()) + "\n" + c.line + "\n";
    GroupRun run = ReadGrp(text);
    EXPECT_EQ(run.fault, kNoFault) << c.line;
    uint32_t count = static_cast<uint32_t>(c.indices.size());
    EXPECT_EQ(run.scratch, Words({count}) + Words(c.indices)) << c.line;
  }
}

// The scan for L and C starts at the first blank, or at the first tab if the line has no blank.
// "x\t9 1 2" thus loses the 9 along with its label and gives L = 1 and C = 2, while "group\t1\t2"
// is read from its tab. Missing numbers count as 0. Empty and comment lines are skipped ahead of a
// header, but among the L description lines an empty one is read and yields index 0.
TEST(ReadGroups, HeaderLines) {
  struct Case {
    const char* name;
    std::string text;
    std::string words;
  } cases[] = {
      {"label, blank, counts", "1\ngroup0 2 3\n0\n1-2\n", Words({3, 0, 1, 2})},
      {"no label needed", "1\n 2 5\n0-3\n4\n", Words({5, 0, 1, 2, 3, 4})},
      {"the scan starts at the first blank, past a tab", "1\nx\t9 1 2\n4,5\n", Words({2, 4, 5})},
      {"no blank: the scan starts at the first tab", "1\ngroup\t1\t2\n1,2\n", Words({2, 1, 2})},
      {"a number in the label is passed over", "1\n12 1 1\n3\n", Words({1, 3})},
      {"numbers behind C are ignored", "1\ng 2 3 99\n0\n1-2\n", Words({3, 0, 1, 2})},
      {"a comment ends the header", "1\ng 1 1 # 7\n6\n", Words({1, 6})},
      {"signs and words before the counts", "1\ng lines=+1 count=+1\n2\n", Words({1, 2})},
      {"L = 0 and C = 0", "1\ng 0 0\n", Words({0})},
      {"blanks only: an empty group", "1\n   \n", Words({0})},
      {"a header without numbers: an empty group", "1\nempty group\n", Words({0})},
      {"empty, comment and carriage-return lines before a header are skipped",
       "2\n\n# 1 1\n\r\ng 1 1\n4\n\n#\n   \n", Words({1, 4, 0})},
      {"a description line may be empty: exactly L lines are read", "2\ng 2 2\n4\n\ng 0 0\n",
       Words({2, 4, 0, 0})},
      {"a description line may look like a header", "2\ng 1 1\ng 0 0\ng 0 0\n", Words({1, 0, 0})},
      {"the last line needs no line feed", "1\ng 1 1\n5", Words({1, 5})},
  };
  for (const Case& c : cases) {
    GroupRun run = ReadGrp(c.text);
    EXPECT_EQ(run.fault, kNoFault) << c.name;
    EXPECT_EQ(run.scratch, c.words) << c.name;
  }
}

// The first line that starts with a number or a minus gives G, and lines before it are passed
// over, even "@GRP940102 3" with its digits. The token limit that faults in header and description
// lines does not apply here. With G = 0 nothing behind the line is read as a group, so "anything"
// is no error.
TEST(ReadGroups, GroupCountLine) {
  struct Case {
    const char* name;
    std::string text;
    int32_t groups;
    std::string words;
  } cases[] = {
      {"lines before it are skipped", "@GRP940102 3\n# 3 groups\n\n\r\ngroups:\n1\ng 0 0\n", 1,
       Words({0})},
      {"text behind the number is ignored", "2groups 7\ng 0 0\ng 1 1\n3\n", 2, Words({0, 1, 3})},
      {"no length limit", "0000000000000000000001\ng 0 0\n", 1, Words({0})},
      {"a lone minus is 0", "- 3\n", 0, ""},
      {"no groups", "0\nanything\n", 0, ""},
  };
  for (const Case& c : cases) {
    // Starting from 10 groups tells adding from overwriting: the file with two groups must return
    // 2 but leave a total of 12.
    GroupRun run = ReadGrp(c.text, 1000, 10);
    EXPECT_EQ(run.fault, kNoFault) << c.name;
    EXPECT_EQ(run.result, c.groups) << c.name;
    EXPECT_EQ(run.groupTotal, 10 + c.groups) << c.name;
    EXPECT_EQ(run.scratch, c.words) << c.name;
  }
  // Progress is printed behind a finished group, so a file without groups prints nothing.
  EXPECT_EQ(ReadGrp("0\n").console, "");
  // The run-wide total wraps like any 32-bit counter instead of overflowing.
  EXPECT_EQ(ReadGrp("1\ng 0 0\n", 1000, 2147483647).groupTotal, -2147483647 - 1);
}

// The `words` column fixes the order of the work. Both counts are checked before C is written, and
// an index is written after its own checks, so what precedes a bad one stays in the file.
// "0-2000000000" with C = 2 writes 2, 0, 1 and stops at the third index instead of walking the
// range. When an index is both beyond C and beyond the packets, the count mismatch is reported.
TEST(ReadGroups, Faults) {
  // Names the input file, since this message is about the file as a whole. The mismatch and index
  // messages carry the group's number instead, counted from 0 within the file.
  const std::string kEnded = FormatMessage(Msg::kFileEnded, {"model.grp"});
  const std::string kNegative = FormatMessage(Msg::kGrpNegativeCount);
  struct Case {
    const char* name;
    std::string text;
    // One more than the highest index allowed; with 3 packets "2-3" writes 2 and faults at 3. Zero
    // and negative values allow no index.
    int32_t packetCount;
    std::string fault;
    std::string words;  // what reached the scratch file before the fault
  } cases[] = {
      {"header without blank or tab", "1\nabc\n", 10, FormatMessage(Msg::kGrpDescriptionError), ""},
      {"second header without blank or tab", "2\ng 1 1\n0\n2,3\n", 10,
       FormatMessage(Msg::kGrpDescriptionError), Words({1, 0})},
      // Negative counts, before anything of their group is written.
      {"negative G", "-1\ng 0 0\n", 10, kNegative, ""},
      {"negative L", "1\ng -1 0\n", 10, kNegative, ""},
      {"negative C", "1\ng 0 -1\n", 10, kNegative, ""},
      {"C wraps negative", "1\ng 0 4294967295\n", 10, kNegative, ""},
      {"negative counts in the second group", "2\ng 1 1\n0\ng 1 -2\n5\n", 10, kNegative,
       Words({1, 0})},
      // Counts that do not match the indices.
      {"L = 0 and C = 1", "1\ng 0 1\n", 10, FormatMessage(Msg::kGrpCountMismatch, {0}), Words({1})},
      {"fewer indices", "1\ng 2 5\n0\n1\n", 10, FormatMessage(Msg::kGrpCountMismatch, {0}),
       Words({5, 0, 1})},
      {"one index more in a list", "1\ng 1 1\n3,4\n", 10,
       FormatMessage(Msg::kGrpCountMismatch, {0}), Words({1, 3})},
      {"a range far beyond C stops at once", "1\ng 1 2\n0-2000000000\n", 2147483647,
       FormatMessage(Msg::kGrpCountMismatch, {0}), Words({2, 0, 1})},
      {"a second line beyond C", "1\ng 2 1\n6\n7\n", 10, FormatMessage(Msg::kGrpCountMismatch, {0}),
       Words({1, 6})},
      {"L = 5 and C = 0 from a tab label", "1\n0\t2 5\n0\n1\n2\n3\n4\n", 10,
       FormatMessage(Msg::kGrpCountMismatch, {0}), Words({0})},
      {"the group number counts within the file", "2\ng 1 1\n0\ng 1 2\n1\n", 10,
       FormatMessage(Msg::kGrpCountMismatch, {1}), Words({1, 0, 2, 1})},
      // Indices outside the packets of the RSD file.
      {"index at the packet count", "1\ng 1 2\n2-3\n", 3,
       FormatMessage(Msg::kGroupIndexInvalid, {0, 3}), Words({2, 2})},
      {"negative index by wrapping", "1\ng 1 1\n4294967295\n", 10,
       FormatMessage(Msg::kGroupIndexInvalid, {0, -1}), Words({1})},
      {"no packets", "1\ng 1 1\n0\n", 0, FormatMessage(Msg::kGroupIndexInvalid, {0, 0}),
       Words({1})},
      {"a negative packet count counts as none", "1\ng 1 1\n0\n", -4,
       FormatMessage(Msg::kGroupIndexInvalid, {0, 0}), Words({1})},
      {"index message of the second group", "2\ng 0 0\ng 1 1\n9\n", 5,
       FormatMessage(Msg::kGroupIndexInvalid, {1, 9}), Words({0, 1})},
      {"the count is checked before the packets", "1\ng 1 1\n0,7\n", 1,
       FormatMessage(Msg::kGrpCountMismatch, {0}), Words({1, 0})},
      {"a range end at the largest index does not overflow", "1\ng 1 3\n2147483645-2147483647\n",
       2147483647, FormatMessage(Msg::kGroupIndexInvalid, {0, 2147483647}),
       Words({3, 2147483645, 2147483646})},
      // Tokens of 20 characters.
      {"first index", "1\ng 1 1\n00000000000000000001\n", 10, FormatMessage(Msg::kTokenTooLong),
       Words({1})},
      {"range end", "1\ng 1 1\n0-00000000000000000005\n", 10, FormatMessage(Msg::kTokenTooLong),
       Words({1, 0})},
      {"header count", "1\ng 00000000000000000001 0\n", 10, FormatMessage(Msg::kTokenTooLong), ""},
      // Files that end before a line that is still needed.
      {"empty file", "", 10, kEnded, ""},
      {"no group count line", "@GRP940102\n# 1\n\nnone\n", 10, kEnded, ""},
      {"no header line", "1\n", 10, kEnded, ""},
      {"only empty lines where a header is expected", "1\n\n# g 0 0\n\r\n", 10, kEnded, ""},
      {"no second header line", "2\ng 0 0\n", 10, kEnded, Words({0})},
      {"a description line missing", "1\ng 2 2\n0\n", 10, kEnded, Words({2, 0})},
      {"a huge G", "2000000000\ng 0 0\n", 10, kEnded, Words({0})},
      {"huge L and C", "1\ng 2000000000 2000000000\n0\n1\n", 10, kEnded, Words({2000000000, 0, 1})},
  };
  for (const Case& c : cases) {
    // Starts from a total of 0; how a fault affects the total is not compared here.
    GroupRun run = ReadGrp(c.text, c.packetCount);
    EXPECT_EQ(run.fault, c.fault) << c.name;
    EXPECT_EQ(run.scratch, c.words) << c.name;
  }
}

// The Faults table builds its expectations with FormatMessage and so would follow a change of
// wording. These literal texts would not, and they also show where the group number and the index
// are inserted.
TEST(ReadGroups, MessageTexts) {
  EXPECT_EQ(ReadGrp("1\ng -1 0\n").fault, Sjis("GRPﾌｧｲﾙの個数指定が負の値です.\n"));
  EXPECT_EQ(ReadGrp("1\ng 1 1\n7\n", 7).fault, Sjis("GRP Group No.0 : ﾎﾟﾘｺﾞﾝ番号 7 が不正です.\n"));
  EXPECT_EQ(ReadGrp("2\ng 0 0\ng 0 1\n").fault,
            Sjis("GRP Group No.1 : ポリゴン数とポリゴン記述行の内容が不一致です.\n"));
  EXPECT_EQ(ReadGrp("1\nabc\n").fault, Sjis("GRPﾌｧｲﾙの記述に間違いがあります.\n"));
  EXPECT_EQ(ReadGrp("1\n").fault, Sjis("model.grp:ﾌｧｲﾙが途中で終わっています.\n"));
}

// A line ends in a carriage return, not a line feed, so on a terminal the next one overwrites it.
// Both numbers are padded to five places.
TEST(ReadGroups, ProgressAfterEachGroup) {
  GroupRun run = ReadGrp("3\ng 0 0\ng 1 1\n0\ng 0 0\n");
  EXPECT_EQ(run.console, "    1/    3\r    2/    3\r    3/    3\r");
  // A fault in a group stops before its progress line.
  EXPECT_EQ(ReadGrp("3\ng 0 0\ng 1 2\n0\ng 0 0\n").console, "    1/    3\r");
}

// Two files go into one stream, as in a run over several models. The second call must neither
// empty the file nor rewind it, and must leave no mark between the files: 2 0 1 from the first is
// followed directly by 1 0 and 1 1.
TEST(ReadGroups, AppendsToWhatTheScratchFileHolds) {
  MemoryFileSystem files;
  RunOptions options;
  Console console;
  RunContext context{options, console, files};
  auto scratch = files.CreateScratch("~grp.tmp");
  context.scratch[kGrpScratch] = scratch.get();
  auto first = InputFile::FromBytes("1\ng 1 2\n0-1\n", "a.grp");
  auto second = InputFile::FromBytes("2\ng 1 1\n0\ng 1 1\n1\n", "b.grp");
  EXPECT_EQ(ReadGroups(context, *first, 2), 1);
  // Returns the groups of this file, 2, while the context's total grows to 1 + 2 = 3.
  EXPECT_EQ(ReadGroups(context, *second, 2), 2);
  EXPECT_EQ(context.groupTotal, 3);
  ASSERT_TRUE(scratch->Close());
  EXPECT_EQ(files.Contents("~grp.tmp").value_or(""), Words({2, 0, 1, 1, 0, 1, 1}));
}

}  // namespace
}  // namespace tamrosk2
