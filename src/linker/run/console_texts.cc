// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/console_texts.h"

#include <optional>
#include <string_view>

namespace tamrosk2 {
namespace {

// Picks which texts a console prints, and how, from facts already gathered about the terminal.
// ChooseConsoleMode lets a recognised override win, asks TerminalTexts when there is a terminal,
// and otherwise keeps the ConsoleMode default. The helpers sort locale names and codesets by plain
// string comparison.
enum class Language { kJapanese, kEnglish, kOther };

// "ja", "ja_JP", "ja_JP.UTF-8@variant": the language is the part before '_', '.' or '@'.
Language LanguageOf(std::string_view locale) {
  std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "ja") return Language::kJapanese;
  if (language == "en") return Language::kEnglish;
  return Language::kOther;
}

// Names such as "C.UTF-8" count too: TerminalTexts answers English for them before it looks at the
// language list.
bool IsCLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

bool IsUtf8(std::string_view codeset) {
  // Case and separators are dropped, so "utf-8", "UTF_8" and "utf8" all compare as "UTF8".
  auto folded = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name.push_back(folded(c));
  }
  return name == "UTF8";
}

// The match is exact: "JA" or an empty value forces nothing, and the choice falls to the terminal
// facts.
std::optional<Texts> Forced(const std::optional<std::string>& variable) {
  if (!variable) return std::nullopt;
  if (*variable == "sjis") return Texts::kShiftJis;
  if (*variable == "ja") return Texts::kJapanese;
  if (*variable == "en") return Texts::kEnglish;
  return std::nullopt;
}

Texts TerminalTexts(const platform::TerminalFacts& facts) {
  if (facts.windowsConsole) return facts.japaneseInterface ? Texts::kJapanese : Texts::kEnglish;
  if (!facts.localeRead || IsCLocale(facts.messagesLocale)) return Texts::kEnglish;
  Language language = Language::kOther;
  std::string_view list = facts.languageList;
  // Stops at the first entry that is Japanese or English: "fr:en:ja" passes over "fr" and settles
  // on English.
  while (!list.empty() && language == Language::kOther) {
    size_t colon = list.find(':');
    language = LanguageOf(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  if (facts.languageList.empty()) language = LanguageOf(facts.messagesLocale);
  if (language != Language::kJapanese) return Texts::kEnglish;
  return IsUtf8(facts.codeset) ? Texts::kJapanese : Texts::kShiftJis;
}

}  // namespace

ConsoleMode ChooseConsoleMode(const platform::TerminalFacts& facts) {
  ConsoleMode mode;
  mode.terminal = facts.terminal;
  // A forced choice replaces the texts alone; mode.terminal keeps following the facts.
  std::optional<Texts> forced = Forced(facts.messagesVariable);
  if (forced) {
    mode.texts = *forced;
  } else if (facts.terminal) {
    mode.texts = TerminalTexts(facts);
  }
  // The exact bytes go to a console unchanged, as everywhere else.
  mode.windowsConsole = facts.windowsConsole && mode.texts != Texts::kShiftJis;
  return mode;
}

}  // namespace tamrosk2
