// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/scanner.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/fault.h"

namespace tamrosk2 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// FindNumber over the whole of a text: stopping at its terminator is the same as passing its
// length as the count, without measuring it first.
const char* FindNumberInText(const char* text) {
  if (text == nullptr) return nullptr;
  for (;; ++text) {
    char c = *text;
    if (c == '\0' || c == '@' || c == '#') return nullptr;
    if (IsDigit(c) || c == '-') return text;
  }
}

// The delimiter sets in use are blank, tab, ',' and '-', all below 64: a 64-bit mask of them
// and the zero byte tells a field's end in one test per character, where a strchr call per
// character cost a third of a run.
constexpr uint64_t kBlankTabMask = 1 | (uint64_t{1} << ' ') | (uint64_t{1} << '\t');
constexpr uint64_t kDigitBits = uint64_t{0x3FF} << '0';

// The mask of `delimiters` and the zero byte, or 0 when one of them is 64 or above.
uint64_t DelimiterMask(const char* delimiters) {
  if (delimiters == kBlankTab) return kBlankTabMask;
  uint64_t mask = 1;
  for (const char* d = delimiters; *d != '\0'; ++d) {
    auto byte = static_cast<unsigned char>(*d);
    if (byte >= 64) return 0;
    mask |= uint64_t{1} << byte;
  }
  return mask;
}

bool InMask(uint64_t mask, char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 64 && ((mask >> byte) & 1) != 0;
}

// The length of the field at `position` up to a byte of `delimiters` or the end of the text.
size_t TokenLength(const char* position, const char* delimiters) {
  size_t length = 0;
  if (uint64_t mask = DelimiterMask(delimiters); mask != 0) {
    while (!InMask(mask, position[length])) ++length;
  } else {
    while (position[length] != '\0' && std::strchr(delimiters, position[length]) == nullptr) {
      ++length;
    }
  }
  return length;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a decimal real when one multiplication or division of two exact doubles gives
// it: then that one correctly rounded operation is the correctly rounded result, the same
// bits as the general conversion. False otherwise.
//
// `start` to `mantissaEnd` holds the digits with at most one point, `mantissaEnd` to `end`
// nothing or an exponent ('e' or 'E', an optional sign, digits): the text that the grammar
// took. The vertices and normals of a model have a handful of digits each, so this serves
// nearly every value; the rest go to the general conversion.
bool FastReal(const char* start, const char* mantissaEnd, const char* end, double& value) {
#if FLT_EVAL_METHOD == 0
  uint64_t mantissa = 0;
  int digits = 0;
  int64_t exponent10 = 0;
  bool fraction = false;
  for (const char* p = start; p < mantissaEnd; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exponent10;
    if (*p == '0' && digits == 0) continue;  // leading zeros carry no precision
    if (++digits > 15) return false;         // 15 digits stay below 2^53, exact in a double
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (mantissaEnd < end) {
    const char* e = mantissaEnd + 1;
    bool negative = *e == '-';
    if (*e == '+' || *e == '-') ++e;
    int64_t written = 0;
    for (; e < end; ++e) {
      written = written * 10 + (*e - '0');
      if (written > 1000) return false;
    }
    exponent10 += negative ? -written : written;
  }
  if (exponent10 < -22 || exponent10 > 22) return false;
  double m = static_cast<double>(mantissa);
  value = exponent10 < 0 ? m / kExactPowersOf10[-exponent10] : m * kExactPowersOf10[exponent10];
  return true;
#else
  // Without strict double arithmetic the single operation may round twice.
  (void)start, (void)mantissaEnd, (void)end, (void)value;
  return false;
#endif
}

}  // namespace

uint32_t ReadLine(platform::InputFile& file, char* buffer, uint32_t capacity) {
  if (capacity == 0) return 0;
  // The line is taken from the file's buffer a block at a time, up to its line feed, which
  // costs a fraction of a call per byte; the bytes left behind stay for the next reader.
  const uint32_t limit = capacity - 1;
  uint32_t count = 0;
  while (count < limit) {
    size_t buffered = file.BufferedSize();
    if (buffered == 0) {
      // Refills the buffer, or finds the end of the file.
      uint8_t byte;
      if (!file.ReadByte(byte) || byte == '\n') break;
      buffer[count++] = static_cast<char>(byte);
      continue;
    }
    const uint8_t* data = file.BufferedData();
    size_t want = std::min<size_t>(buffered, limit - count);
    const void* feed = std::memchr(data, '\n', want);
    size_t take =
        feed == nullptr ? want : static_cast<size_t>(static_cast<const uint8_t*>(feed) - data);
    std::memcpy(buffer + count, data, take);
    count += static_cast<uint32_t>(take);
    if (feed != nullptr) {
      file.Skip(take + 1);
      break;
    }
    file.Skip(take);
  }
  std::memset(buffer + count, 0, capacity - count);
  // The text ends at its first zero byte; cut it at a carriage return, then at a comment.
  if (char* cr = std::strchr(buffer, '\r')) *cr = '\0';
  if (char* hash = std::strchr(buffer, '#')) *hash = '\0';
  return count;
}

const char* FindKeywordValue(const char* line, const char* keyword) {
  const char* found = std::strstr(line, keyword);
  if (found == nullptr) return nullptr;
  const char* value = found + 3;
  while (*value == ' ' || *value == '\t' || *value == '=') ++value;
  return *value == '\0' ? nullptr : value;
}

const char* FindNumber(const char* text, uint32_t count) {
  if (count == 0 || text == nullptr) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    char c = text[i];
    if (c == '@' || c == '#') return nullptr;
    if (IsDigit(c) || c == '-') return text + i;
  }
  return nullptr;
}

const char* ReadToken(const char* position, const char* delimiters, char* token) {
  std::memset(token, 0, kTokenCapacity);
  if (position == nullptr || *position == '\0') return position;
  size_t length = TokenLength(position, delimiters);
  if (length >= kTokenCapacity) {
    // The token holds the 19 characters that fit when the run ends.
    std::memcpy(token, position, kTokenCapacity - 1);
    Fail(Msg::kTokenTooLong);
  }
  std::memcpy(token, position, length);
  return position + length;
}

int32_t ParseInt(const char* text) {
  if (text == nullptr) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Unsigned arithmetic wraps modulo 2^32, which is the documented result for numbers beyond
  // 32 bits.
  uint32_t value = 0;
  while (IsDigit(*text)) value = value * 10u + static_cast<uint32_t>(*text++ - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

namespace {

// ParseInt of the text from `text` up to `limit` (or its terminator): a field read in place,
// as ParseInt of its copy in a token would read it.
int32_t ParseIntIn(const char* text, const char* limit) {
  while (text < limit && IsSpace(*text)) ++text;
  bool negative = false;
  if (text < limit && (*text == '+' || *text == '-')) negative = *text++ == '-';
  uint32_t value = 0;
  while (text < limit && IsDigit(*text)) {
    value = value * 10u + static_cast<uint32_t>(*text++ - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// ParseReal of the text from `text` up to `limit`, likewise.
double ParseRealIn(const char* text, const char* limit) {
  auto at = [limit](const char* q) { return q < limit ? *q : '\0'; };
  while (IsSpace(at(text))) ++text;
  bool negative = false;
  if (at(text) == '+' || at(text) == '-') negative = *text++ == '-';

  // Find the longest prefix that fits the grammar, so that exactly it is converted.
  const char* start = text;
  const char* p = text;
  size_t mantissaDigits = 0;
  while (IsDigit(at(p))) ++p, ++mantissaDigits;
  if (at(p) == '.') {
    const char* fraction = p + 1;
    while (IsDigit(at(fraction))) ++fraction, ++mantissaDigits;
    if (mantissaDigits > 0) p = fraction;
  }
  if (mantissaDigits == 0) return 0.0;
  const char* mantissaEnd = p;
  if (at(p) == 'e' || at(p) == 'E') {
    const char* exponent = p + 1;
    if (at(exponent) == '+' || at(exponent) == '-') ++exponent;
    if (IsDigit(at(exponent))) {
      while (IsDigit(at(exponent))) ++exponent;
      p = exponent;
    }
  }

  double value = 0.0;
  if (FastReal(start, mantissaEnd, p, value)) return negative ? -value : value;
  auto [end, error] = std::from_chars(start, p, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double. Which one follows from the decimal exponent of
    // the first non-zero digit: overflow gives infinity, underflow zero, as strtod does.
    int64_t exponent10 = 0;
    const char* q = start;
    bool seenNonZero = false;
    int64_t leading = 0;  // digits before the point, counted from the first non-zero one
    for (; q < mantissaEnd && *q != '.'; ++q) {
      if (*q != '0') seenNonZero = true;
      if (seenNonZero) ++leading;
    }
    if (seenNonZero) {
      exponent10 = leading;
    } else if (q < mantissaEnd) {
      for (++q; q < mantissaEnd && *q == '0'; ++q) --exponent10;
    }
    if (mantissaEnd < p) {
      const char* e = mantissaEnd + 1;
      bool expNegative = *e == '-';
      if (*e == '+' || *e == '-') ++e;
      int64_t written = 0;
      for (; e < p; ++e) {
        if (written < (int64_t{1} << 40)) written = written * 10 + (*e - '0');
      }
      exponent10 += expNegative ? -written : written;
    }
    value = exponent10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  (void)end;
  return negative ? -value : value;
}

// The length of the field at `position` (neither none nor empty) up to a byte of
// `delimiters` or the end of the text, as ReadToken copies it; a field of 20 or more
// characters ends the run as there.
size_t FieldLength(const char* position, const char* delimiters) {
  size_t length = TokenLength(position, delimiters);
  if (length >= kTokenCapacity) Fail(Msg::kTokenTooLong);
  return length;
}

}  // namespace

double ParseReal(const char* text) {
  if (text == nullptr) return 0.0;
  return ParseRealIn(text, text + std::strlen(text));
}

const char* ReadNumberLine(platform::InputFile& file, char* line) {
  for (;;) {
    uint32_t count = ReadLine(file, line, kLineCapacity);
    if (count == 0 && file.AtEnd()) Fail(Msg::kFileEnded, {file.name()});
    if (const char* number = FindNumberInText(line)) return number;
  }
}

// The number-line scan reads each field in place: the same value as ReadToken into a token
// and ParseInt of the token, without the copy.
int32_t TakeInt(const char** position, const char* delimiters) {
  const char* field = *position;
  if (field == nullptr || *field == '\0') {
    *position = nullptr;
    return 0;
  }
  uint64_t mask = DelimiterMask(delimiters);
  if (mask != 0 && (mask & kDigitBits) == 0) {
    // The usual field, a sign and digits up to a delimiter, in one pass. A '-' that is a
    // delimiter ends the field before it, as ReadToken would.
    const char* p = field;
    bool negative = *p == '-' && !InMask(mask, '-');
    if (negative) ++p;
    uint32_t value = 0;
    while (IsDigit(*p)) value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    if (InMask(mask, *p) && static_cast<size_t>(p - field) < kTokenCapacity) {
      *position = FindNumberInText(p);
      return static_cast<int32_t>(negative ? 0u - value : value);
    }
  }
  size_t length = FieldLength(field, delimiters);
  *position = FindNumberInText(field + length);
  return ParseIntIn(field, field + length);
}

double TakeReal(const char** position, const char* delimiters) {
  const char* field = *position;
  if (field == nullptr || *field == '\0') {
    *position = nullptr;
    return 0.0;
  }
  size_t length = FieldLength(field, delimiters);
  *position = FindNumberInText(field + length);
  return ParseRealIn(field, field + length);
}

}  // namespace tamrosk2
