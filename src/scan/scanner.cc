#include "scan/scanner.h"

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

uint32_t Length(const char* text) {
  return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
}

}  // namespace

uint32_t ReadLine(platform::InputFile& file, char* buffer, uint32_t capacity) {
  if (capacity == 0) return 0;
  std::memset(buffer, 0, capacity);
  uint32_t count = 0;
  uint8_t byte;
  while (count + 1 < capacity && file.ReadByte(byte)) {
    if (byte == '\n') break;
    buffer[count++] = static_cast<char>(byte);
  }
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
  size_t length = 0;
  while (position[length] != '\0' && std::strchr(delimiters, position[length]) == nullptr) {
    if (length + 1 >= kTokenCapacity) Fail(Msg::kTokenTooLong);
    token[length] = position[length];
    ++length;
  }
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

double ParseReal(const char* text) {
  if (text == nullptr) return 0.0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';

  // Find the longest prefix that fits the grammar, so that exactly it is converted.
  const char* start = text;
  const char* p = text;
  size_t mantissaDigits = 0;
  while (IsDigit(*p)) ++p, ++mantissaDigits;
  if (*p == '.') {
    const char* fraction = p + 1;
    while (IsDigit(*fraction)) ++fraction, ++mantissaDigits;
    if (mantissaDigits > 0) p = fraction;
  }
  if (mantissaDigits == 0) return 0.0;
  const char* mantissaEnd = p;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (IsDigit(*exponent)) {
      while (IsDigit(*exponent)) ++exponent;
      p = exponent;
    }
  }

  double value = 0.0;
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

const char* ReadNumberLine(platform::InputFile& file, char* line) {
  for (;;) {
    uint32_t count = ReadLine(file, line, kLineCapacity);
    if (count == 0 && file.AtEnd()) Fail(Msg::kFileEnded, {file.name()});
    if (const char* number = FindNumber(line, Length(line))) return number;
  }
}

int32_t TakeInt(const char** position, const char* delimiters) {
  char token[kTokenCapacity];
  const char* behind = ReadToken(*position, delimiters, token);
  *position = FindNumber(behind, Length(behind));
  return ParseInt(token);
}

double TakeReal(const char** position, const char* delimiters) {
  char token[kTokenCapacity];
  const char* behind = ReadToken(*position, delimiters, token);
  *position = FindNumber(behind, Length(behind));
  return ParseReal(token);
}

}  // namespace tamrosk2
