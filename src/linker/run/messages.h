// SPDX-License-Identifier: GPL-3.0-or-later
// Every text that tamrosk2 prints: banner, usage lines, stage lines, messages and the hint lines
// of a terminal. Each entry
// holds its Shift-JIS (code page 932) bytes, which are what goes to standard output unless a
// person's terminal asks for other texts, the readable text they encode (UTF-8), and the
// English text that stands in its place. Nothing else in the program spells a message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2 {

enum class Msg : int {
  kBannerTitle,
  kBannerSubtitle,
  kUsage01,
  kUsage02,
  kUsage03,
  kUsage04,
  kUsage05,
  kUsage06,
  kUsage07,
  kUsage08,
  kUsage09,
  kUsage10,
  kUsage11,
  kUsage12,
  kUsage13,
  kUsage14,
  kUsage15,
  kReadRsdFile,
  kReadingVertex,
  kReadingNormal,
  kReadingPrimitive,
  kReadingGroup,
  kCreateTmdFile,
  kProgressEnd,
  kRsdCannotOpen,
  kDirectoryWrong,
  kRsdError,
  kModelFileCannotOpen,
  kTextureCountInvalid,
  kTimCannotOpen,
  kMatShadingInvalid,
  kMatMaterialInvalid,
  kVertexIndexInvalid,
  kNormalIndexInvalid,
  kFlagUnsupported,
  kPrimitiveUnsupported,
  kGrpDescriptionError,
  kGrpCountMismatch,
  kTmdCannotOpen,
  kNameTooLong,
  kScratchCannotCreate,
  kSameAsOutput,
  kScratchName,
  kFileEnded,
  kTokenTooLong,
  kTimShort,
  kPolygonNumberInvalid,
  kTextureNumberInvalid,
  kGrpNegativeCount,
  kGroupIndexInvalid,
  kWriteFailed,
  kOutOfMemory,
  // Lines for people that may follow a message on a terminal, never in a pipe or a file.
  kHintBackslashes,
  kHintNoArguments,
  kHintNotAnOption,
  kHintNameMissing,
  kHintNoRsdName
};

struct MessageText {
  Msg id;
  const char* readable;    // UTF-8, for people and for the test that re-encodes it
  std::string_view bytes;  // Shift-JIS, printed unchanged
  const char* english;     // plain ASCII, the same names and numbers in the same order
};

// The form of the texts that a console prints.
enum class Texts {
  kShiftJis,  // the exact Shift-JIS bytes: pipes, files, scripts, Japanese terminals
  kJapanese,  // the readable Japanese text in UTF-8
  kEnglish,   // the English texts
};

// The whole table, in the order of Msg.
std::span<const MessageText> AllMessages();

std::string_view MessageBytes(Msg id);

// The message's text in the form `texts`, its %s and %d not yet replaced.
std::string_view MessageFormat(Msg id, Texts texts);

// One value for a %s or %d of a message.
class MessageArg {
 public:
  MessageArg(std::string_view text) : text_(text), is_number_(false) {}
  MessageArg(const std::string& text) : text_(text), is_number_(false) {}
  MessageArg(const char* text) : text_(text), is_number_(false) {}
  MessageArg(int32_t number) : number_(number), is_number_(true) {}

  void AppendTo(std::string& out) const;

 private:
  std::string_view text_;
  int32_t number_ = 0;
  bool is_number_;
};

// The message's bytes with each %s and %d replaced by the next argument (names byte for
// byte as given, numbers in decimal). A Shift-JIS trail byte is never '%', so the scan is
// safe on the encoded bytes.
std::string FormatMessage(Msg id, std::initializer_list<MessageArg> args = {});

// The same in the form `texts`.
std::string FormatMessage(Texts texts, Msg id, std::initializer_list<MessageArg> args = {});
// The same with the arguments already written out (numbers in decimal).
std::string FormatMessage(Texts texts, Msg id, std::span<const std::string> args);

// Each argument written out as FormatMessage inserts it.
std::vector<std::string> ArgumentTexts(std::initializer_list<MessageArg> args);

// Appends `value` in decimal, right-aligned in `width` columns, as printf's "%*d" does.
void AppendDecimal(std::string& out, int32_t value, int width = 0);

}  // namespace tamrosk2
