// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/scan/scanner.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "linker/run/fault.h"

namespace tamrosk2 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The one digit loop: accumulates the decimal digits at `p` into `value` (value * 10 + digit
// each, modulo 2^64), moves `p` behind them and returns how many there were. Modulo 2^64 the
// low 32 bits are those of 32-bit arithmetic, so integers wrap modulo 2^32 as documented,
// and up to 19 digits are exact. Two digits a step: the second byte is only read behind a
// digit, so never past a terminator.
[[gnu::always_inline]] inline size_t TakeDigits(const char*& p, uint64_t& value) {
  const char* first = p;
  for (auto digit = static_cast<unsigned char>(*p - '0'); digit < 10;
       digit = static_cast<unsigned char>(*p - '0')) {
    value = value * 10 + digit;
    ++p;
  }
  return static_cast<size_t>(p - first);
}

// What the scan makes of each byte: a number starts at a digit or '-', the number search
// stops at '@', '#' and the terminator, and the conversions skip white space. One table
// look-up a byte, where the tests one by one cost five compares.
enum : uint8_t { kGoOn = 0, kNumberStart = 1, kStop = 2, kSpace = 4 };
constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> table{};
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = kNumberStart;
  table['-'] = kNumberStart;
  table['\0'] = kStop;
  table['@'] = kStop;
  table['#'] = kStop;
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<unsigned char>(c)] = kSpace;
  return table;
}();

uint8_t KindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

bool IsSpace(char c) { return KindOf(c) == kSpace; }

// FindNumber over the whole of a text: stopping at its terminator is the same as passing its
// length as the count, without measuring it first.
const char* FindNumberInText(const char* text) {
  if (text == nullptr) return nullptr;
  uint8_t kind;
  while (((kind = KindOf(*text)) & (kNumberStart | kStop)) == 0) ++text;
  return kind == kNumberStart ? text : nullptr;
}

// The delimiter sets in use are blank, tab, ',' and '-', all below 64: a 64-bit mask of them
// and the zero byte tells a field's end in one test per character, where a strchr call per
// character cost a third of a run; the mask is also what lets the fields be read in place
// (TakeField below).
constexpr uint64_t kBlankTabMask = 1 | (uint64_t{1} << ' ') | (uint64_t{1} << '\t');
constexpr uint64_t kDigitBits = uint64_t{0x3FF} << '0';
// Bytes that can be part of a real's text below 64: digits, signs and the point.
constexpr uint64_t kRealBits =
    kDigitBits | (uint64_t{1} << '+') | (uint64_t{1} << '-') | (uint64_t{1} << '.');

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

// The parts of a decimal real as written: sign, the digits gathered into one integer, how
// many stood before and behind the point, and the exponent.
struct DecimalText {
  bool negative = false;
  const char* start = nullptr;        // the first digit or point, behind the sign
  const char* mantissaEnd = nullptr;  // behind the last digit before the exponent
  const char* end = nullptr;          // behind everything taken
  uint64_t mantissa = 0;
  size_t integerDigits = 0;
  size_t fractionDigits = 0;
  bool exponentNegative = false;
  uint64_t exponent = 0;
  size_t exponentDigits = 0;
};

// Takes a decimal real at `text` as far as the grammar goes (optional sign, digits with at
// most one point, an optional exponent: 'e' or 'E', an optional sign, digits). Returns false,
// taking nothing, for a text without digits.
bool TakeDecimal(const char* text, DecimalText& d) {
  const char* p = text;
  d.negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  d.start = p;
  d.integerDigits = TakeDigits(p, d.mantissa);
  if (*p == '.') {
    const char* fraction = p + 1;
    d.fractionDigits = TakeDigits(fraction, d.mantissa);
    if (d.integerDigits + d.fractionDigits > 0) p = fraction;
  }
  if (d.integerDigits + d.fractionDigits == 0) return false;
  d.mantissaEnd = p;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    d.exponentNegative = *e == '-';
    if (*e == '+' || *e == '-') ++e;
    d.exponentDigits = TakeDigits(e, d.exponent);
    if (d.exponentDigits > 0) p = e;
  }
  d.end = p;
  return true;
}

// The value when one multiplication or division of two exact doubles gives it: that one
// correctly rounded operation is then the correctly rounded result. Returns false otherwise.
bool ExactQuotient(const DecimalText& d, double& value) {
#if FLT_EVAL_METHOD == 0
  // 19 digits are exact in 64 bits, and a mantissa up to 2^53 is exact in a double; without
  // strict double arithmetic the one operation might round twice, so it is not used there.
  // bench/run --compare at scale 1 without it: 594.6 instead of 533.0 million instructions
  // ungrouped (+12%), 681.2 instead of 619.6 grouped (+10%); the medians of time moved less
  // than the noise of the shared machine in either direction.
  if (d.integerDigits + d.fractionDigits <= 19 && d.mantissa <= (uint64_t{1} << 53) &&
      d.exponentDigits <= 9) {
    int64_t exponent10 = (d.exponentNegative ? -static_cast<int64_t>(d.exponent)
                                             : static_cast<int64_t>(d.exponent)) -
                         static_cast<int64_t>(d.fractionDigits);
    if (exponent10 >= -22 && exponent10 <= 22) {
      auto m = static_cast<double>(d.mantissa);
      value = exponent10 < 0 ? m / kExactPowersOf10[-exponent10] : m * kExactPowersOf10[exponent10];
      return true;
    }
  }
#else
  (void)d;
  (void)value;
#endif
  return false;
}

// A real too large or too small for a double: which one follows from the decimal exponent of
// the first non-zero digit. Overflow gives infinity, underflow zero, as strtod does.
double OutOfRange(const DecimalText& d) {
  int64_t exponent10 = 0;
  const char* q = d.start;
  auto integerDigits = static_cast<int64_t>(d.integerDigits);
  while (q < d.mantissaEnd && (*q == '0' || *q == '.')) ++q;
  if (q - d.start < integerDigits) {
    exponent10 = integerDigits - (q - d.start);  // digits before the point
  } else {
    exponent10 = -(q - d.start - integerDigits - 1);  // zeros behind it
  }
  // Beyond 18 digits the exponent alone decides.
  int64_t written = d.exponentDigits > 18 ? (int64_t{1} << 62) : static_cast<int64_t>(d.exponent);
  exponent10 += d.exponentNegative ? -written : written;
  return exponent10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Reads a decimal real at `text` (the grammar of TakeDecimal) and sets `*end` behind what it
// took; a text without digits gives 0.0 and `*end` = `text`. One pass over the characters
// gathers the digits; the value comes from one exact operation where that suffices, from the
// general conversion otherwise.
double ScanReal(const char* text, const char** end) {
  DecimalText d;
  if (!TakeDecimal(text, d)) {
    *end = text;
    return 0.0;
  }
  *end = d.end;
  double value = 0.0;
  if (!ExactQuotient(d, value)) {
    auto [converted, error] = std::from_chars(d.start, d.end, value, std::chars_format::general);
    (void)converted;
    if (error == std::errc::result_out_of_range) {
      value = OutOfRange(d);
    } else if (error != std::errc()) {
      value = 0.0;
    }
  }
  return d.negative ? -value : value;
}

}  // namespace

namespace {

// Copies the next line of `file`, up to `limit` bytes, into `buffer` and returns how many
// bytes were copied; the line feed that ends the line is taken from the file but not copied.
uint32_t CopyLine(platform::InputFile& file, char* buffer, uint32_t limit) {
  // The line is taken from the file's buffer a block at a time, up to its line feed, which
  // costs a fraction of a call per byte; the bytes left behind stay for the next reader.
  // bench/run --compare at scale 1 with a ReadByte call per byte: 708.6 instead of 533.0
  // million instructions ungrouped (+33%), 795.7 instead of 619.6 grouped.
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
  return count;
}

// ReadLine for the number-line scan, which reads nothing behind the text: the same count and
// the same text, but only one terminator is written instead of zeroing the buffer, and the
// cuts look at the raw bytes of known length. A cut behind a zero byte changes nothing of
// the text, which already ends there. bench/run --compare at scale 1 with ReadLine instead:
// 549.1 instead of 533.0 million instructions ungrouped (+3%), 635.7 instead of 619.6 grouped.
uint32_t ReadLineText(platform::InputFile& file, char* buffer) {
  uint32_t count = CopyLine(file, buffer, kLineCapacity - 1);
  buffer[count] = '\0';
  size_t length = count;
  if (const void* cr = std::memchr(buffer, '\r', length)) {
    length = static_cast<size_t>(static_cast<const char*>(cr) - buffer);
  }
  if (const void* hash = std::memchr(buffer, '#', length)) {
    length = static_cast<size_t>(static_cast<const char*>(hash) - buffer);
  }
  buffer[length] = '\0';
  return count;
}

}  // namespace

uint32_t ReadLine(platform::InputFile& file, char* buffer, uint32_t capacity) {
  if (capacity == 0) return 0;
  uint32_t count = CopyLine(file, buffer, capacity - 1);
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

namespace {

// A sign that is a delimiter ends the field before it, so only the digits count then.
[[gnu::always_inline]] inline int32_t ConvertInt(const char*& p, uint64_t mask) {
  bool negative = false;
  if ((*p == '+' || *p == '-') && !InMask(mask, *p)) negative = *p++ == '-';
  uint64_t value = 0;
  TakeDigits(p, value);
  auto low = static_cast<uint32_t>(value);
  return static_cast<int32_t>(negative ? 0u - low : low);
}

}  // namespace

int32_t ParseInt(const char* text) {
  if (text == nullptr) return 0;
  while (IsSpace(*text)) ++text;
  return ConvertInt(text, 0);
}

double ParseReal(const char* text) {
  if (text == nullptr) return 0.0;
  while (IsSpace(*text)) ++text;
  const char* end;
  return ScanReal(text, &end);
}

const char* ReadNumberLine(platform::InputFile& file, char* line) {
  for (;;) {
    uint32_t count = ReadLineText(file, line);
    if (count == 0 && file.AtEnd()) Fail(Msg::kFileEnded, {file.name()});
    if (const char* number = FindNumberInText(line)) return number;
  }
}

namespace {

// The number-line scan reads each field in place, in one pass: it is converted as far as its
// number goes and then followed up to its delimiter. That is the value of ReadToken into a
// token and ParseInt or ParseReal of the token, without the copy, whenever no delimiter can
// stand inside a number (`numberBits`: the bytes below 64 that a number may hold) and the
// field does not begin with white space, which the conversions skip but a token keeps. Other
// fields take the token's way. bench/run --compare at scale 1 with every field taken the
// token's way: 740.8 instead of 533.0 million instructions ungrouped (+39%), 827.4 instead of
// 619.6 grouped, and a median of 201 instead of 157 ms ungrouped.
template <typename Number, typename Convert, typename Parse>
[[gnu::always_inline]] inline Number TakeField(const char** position, const char* delimiters,
                                               uint64_t mask, const char** fieldEnd,
                                               uint64_t numberBits, Convert convert, Parse parse) {
  const char* field = *position;
  if (field == nullptr || *field == '\0') {
    if (fieldEnd != nullptr) *fieldEnd = field;
    *position = nullptr;
    return Number{};
  }
  if (mask != 0 && (mask & numberBits) == 0 && !IsSpace(*field)) {
    const char* p = field;
    Number value = convert(p, mask);
    while (!InMask(mask, *p)) ++p;
    if (static_cast<size_t>(p - field) >= kTokenCapacity) Fail(Msg::kTokenTooLong);
    if (fieldEnd != nullptr) *fieldEnd = p;
    *position = FindNumberInText(p);
    return value;
  }
  char token[kTokenCapacity];
  const char* behind = ReadToken(field, delimiters, token);
  if (fieldEnd != nullptr) *fieldEnd = behind;
  *position = FindNumberInText(behind);
  return parse(token);
}

// TakeInt's field, with lambdas so that the conversions are inlined.
[[gnu::always_inline]] inline int32_t TakeIntField(const char** position, const char* delimiters,
                                                   uint64_t mask, const char** fieldEnd) {
  return TakeField<int32_t>(
      position, delimiters, mask, fieldEnd, kDigitBits,
      [](const char*& p, uint64_t delimiterMask) { return ConvertInt(p, delimiterMask); },
      [](const char* token) { return ParseInt(token); });
}

}  // namespace

int32_t TakeInt(const char** position, const char* delimiters, const char** fieldEnd) {
  return TakeIntField(position, delimiters, DelimiterMask(delimiters), fieldEnd);
}

size_t TakeInts(const char** position, const char* delimiters, int32_t* values, size_t count) {
  // One call for a line's fields saves a call and its checks per field: bench/run --compare
  // at scale 1 with a TakeInt call per field: 566.3 instead of 533.0 million instructions
  // ungrouped (+6%), 653.4 instead of 619.6 grouped.
  uint64_t mask = DelimiterMask(delimiters);
  size_t taken = 0;
  while (taken < count && *position != nullptr) {
    values[taken++] = TakeIntField(position, delimiters, mask, nullptr);
  }
  return taken;
}

double TakeReal(const char** position, const char* delimiters) {
  auto convert = [](const char*& p, uint64_t) { return ScanReal(p, &p); };
  return TakeField<double>(position, delimiters, DelimiterMask(delimiters), nullptr, kRealBits,
                           convert, ParseReal);
}

}  // namespace tamrosk2
