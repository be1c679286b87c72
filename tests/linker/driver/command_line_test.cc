// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "linker/run/fault.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::Sjis;

// Checks how the words of a command line become a checked set of options. ScanOptions sorts the
// words into a CommandLine that holds a request, the options and the RSD names, or a usage request
// with a hint; FailWithUsage turns such a usage request into a thrown Fault. NormaliseRsdName then
// completes a model name, and CheckOutputPaths refuses output and side file paths that are too
// long or would collide. Most tests walk a table of cases and add the case to the failure message,
// since one assertion serves many inputs.
TEST(FailWithUsage, EndsTheRunWithTheFifteenLinesAndTheHintOfTheProblem) {
  std::string usage = testing::UsageBytes();
  // The full-width blank of the last line is the two bytes 0x81 0x40.
  EXPECT_NE(usage.find("\n\x81\x40"), std::string::npos);
  CommandLine wrong;
  wrong.request = Request::kUsage;
  wrong.usageHint = Msg::kHintNotAnOption;
  wrong.wrongArgument = "-x";
  try {
    FailWithUsage(wrong);
  } catch (const Fault& fault) {
    // The hint is kept apart from the message: bytes() has to equal the usage text exactly, so
    // anything about "-x" may appear in HintText alone.
    EXPECT_EQ(fault.bytes(), usage);
    EXPECT_EQ(fault.HintText(Texts::kEnglish),
              "Hint: \"-x\" is not an option (tamrosk2 --help lists them).\n");
  }
}

TEST(ScanOptions, FillsTheOptionsAndTakesTheRestAsNames) {
  struct Case {
    std::vector<std::string> args;
    RunOptions expected;
    std::vector<std::string> names;
  };
  // Starts from default options and edits them, so a case spells out just the fields that its
  // arguments change.
  auto options = [](auto edit) {
    RunOptions o;
    edit(o);
    return o;
  };
  // An option that takes a name swallows the next word whatever it looks like: in "-o -g x.rsd"
  // the output path is "-g" and groupMode keeps its default. The first word that is neither an
  // option nor such a name ends the scan, so in "a.rsd -g" the "-g" is an RSD name.
  Case cases[] = {
      {{"car.rsd"}, RunOptions{}, {"car.rsd"}},
      {{"-o", "-g", "x.rsd"}, options([](RunOptions& o) { o.outputPath = "-g"; }), {"x.rsd"}},
      {{"a.rsd", "-g"}, RunOptions{}, {"a.rsd", "-g"}},
      {{"-g", "-g", "a", "b", "-o"},
       options([](RunOptions& o) { o.groupMode = 1; }),
       {"a", "b", "-o"}},
      {{"-v", "a", "-n", "b", "m"},
       options([](RunOptions& o) {
         // -v and -n have a flag each but share one path field, so the later option decides the
         // path: "-v a -n b" leaves "b".
         o.vertexSideFile = o.normalSideFile = 1;
         o.vertexSidePath = "b";
       }),
       {"m"}},
      {{"-n", "b", "-v", "a", "m"},
       options([](RunOptions& o) {
         // The same two options the other way round leave "a", which shows that order decides and
         // not a precedence of -n over -v.
         o.vertexSideFile = o.normalSideFile = 1;
         o.vertexSidePath = "a";
       }),
       {"m"}},
      {{"-p", "prim.bin", "-o", "out.tmd", "-o", "last.tmd", "m"},
       options([](RunOptions& o) {
         // A repeated -o is no error; "last.tmd" replaces "out.tmd".
         o.primitiveSideFile = 1;
         o.primitiveSidePath = "prim.bin";
         o.outputPath = "last.tmd";
       }),
       {"m"}},
      {{"-o", "", "m"}, options([](RunOptions& o) { o.outputPath = ""; }), {"m"}},
  };
  for (const Case& c : cases) {
    CommandLine scanned = ScanOptions(c.args);
    std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(scanned.request, Request::kLink) << where;
    // Compared field by field, so that a failure names the option that went wrong. The quiet flag
    // is left to a test of its own.
    EXPECT_EQ(scanned.options.outputPath, c.expected.outputPath) << where;
    EXPECT_EQ(scanned.options.groupMode, c.expected.groupMode) << where;
    EXPECT_EQ(scanned.options.primitiveSideFile, c.expected.primitiveSideFile) << where;
    EXPECT_EQ(scanned.options.primitiveSidePath, c.expected.primitiveSidePath) << where;
    EXPECT_EQ(scanned.options.vertexSideFile, c.expected.vertexSideFile) << where;
    EXPECT_EQ(scanned.options.normalSideFile, c.expected.normalSideFile) << where;
    EXPECT_EQ(scanned.options.vertexSidePath, c.expected.vertexSidePath) << where;
    EXPECT_EQ(scanned.rsdNames, c.names) << where;
  }
}

// The first wrong word decides, and the hint names it.
TEST(ScanOptions, AsksForTheUsageTextAndNamesWhatWasWrong) {
  // The wrong word stays empty where no single word is to blame, as with no arguments or no RSD
  // name. A name has to be a word of its own, so "-ofile" is an unknown option, and "--" does not
  // end the options but is unknown too. In "--quiet -x -o" the scan reports "-x" and never gets to
  // the missing name of "-o".
  struct Case {
    std::vector<std::string> args;
    Msg hint;
    std::string wrong;
  } cases[] = {
      {{}, Msg::kHintNoArguments, ""},
      {{"-G", "a.rsd"}, Msg::kHintNotAnOption, "-G"},
      {{"-ofile", "a.rsd"}, Msg::kHintNotAnOption, "-ofile"},
      {{"-", "a.rsd"}, Msg::kHintNotAnOption, "-"},
      {{"-x"}, Msg::kHintNotAnOption, "-x"},
      {{"--", "a"}, Msg::kHintNotAnOption, "--"},
      {{"-g", "-q", "a.rsd"}, Msg::kHintNotAnOption, "-q"},
      {{"--quiet", "-x", "-o"}, Msg::kHintNotAnOption, "-x"},
      {{"-g"}, Msg::kHintNoRsdName, ""},
      {{"-o", "x.tmd"}, Msg::kHintNoRsdName, ""},
      {{"--quiet"}, Msg::kHintNoRsdName, ""},
      {{"-o"}, Msg::kHintNameMissing, "-o"},
      {{"-g", "-p"}, Msg::kHintNameMissing, "-p"},
      {{"-v", "a", "-n"}, Msg::kHintNameMissing, "-n"},
      {{"-o", "a.tmd", "--depfile"}, Msg::kHintNameMissing, "--depfile"},
  };
  for (const Case& c : cases) {
    std::string where = ::testing::PrintToString(c.args);
    CommandLine scanned = ScanOptions(c.args);
    EXPECT_EQ(scanned.request, Request::kUsage) << where;
    EXPECT_EQ(scanned.usageHint, c.hint) << where;
    EXPECT_EQ(scanned.wrongArgument, c.wrong) << where;
  }
}

TEST(ScanOptions, TakesQuietAsAFlagAndAsANameWhereANameIsTaken) {
  EXPECT_EQ(ScanOptions({"--quiet", "-g", "m"}).options.quiet, 1);
  EXPECT_EQ(ScanOptions({"-g", "m"}).options.quiet, 0);
  // -o takes its name before that word could be read as an option, so the quiet flag stays 0.
  CommandLine named = ScanOptions({"-o", "--quiet", "m"});
  EXPECT_EQ(named.options.quiet, 0);
  EXPECT_EQ(named.options.outputPath, "--quiet");
  EXPECT_EQ(ScanOptions({"m", "--quiet"}).rsdNames, (std::vector<std::string>{"m", "--quiet"}));
  EXPECT_EQ(ScanOptions({"--quiet", "--help"}).request, Request::kHelp);
}

// The suffix is looked for before lowercasing, and just in the spellings ".rsd" and ".RSD":
// "Model.Rsd" has neither, gets ".rsd" added and ends as "model.rsd.rsd". A match anywhere in the
// name is enough, even in a directory, so "dir.rsd\Car" gets no suffix.
TEST(NormaliseRsdName, CompletesAndLowercases) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"model", "model.rsd"},
      {"Model.RSD", "model.rsd"},
      {"Model.Rsd", "model.rsd.rsd"},
      {"CAR.RSD.OLD", "car.rsd.old"},
      {"dir.rsd\\Car", "dir.rsd\\car"},
      {"MODELS\\CAR", "models\\car.rsd"},
      {"-g", "-g.rsd"},
      // Bytes of a double-byte character between 'A' and 'Z' are lowercased like any other.
      {"\x83\x41.rsd", "\x83\x61.rsd"},
      {"\xC0Z", "\xC0z.rsd"},
  };
  for (Case c : cases) {
    // NormaliseRsdName edits its argument in place; the copy keeps the original name for the
    // failure message.
    std::string name = c.name;
    NormaliseRsdName(name);
    EXPECT_EQ(name, c.expected) << c.name;
  }
}

TEST(CheckOutputPaths, RefusesNamesThatDoNotFit) {
  platform::MemoryFileSystem files;
  // The limit lies between these two: 511 characters are accepted, 512 are refused.
  std::string fits(511, 'a');
  std::string tooLong(512, 'a');
  RunOptions ok;
  ok.outputPath = fits;
  ok.primitiveSidePath = tooLong;  // unused: -p was not given
  EXPECT_NO_THROW(CheckOutputPaths(ok, "/work", files));

  // Expects a fault whose message shows the refused path in full; a call that returns normally is
  // recorded as a failure.
  auto expectTooLong = [&](RunOptions options, const std::string& shown) {
    try {
      CheckOutputPaths(options, "/work", files);
      ADD_FAILURE() << "accepted";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(), shown + Sjis(":ﾌｧｲﾙ名が長すぎます.\n"));
    }
  };
  RunOptions output;
  output.outputPath = tooLong;
  expectTooLong(output, tooLong);
  RunOptions primitive;
  // The flag has to be set, because a side path without its option is not checked. The extra "p"
  // proves that the message names this path.
  primitive.primitiveSideFile = 1;
  primitive.primitiveSidePath = tooLong + "p";
  expectTooLong(primitive, tooLong + "p");
  RunOptions vertex;
  vertex.vertexSideFile = 1;
  vertex.vertexSidePath = tooLong + "v";
  expectTooLong(vertex, tooLong + "v");
}

TEST(CheckOutputPaths, RefusesSideFilesOnTheOutputAndScratchNames) {
  platform::MemoryFileSystem files;
  // Paths are compared after they are resolved against /work, with '\' read as '/': "out\a.tmd"
  // and "./out/x/../a.tmd" both become /work/out/a.tmd. The message still shows the side path as
  // it was given.
  struct Case {
    std::string output;
    std::string primitive;  // empty: no -p
    std::string vertex;     // empty: no -v
    std::string expected;   // readable message, empty: accepted
  } cases[] = {
      {"a.tmd", "prim.bin", "vert.bin", ""},
      {"a.tmd", "vert.bin", "vert.bin", ""},  // -p and -v may share a path
      {"a.tmd", "a.tmd", "", "a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"},
      {"out\\a.tmd", "", "./out/x/../a.tmd", "./out/x/../a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"},
      {"a.tmd", "/work/a.tmd", "", "/work/a.tmd:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n"},
      {"~prim.tmp", "", "", "~prim.tmp:作業ﾌｧｲﾙと同じ名前です.\n"},
      {"a.tmd", ".\\~grp.tmp", "", ".\\~grp.tmp:作業ﾌｧｲﾙと同じ名前です.\n"},
      {"a.tmd", "", "/work/~noml.tmp", "/work/~noml.tmp:作業ﾌｧｲﾙと同じ名前です.\n"},
      {"a.tmd", "", "sub/~vert.tmp", ""},  // another directory's file of that name
      {"a.tmd", "", "~ply.tmp", ""},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.outputPath = c.output;
    // An empty string in the table leaves the flag at 0, as if the option had not been given.
    options.primitiveSideFile = !c.primitive.empty();
    options.primitiveSidePath = c.primitive;
    options.vertexSideFile = !c.vertex.empty();
    options.vertexSidePath = c.vertex;
    try {
      CheckOutputPaths(options, "/work", files);
      // Reached just when nothing was thrown, so a case that expects a message fails here.
      EXPECT_EQ(c.expected, "") << c.output << " " << c.primitive << " " << c.vertex;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(), Sjis(c.expected))
          << c.output << " " << c.primitive << " " << c.vertex;
    }
  }
}

// On the disk: a symbolic link exists only there, not in the file system held in memory.
TEST(CheckOutputPaths, RefusesASideFileThatIsTheOutputUnderAnotherName) {
  testing::TempDir dir;
  // The target has to exist, so that both names lead to one real file. Their texts differ even
  // when resolved, so comparing text alone would accept the pair.
  testing::WriteFile(dir.Join("real.tmd"), "x");
  std::filesystem::create_symlink(dir.Join("real.tmd"), dir.Join("link.tmd"));
  RunOptions options;
  options.outputPath = dir.Join("real.tmd");
  options.primitiveSideFile = 1;
  options.primitiveSidePath = dir.Join("link.tmd");
  EXPECT_THROW(CheckOutputPaths(options, dir.path(), platform::RealFiles()), Fault);
}

}  // namespace
}  // namespace tamrosk2
