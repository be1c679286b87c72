// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/console_texts.h"

#include <gtest/gtest.h>

namespace tamrosk2 {
namespace {

using platform::TerminalFacts;

// Builds the facts of a terminal whose locale could be read; every field not set here keeps its
// default, so messagesVariable plays no part in the table's cases.
TerminalFacts Terminal(std::string locale, std::string codeset, std::string language = "") {
  TerminalFacts facts;
  facts.terminal = true;
  facts.localeRead = true;
  facts.messagesLocale = std::move(locale);
  facts.codeset = std::move(codeset);
  facts.languageList = std::move(language);
  return facts;
}

// The spellings of codesets and locale names that the end-to-end runs do not reach, and the
// Windows console, which they cannot.
TEST(ChooseConsoleMode, CodesetsLocaleNamesAndWindowsConsoles) {
  // A language list outranks the locale's own language, so de_DE with "ja_JP:de" gives Japanese,
  // but it counts for nothing under C.utf8 or an empty locale. The language must be exactly "ja":
  // "jab_XX" stays English. A Japanese locale with a codeset other than UTF-8 gets the Shift-JIS
  // texts.
  struct Case {
    TerminalFacts facts;
    Texts expected;
  } cases[] = {
      {Terminal("ja_JP.utf8", "utf8"), Texts::kJapanese},
      {Terminal("ja_JP.UTF-8@cjknarrow", "UTF-8"), Texts::kJapanese},
      {Terminal("ja", "UTF-8"), Texts::kJapanese},
      {Terminal("ja_JP.eucJP", "EUC-JP"), Texts::kShiftJis},
      {Terminal("ja_JP.SJIS", "SHIFT_JIS"), Texts::kShiftJis},
      {Terminal("jab_XX.UTF-8", "UTF-8"), Texts::kEnglish},
      {Terminal("de_DE.UTF-8", "UTF-8", "ja_JP:de"), Texts::kJapanese},
      {Terminal("de_DE.UTF-8", "UTF-8", ":en:ja"), Texts::kEnglish},
      {Terminal("C.utf8", "UTF-8", "ja"), Texts::kEnglish},
      {Terminal("", "ANSI_X3.4-1968", "ja"), Texts::kEnglish},
  };
  for (const Case& c : cases) {
    ConsoleMode mode = ChooseConsoleMode(c.facts);
    EXPECT_EQ(mode.texts, c.expected) << c.facts.messagesLocale << " " << c.facts.codeset;
    EXPECT_TRUE(mode.terminal);
    EXPECT_FALSE(mode.windowsConsole);
  }

  // The same object is changed step by step from here, so each expectation builds on the facts set
  // before it.
  TerminalFacts console;
  console.terminal = console.windowsConsole = true;
  EXPECT_EQ(ChooseConsoleMode(console).texts, Texts::kEnglish);
  EXPECT_TRUE(ChooseConsoleMode(console).windowsConsole);
  console.japaneseInterface = true;
  EXPECT_EQ(ChooseConsoleMode(console).texts, Texts::kJapanese);
  // The variable wins over the Japanese interface set above, and it also clears windowsConsole in
  // the resulting mode.
  console.messagesVariable = "sjis";
  EXPECT_EQ(ChooseConsoleMode(console).texts, Texts::kShiftJis);
  EXPECT_FALSE(ChooseConsoleMode(console).windowsConsole) << "the exact bytes go out as they are";

  // Without a terminal, even "japanese" yields the Shift-JIS texts.
  TerminalFacts pipe;
  pipe.messagesVariable = "japanese";
  EXPECT_EQ(ChooseConsoleMode(pipe).texts, Texts::kShiftJis);
  EXPECT_FALSE(ChooseConsoleMode(pipe).terminal);
}

}  // namespace
}  // namespace tamrosk2
