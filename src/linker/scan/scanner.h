// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit every text reader is built from: lines, keyword values, numbers and tokens.
//
// A position is a pointer into a caller's line buffer, or nullptr for "none". Every operation
// that takes a position accepts none and treats it as an empty text, so a field that a line
// lacks simply reads as empty and converts to 0.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace tamrosk2 {

inline constexpr uint32_t kLineCapacity = 512;  // 511 bytes and a terminator
inline constexpr size_t kTokenCapacity = 20;    // 19 characters and a terminator

// Reads one line of `file` into `buffer` (all `capacity` bytes are zeroed first), at most
// capacity - 1 bytes, stopping behind a line feed, which is not stored. The text is then cut
// at its first carriage return and after that at its first '#'. Returns the number of bytes
// stored before the line feed, end of file or limit; cut bytes are counted. A line longer
// than capacity - 1 bytes is split and the next call continues it. Returns 0 both at end of
// file and for a bare line feed; file.AtEnd() tells them apart. Never fails.
uint32_t ReadLine(platform::InputFile& file, char* buffer, uint32_t capacity);

// The value of a keyword line: after the first occurrence of the 3-character `keyword`, every
// blank, tab and '=' is skipped; the rest of the line is the value. None when the keyword is
// missing or nothing follows it.
const char* FindKeywordValue(const char* line, const char* keyword);

// Where the next number starts among the first `count` bytes of `text`: the first digit or
// '-'. None at an '@' or '#' met first, when count bytes pass without one, for a count of 0
// and for a text of none. The zero byte does not stop the scan.
const char* FindNumber(const char* text, uint32_t count);

// Copies the field at `position` into `token` (cleared first) up to the next byte of
// `delimiters` or the end of the text, and returns the position behind it. A position of none
// or an empty text gives an empty token and is returned unchanged. A field of 20 or more
// characters does not fit the token and ends the run with the too-many-digits message.
const char* ReadToken(const char* position, const char* delimiters, char* token);

// Decimal integer: leading white space, one optional sign, digits up to the first non-digit.
// No digits give 0; values beyond 32 bits wrap modulo 2^32. Never fails; none gives 0.
int32_t ParseInt(const char* text);

// Decimal real: leading white space, optional sign, digits with an optional point and
// fraction, an optional exponent. Correctly rounded, independent of the locale. Text without
// a number (including "inf", "nan" and hexadecimal forms) gives 0.0. Never fails.
double ParseReal(const char* text);

// Step 1 of the number-line scan: reads lines until one holds a number and returns where it
// starts. A file that ends first ends the run with the file-ended message naming file.name().
const char* ReadNumberLine(platform::InputFile& file, char* line);

// Step 2 of the number-line scan: takes the field at `*position` with `delimiters`, moves
// `*position` to the next number behind it, and returns the field converted by ParseInt (or
// ParseReal): the token ReadToken would copy, and its value. `fieldEnd`, when given, is set
// to where the field ends (ReadToken's result). A field of 20 or more characters ends the
// run with the too-many-digits message.
int32_t TakeInt(const char** position, const char* delimiters, const char** fieldEnd = nullptr);
double TakeReal(const char** position, const char* delimiters);

// TakeInt into values[0], values[1], ... while `*position` is not none, for at most `count`
// fields; returns how many were stored. The fields past the last number are not touched.
size_t TakeInts(const char** position, const char* delimiters, int32_t* values, size_t count);

inline constexpr const char* kBlankTab = " \t";

}  // namespace tamrosk2
