// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's console under a pseudo-terminal and through a pipe, in Japanese, English
// and C locales built for the tests: a person's terminal gets texts it can show, everything
// else the exact Shift-JIS bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::RunResult;
using testing::RunSetup;
using testing::Sjis;
using testing::TempDir;

// Names the form of the texts a run is expected to print. It picks the branch in HelpText,
// FaultText and SlashHint and fills the expectation columns of kCases.
enum class Shown { kShiftJis, kJapanese, kEnglish };

// "%5d/%5d\r" or "%5d/%5d byte\r", without its carriage return.
bool IsProgressLine(std::string_view line) {
  // " byte" is five characters long. With it gone, the byte count and the item count go through
  // the same check.
  if (line.ends_with(" byte")) line.remove_suffix(5);
  // Consumes one padded number from the front of `line`, which it holds by reference, so calling
  // it twice reads both sides of the slash. For "    8/    8" the first call leaves "/    8" and
  // the second, after the slash is removed, leaves nothing.
  auto number = [&line]() {
    while (line.starts_with(' ')) line.remove_prefix(1);
    // %d prints a minus sign for a negative value, so one is accepted after the padding.
    if (line.starts_with('-')) line.remove_prefix(1);
    size_t digits = line.find_first_not_of("0123456789");
    // The search gives 0 when something other than a digit comes first. It gives npos both for an
    // empty rest and for a rest of digits only, so emptiness needs its own test.
    if (digits == 0 || line.empty()) return false;
    line.remove_prefix(digits == std::string_view::npos ? line.size() : digits);
    return true;
  };
  if (!number() || !line.starts_with('/')) return false;
  line.remove_prefix(1);
  // Nothing may follow the second number: "8/8" passes, "8/8 items" does not.
  return number() && line.empty();
}

// The text without its progress lines, whose number depends on timing. Each starts where a
// line or another progress line ends.
std::string WithoutProgress(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    // Either character ends a piece and stays part of it, so the pieces that are kept join up to
    // the original bytes. A tail without a terminator is one last piece.
    size_t end = text.find_first_of("\r\n");
    std::string_view piece = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    // Only a piece that ends in '\r' can be progress; the same digits ending in '\n' are ordinary
    // text and stay. After a final "  308/  308 byte\r\n" the count goes and the lone "\n"
    // remains.
    if (!(piece.ends_with('\r') && IsProgressLine(piece.substr(0, piece.size() - 1)))) {
      kept.append(piece);
    }
    text.remove_prefix(piece.size());
  }
  return kept;
}

// The pseudo-terminal's "\r\n" is the program's "\n" again.
std::string FromPseudoTerminal(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops only the '\r' directly before a '\n'. The '\r' that ends a progress line must survive,
    // because WithoutProgress recognises the line by it. A count followed by a line end arrives as
    // "\r\r\n" and becomes "\r\n".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string FromTerminal(std::string_view text) {
  // Line ends are restored first. Otherwise every ordinary line would end in '\r' too, and one
  // that looks like "8/8" would be dropped as progress.
  return WithoutProgress(FromPseudoTerminal(text));
}

const std::string kUsageJapanese = testing::UsageText();

// Compared in full with the program's output by the help cases and the usage hint cases, so a
// change to the program's English usage must be repeated here letter for letter.
const std::string kUsageEnglish =
    "Updated 2000/8/18\n"
    "Usage: tamrosk2 [options] RSD_name [RSD_name ...]\n"
    "Options:\n"
    "  -o TMD_name\n"
    "        names the TMD file to write (default: a.tmd).\n"
    "  -g\n"
    "        makes one TMD object of each group instead of each RSD file.\n"
    "  -p name\n"
    "        also writes the primitive section to the file name.\n"
    "  -v name\n"
    "        also writes the vertex section to the file name.\n"
    "  -n name\n"
    "        also writes the vertex and normal sections to the file name.\n"
    "  --depfile name\n"
    "        also writes the names of the files read, as make rules.\n"
    "  --help, --version\n"
    "        prints this text, or the version, and exits.\n"
    "The names of -p, -v, -n and --depfile may have any extension,\n"
    "but they cannot be left out.\n";

// The expected output of --help. Both Japanese forms share the same banner bytes and differ only
// in the encoding of the usage; English has a banner of its own.
std::string HelpText(Shown shown) {
  switch (shown) {
    case Shown::kShiftJis:
      return testing::BannerBytes() + testing::UsageBytes();
    case Shown::kJapanese:
      return testing::BannerBytes() + kUsageJapanese;
    case Shown::kEnglish:
      // English leaves the switch for the return below it, so that every path through the function
      // returns a string.
      break;
  }
  // The English banner is also spelled out in FaultText and in the hint test; the three must
  // change together.
  return "tamrosk2 version 1.2\nRSD to TMD model linker\n" + kUsageEnglish;
}

// The example cube read completely, then a second model that is missing; without progress.
std::string FaultText(Shown shown) {
  // These lines are plain ASCII, the same bytes in Shift-JIS and UTF-8, so both Japanese forms use
  // them as they are and only the fault message needs Sjis().
  const std::string japaneseStages =
      "Read RSD file [cube\\cube] :\nReading Vertex data\nReading Normal data\n"
      "Reading Primitive data\nRead RSD file [missing] :\n";
  switch (shown) {
    case Shown::kShiftJis:
      return testing::BannerBytes() + japaneseStages +
             Sjis("missing.rsd:指定のRSDﾌｧｲﾙを開けません.\n");
    case Shown::kJapanese:
      return testing::BannerBytes() + japaneseStages + "missing.rsd:指定のRSDﾌｧｲﾙを開けません.\n";
    case Shown::kEnglish:
      break;
  }
  return "tamrosk2 version 1.2\nRSD to TMD model linker\n"
         "Reading RSD file [cube\\cube]:\nReading vertices\nReading normals\nReading primitives\n"
         "Reading RSD file [missing]:\n"
         "missing.rsd: cannot open the RSD file.\n";
}

// GoogleTest builds a new fixture object for each test, so each starts with a directory of its own
// holding just the cube. The runs inside one test share that directory.
class ConsoleTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Being set is enough to skip, whatever the value.
    if (std::getenv("TAMROSK2_TEST_WRAPPER") != nullptr) {
      GTEST_SKIP()
          << "a POSIX terminal and POSIX locales mean nothing to a program under a wrapper";
    }
    locales_ = testing::TestLocales();
    if (locales_.empty()) GTEST_SKIP() << "localedef could not build the test locales";
    // The files land in a subdirectory `cube`, which is why the tests name the model "cube\\cube".
    // Without options, copy takes the files directly in the directory but does not descend into
    // subdirectories.
    std::filesystem::copy(std::string(TAMROSK2_SOURCE_DIR) + "/examples/cube", dir_.Join("cube"));
  }

  // The environment of a run: only `variables` of the locale's, with the test locales.
  RunSetup SetupFor(const std::vector<std::string>& variables, bool terminal) const {
    RunSetup setup;
    setup.terminal = terminal;
    // A bare name stands for a variable that is to be absent, so the locale of the person running
    // the tests cannot decide the result.
    setup.environment = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE",
                         "LANG",   "LANGUAGE",    "LOCPATH=" + locales_};
    // The case's own variables come last because they have to win over the defaults:
    // "LOCPATH=/nonexistent" replaces the path of the test locales, and "LANG=..." the bare LANG.
    setup.environment.insert(setup.environment.end(), variables.begin(), variables.end());
    return setup;
  }

  TempDir dir_;
  std::string locales_;
};

// One environment and the texts expected from it on each kind of output.
struct Case {
  std::vector<std::string> variables;
  Shown terminal;  // what a terminal shows
  Shown pipe;      // what a pipe receives
};

// On a terminal LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is a list whose first known
// entry wins: in "fr:en:ja" there is no French, so English is taken before Japanese is reached.
// With "fr" alone the result is English, not the Japanese of LANG. In the C or POSIX locale
// LANGUAGE has no effect. Pipes leave Shift-JIS only where TAMROSK2_MESSAGES holds a known value,
// which is matched with its case, so "EN" changes nothing.
const Case kCases[] = {
    {{"LANG=ja_JP.UTF-8"}, Shown::kJapanese, Shown::kShiftJis},
    {{"LANG=ja_JP.SJIS"}, Shown::kShiftJis, Shown::kShiftJis},
    {{"LANG=en_US.UTF-8"}, Shown::kEnglish, Shown::kShiftJis},
    {{}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=C.UTF-8"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=POSIX", "LANGUAGE=ja"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=en_US.UTF-8", "LANGUAGE=ja"}, Shown::kJapanese, Shown::kShiftJis},
    {{"LANG=ja_JP.UTF-8", "LANGUAGE=fr:en:ja"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=ja_JP.UTF-8", "LANGUAGE=fr"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LANG=en_US.UTF-8", "LC_ALL=ja_JP.UTF-8"}, Shown::kJapanese, Shown::kShiftJis},
    // A locale that cannot be set up: English, whatever LANGUAGE says.
    {{"LANG=ja_XX.UTF-8", "LANGUAGE=ja"}, Shown::kEnglish, Shown::kShiftJis},
    {{"LC_ALL=ja_JP.UTF-8", "LOCPATH=/nonexistent"}, Shown::kEnglish, Shown::kShiftJis},
    // The variable forces the texts, terminal or not; an unknown value counts as unset.
    {{"LANG=ja_JP.UTF-8", "TAMROSK2_MESSAGES=en"}, Shown::kEnglish, Shown::kEnglish},
    {{"LANG=ja_JP.UTF-8", "TAMROSK2_MESSAGES=sjis"}, Shown::kShiftJis, Shown::kShiftJis},
    {{"LANG=C", "TAMROSK2_MESSAGES=ja"}, Shown::kJapanese, Shown::kJapanese},
    {{"LANG=ja_JP.UTF-8", "TAMROSK2_MESSAGES=EN"}, Shown::kJapanese, Shown::kShiftJis},
    {{"LANG=C", "TAMROSK2_MESSAGES="}, Shown::kEnglish, Shown::kShiftJis},
};

TEST_F(ConsoleTexts, TerminalsFollowTheLocaleAndPipesGetTheExactBytes) {
  for (const Case& c : kCases) {
    std::string where = ::testing::PrintToString(c.variables);
    for (bool terminal : {true, false}) {
      RunSetup setup = SetupFor(c.variables, terminal);
      Shown shown = terminal ? c.terminal : c.pipe;
      // The first model is read to its end and the second is missing, so one run covers the stage
      // lines, the progress counts and a fault message.
      RunResult fault = testing::RunTamrosk2With(dir_.path(), {"cube\\cube", "missing"}, setup);
      RunResult help = testing::RunTamrosk2With(dir_.path(), {"--help"}, setup);
      EXPECT_EQ(fault.status, 1) << where;
      EXPECT_EQ(help.status, 0) << where;
      if (terminal) {
        EXPECT_EQ(FromTerminal(fault.output), FaultText(shown)) << where << " on a terminal";
        EXPECT_EQ(FromTerminal(help.output), HelpText(shown)) << where << " on a terminal";
      } else {
        // Through a pipe every progress line is there, byte for byte.
        RunResult plain =
            testing::RunTamrosk2With(dir_.path(), {"cube\\cube", "missing"}, SetupFor({}, false));
        // The texts and the progress are checked apart, because `shown` may be a forced language
        // whose texts differ from those of `plain`.
        EXPECT_EQ(WithoutProgress(fault.output), FaultText(shown)) << where << " through a pipe";
        // The difference in size is the number of progress bytes. It must equal that of the run
        // without locale variables, even where the texts are in another language.
        EXPECT_EQ(fault.output.size() - WithoutProgress(fault.output).size(),
                  plain.output.size() - WithoutProgress(plain.output).size());
        // Only Shift-JIS texts can match the plain run as a whole; forced English or UTF-8 differs
        // outside the counts.
        if (shown == Shown::kShiftJis) {
          EXPECT_EQ(fault.output, plain.output) << where;
        }
        EXPECT_EQ(help.output, HelpText(shown)) << where << " through a pipe";
      }
    }
  }
}

// A run that a hint line may follow on a terminal: the texts after the banner (none with
// --quiet), readable, without the hint, and the hint line (empty: none).
struct HintCase {
  std::vector<std::string> args;
  std::string japanese;
  std::string english;
  std::string japaneseHint;
  std::string englishHint;
};

// `command` must arrive already quoted for a shell. The Japanese text is returned readable; the
// test converts the complete expected output to Shift-JIS at once where needed.
std::string SlashHint(Shown shown, const std::string& command) {
  if (shown == Shown::kEnglish) {
    return "Hint: an RSD name separates its directories with '\\', not '/'; try: " + command + "\n";
  }
  return "ヒント: RSDファイル名のディレクトリの区切りは'/'ではなく'\\'です. "
         "次のように実行してください: " +
         command + "\n";
}

// The suggested commands keep the user's options and put names in single quotes. A quote inside a
// name closes the quoting, is escaped and reopens it: it's.tmd becomes 'it'\''s.tmd'. Where
// several words are not options, the first is named, so "-g -x -G car" gives a hint about -x.
std::vector<HintCase> HintCases() {
  const std::string notAnOption = " はオプションではありません(一覧は tamrosk2 --help).\n";
  return {
      {{"models/pyramid/pyramid"},
       "Read RSD file [models/pyramid/pyramid] :\npyramid.ply:指定のPLYﾌｧｲﾙを開けません.\n",
       "Reading RSD file [models/pyramid/pyramid]:\npyramid.ply: cannot open the PLY file.\n",
       SlashHint(Shown::kJapanese, "tamrosk2 'models\\pyramid\\pyramid'"),
       SlashHint(Shown::kEnglish, "tamrosk2 'models\\pyramid\\pyramid'")},
      // Its PLY, MAT and GRP files lie in the starting directory too; its TIM file does not.
      {{"-g", "cube/cube"},
       "Read RSD file [cube/cube] :\ncube.tim:指定のTIMﾌｧｲﾙを開けません.\n",
       "Reading RSD file [cube/cube]:\ncube.tim: cannot open the TIM file.\n",
       SlashHint(Shown::kJapanese, "tamrosk2 -g 'cube\\cube'"),
       SlashHint(Shown::kEnglish, "tamrosk2 -g 'cube\\cube'")},
      {{"--quiet", "-o", "it's.tmd", "models/pyramid/pyramid"},
       "pyramid.ply:指定のPLYﾌｧｲﾙを開けません.\n",
       "pyramid.ply: cannot open the PLY file.\n",
       SlashHint(Shown::kJapanese, "tamrosk2 --quiet -o 'it'\\''s.tmd' 'models\\pyramid\\pyramid'"),
       SlashHint(Shown::kEnglish, "tamrosk2 --quiet -o 'it'\\''s.tmd' 'models\\pyramid\\pyramid'")},
      // No file of that name under the directory the '/' names: no hint.
      {{"lost/lost"},
       "Read RSD file [lost/lost] :\nlost.ply:指定のPLYﾌｧｲﾙを開けません.\n",
       "Reading RSD file [lost/lost]:\nlost.ply: cannot open the PLY file.\n",
       "",
       ""},
      {{"nowhere/cube"},
       "Read RSD file [nowhere/cube] :\nnowhere/cube.rsd:指定のRSDﾌｧｲﾙを開けません.\n",
       "Reading RSD file [nowhere/cube]:\nnowhere/cube.rsd: cannot open the RSD file.\n",
       "",
       ""},
      {{},
       kUsageJapanese,
       kUsageEnglish,
       "ヒント: リンクするRSDファイル名を指定してください. 例: tamrosk2 -o car.tmd car\n",
       "Hint: name the RSD files to link, as in: tamrosk2 -o car.tmd car\n"},
      {{"-g", "-x", "-G", "car"},
       kUsageJapanese,
       kUsageEnglish,
       "ヒント: \"-x\"" + notAnOption,
       "Hint: \"-x\" is not an option (tamrosk2 --help lists them).\n"},
      {{"--quiet", "-"},
       kUsageJapanese,
       kUsageEnglish,
       "ヒント: \"-\"" + notAnOption,
       "Hint: \"-\" is not an option (tamrosk2 --help lists them).\n"},
      {{"-g", "--depfile"},
       kUsageJapanese,
       kUsageEnglish,
       "ヒント: \"--depfile\" の後に名前が必要ですが, 最後の引数でした.\n",
       "Hint: \"--depfile\" needs a name after it, but it was the last argument.\n"},
      {{"-o", "car.tmd", "-g"},
       kUsageJapanese,
       kUsageEnglish,
       "ヒント: オプションの後にRSDファイル名がありません.\n",
       "Hint: no RSD name follows the options.\n"},
  };
}

// A terminal gets the hint line in its own texts behind the message; a pipe, in whatever
// texts, gets the bytes of the run without it.
TEST_F(ConsoleTexts, ATerminalGetsOneHintLineAfterTheFaultAndAPipeNone) {
  // The parent has to exist first, as copy creates only the last directory of its target.
  std::filesystem::create_directory(dir_.Join("models"));
  std::filesystem::copy(std::string(TAMROSK2_SOURCE_DIR) + "/examples/pyramid",
                        dir_.Join("models/pyramid"));
  // With '/' in the model's name its data files are looked for in the starting directory. These
  // three let the "cube/cube" run get past them and stop at cube.tim, which is left out on
  // purpose.
  for (const char* part : {"cube.ply", "cube.mat", "cube.grp"}) {
    std::filesystem::copy(dir_.Join("cube/") + part, dir_.Join(part));
  }
  // The description exists but its lost.ply exists nowhere, so writing '\\' for '/' would not help
  // and no hint is expected.
  testing::WriteFile(dir_.Join("lost/lost.rsd"),
                     "@RSD940102\nPLY=lost.ply\nMAT=lost.mat\nGRP=lost.grp\nNTEX=0\n");
  const std::string englishBanner = "tamrosk2 version 1.2\nRSD to TMD model linker\n";
  const struct {
    const char* locale;
    Shown shown;
  } terminals[] = {{"LANG=ja_JP.UTF-8", Shown::kJapanese},
                   {"LANG=ja_JP.SJIS", Shown::kShiftJis},
                   {"LANG=en_US.UTF-8", Shown::kEnglish}};
  for (const HintCase& c : HintCases()) {
    // Looks at the first argument only, so a new case with --quiet must put it first. The empty
    // test protects args[0] in the case without arguments.
    const bool quiet = !c.args.empty() && c.args[0] == "--quiet";
    for (const auto& terminal : terminals) {
      std::string where = ::testing::PrintToString(c.args) + " " + terminal.locale;
      std::string expected;
      if (terminal.shown == Shown::kEnglish) {
        expected = (quiet ? "" : englishBanner) + c.english + c.englishHint;
      } else {
        expected = (quiet ? "" : testing::BannerBytes()) + c.japanese + c.japaneseHint;
        // Converts banner, message and hint together. This works because the banner's bytes are
        // the same in both encodings.
        if (terminal.shown == Shown::kShiftJis) expected = Sjis(expected);
      }
      RunResult shown =
          testing::RunTamrosk2With(dir_.path(), c.args, SetupFor({terminal.locale}, true));
      EXPECT_EQ(shown.status, 1) << where;
      EXPECT_EQ(FromTerminal(shown.output), expected) << where;

      // The bare name leaves the variable unset and so gives Shift-JIS; "=en" forces English.
      // Neither may bring the hint into a pipe.
      for (const char* forced : {"TAMROSK2_MESSAGES", "TAMROSK2_MESSAGES=en"}) {
        RunResult piped = testing::RunTamrosk2With(dir_.path(), c.args,
                                                   SetupFor({terminal.locale, forced}, false));
        EXPECT_EQ(piped.status, 1) << where;
        // The string_view makes this a comparison of characters; two `const char*` would be
        // compared as pointers.
        std::string exact = forced == std::string_view("TAMROSK2_MESSAGES")
                                ? Sjis((quiet ? "" : testing::BannerBytes()) + c.japanese)
                                : (quiet ? "" : englishBanner) + c.english;
        // Progress is not filtered out here: each of these runs stops before the first count, so
        // the output must match as it is.
        EXPECT_EQ(piped.output, exact) << where << " through a pipe, " << forced;
      }
    }
  }
}

// On a terminal the counts are drawn at most about 20 times a second, but the last count of
// every stage always shows; with --quiet none.
TEST_F(ConsoleTexts, ATerminalShowsTheLastCountOfEveryStage) {
  RunResult result =
      testing::RunTamrosk2With(dir_.path(), {"cube\\cube"}, SetupFor({"LANG=en_US.UTF-8"}, true));
  ASSERT_EQ(result.status, 0);
  // Only the line ends are restored; the counts stay in, as they are what this test looks at.
  std::string shown = FromPseudoTerminal(result.output);
  for (const char* last : {"vertices\n", "normals\n", "primitives\n", "[a.tmd]:\n"}) {
    EXPECT_NE(shown.find(last), std::string::npos) << last;
  }
  // The cube has 8 vertices, 6 normals and 6 primitives. Finding the full count directly before
  // the next stage's line proves that it was drawn last and not skipped by the limit on drawing.
  EXPECT_NE(shown.find("    8/    8\rReading normals\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("    6/    6\rReading primitives\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("    6/    6\rWriting TMD file [a.tmd]:\n"), std::string::npos) << shown;
  // The '\r' here is the program's own, the end of the last count; the one the terminal added
  // before '\n' is already gone.
  EXPECT_TRUE(shown.ends_with("  308/  308 byte\r\n")) << shown;
  // A pipe gets all 8 + 6 + 6 item lines and every byte line.
  RunResult piped = testing::RunTamrosk2With(dir_.path(), {"cube\\cube"}, SetupFor({}, false));
  // Compares progress bytes only, so the English texts of one run and the Shift-JIS texts of the
  // other do not matter. The terminal must receive strictly fewer, which shows that counts were
  // left out.
  EXPECT_LT(shown.size() - WithoutProgress(shown).size(),
            piped.output.size() - WithoutProgress(piped.output).size());
  // With --quiet it shows nothing at all.
  RunResult quiet = testing::RunTamrosk2With(dir_.path(), {"--quiet", "cube\\cube"},
                                             SetupFor({"LANG=en_US.UTF-8"}, true));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, "");
}

}  // namespace
}  // namespace tamrosk2
