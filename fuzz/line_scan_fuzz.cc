// SPDX-License-Identifier: GPL-3.0-or-later
// The line scanner and the number-line scan over arbitrary bytes held in memory: every line
// is cut and searched, every field is taken with each delimiter set the readers use, and the
// number conversions are compared with the C library's on the texts both accept.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "platform/file.h"

namespace {

using tamrosk2::Fault;
using tamrosk2::kLineCapacity;
using tamrosk2::kTokenCapacity;

constexpr const char* kDelimiterSets[] = {" \t", " \t,-", " \t,"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool OnlyOf(const char* text, const char* allowed) {
  return text[std::strspn(text, allowed)] == '\0';
}

// A token of digits with at most one leading sign: its value modulo 2^32 from strtoull, which
// is exact for the 19 digits a token can hold.
void CompareInt(const char* token) {
  const char* digits = token + ((token[0] == '+' || token[0] == '-') ? 1 : 0);
  if (*digits == '\0' || !OnlyOf(digits, "0123456789")) return;
  uint32_t magnitude = static_cast<uint32_t>(std::strtoull(digits, nullptr, 10));
  uint32_t expected = token[0] == '-' ? 0u - magnitude : magnitude;
  TAMROSK2_FUZZ_CHECK(static_cast<uint32_t>(tamrosk2::ParseInt(token)) == expected, token);
}

// A token made only of digits, points, signs and exponent letters has no hexadecimal, infinity
// or not-a-number form, so strtod in the C locale reads exactly the grammar ParseReal reads.
void CompareReal(const char* token) {
  if (!OnlyOf(token, "0123456789.eE+-")) return;
  double expected = std::strtod(token, nullptr);
  double got = tamrosk2::ParseReal(token);
  TAMROSK2_FUZZ_CHECK(std::memcmp(&expected, &got, sizeof got) == 0, token);
}

void CheckLine(const char* line, uint32_t count) {
  TAMROSK2_FUZZ_CHECK(count < kLineCapacity, "a line holds at most 511 bytes");
  TAMROSK2_FUZZ_CHECK(line[kLineCapacity - 1] == '\0', "the buffer keeps its terminator");
  auto length = static_cast<uint32_t>(std::strlen(line));
  TAMROSK2_FUZZ_CHECK(length <= count, "the text is never longer than the raw line");
  TAMROSK2_FUZZ_CHECK(std::strchr(line, '\r') == nullptr && std::strchr(line, '#') == nullptr,
                      "carriage return and comment are cut");

  for (const char* keyword : {"PLY", "MAT", "GRP"}) {
    const char* value = tamrosk2::FindKeywordValue(line, keyword);
    if (value == nullptr) continue;
    TAMROSK2_FUZZ_CHECK(value >= line + 3 && value < line + length, keyword);
    TAMROSK2_FUZZ_CHECK(*value != ' ' && *value != '\t' && *value != '=', keyword);
  }

  const char* number = tamrosk2::FindNumber(line, length);
  if (number != nullptr) {
    TAMROSK2_FUZZ_CHECK(number >= line && number < line + length, "a number inside the text");
    TAMROSK2_FUZZ_CHECK(IsDigit(*number) || *number == '-', "a number starts at a digit or '-'");
    for (const char* p = line; p < number; ++p) {
      TAMROSK2_FUZZ_CHECK(!IsDigit(*p) && *p != '-' && *p != '@' && *p != '#',
                          "nothing decides the scan before the number");
    }
  }

  // Every field of the line with each delimiter set, as the readers take them.
  for (const char* delimiters : kDelimiterSets) {
    const char* position = line;
    while (position != nullptr && *position != '\0') {
      char token[kTokenCapacity];
      const char* behind;
      try {
        behind = tamrosk2::ReadToken(position, delimiters, token);
      } catch (const Fault&) {
        // Refused only when the field does not fit: 20 or more characters.
        TAMROSK2_FUZZ_CHECK(std::strcspn(position, delimiters) >= kTokenCapacity, position);
        break;
      }
      size_t taken = static_cast<size_t>(behind - position);
      TAMROSK2_FUZZ_CHECK(taken < kTokenCapacity && std::strlen(token) == taken &&
                              std::strncmp(token, position, taken) == 0,
                          "the token is the field");
      CompareInt(token);
      CompareReal(token);
      // Step over the delimiter that ended the field, so every field is seen.
      position = *behind == '\0' ? behind : behind + 1;
    }
  }
  tamrosk2::ParseInt(line);
  tamrosk2::ParseReal(line);
}

// ReadLine as its contract says it, a byte at a time over the whole text, for comparison:
// the buffer zeroed, at most 511 bytes up to a line feed, then cut at the first carriage
// return and after that at the first '#'.
struct ReferenceLines {
  std::string_view bytes;
  size_t position = 0;

  uint32_t Read(char* buffer, bool& atEnd) {
    std::memset(buffer, 0, kLineCapacity);
    uint32_t count = 0;
    atEnd = false;
    while (count + 1 < kLineCapacity) {
      if (position == bytes.size()) {
        atEnd = true;
        break;
      }
      char c = bytes[position++];
      if (c == '\n') break;
      buffer[count++] = c;
    }
    if (char* cr = std::strchr(buffer, '\r')) *cr = '\0';
    if (char* hash = std::strchr(buffer, '#')) *hash = '\0';
    return count;
  }
};

// Reads `file` line by line to its end beside the reference over `bytes`: the same counts,
// the same 512 buffer bytes and the same file position after every line.
void CompareLines(tamrosk2::platform::InputFile& file, std::string_view bytes, bool checkFields) {
  ReferenceLines reference{bytes};
  char line[kLineCapacity];
  char expected[kLineCapacity];
  for (;;) {
    uint32_t count = tamrosk2::ReadLine(file, line, kLineCapacity);
    bool referenceAtEnd;
    uint32_t expectedCount = reference.Read(expected, referenceAtEnd);
    TAMROSK2_FUZZ_CHECK(count == expectedCount, "the count of the raw line");
    TAMROSK2_FUZZ_CHECK(std::memcmp(line, expected, kLineCapacity) == 0, "the line buffer");
    TAMROSK2_FUZZ_CHECK(file.Position() == static_cast<int64_t>(reference.position),
                        "the file position behind the line");
    if (checkFields) CheckLine(line, count);
    if (count == 0) {
      TAMROSK2_FUZZ_CHECK(file.AtEnd() == referenceAtEnd, "an empty line or the end");
      if (referenceAtEnd) break;
    }
  }
  TAMROSK2_FUZZ_CHECK(file.Position() == static_cast<int64_t>(bytes.size()), "every byte read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Line by line, to the end, from memory and from a real file. The file holds the input
  // again and again up to 20000 bytes, so that lines cross the edges of the file's read
  // buffer, which grows from its first refill on.
  std::unique_ptr<tamrosk2::platform::InputFile> file =
      tamrosk2::platform::InputFile::FromBytes(bytes, "lines");
  CompareLines(*file, bytes, true);
  {
    tamrosk2::fuzz::Iteration iteration;
    std::string repeated(bytes);
    while (!bytes.empty() && repeated.size() < 20000) repeated += bytes;
    tamrosk2::fuzz::WriteBytes("lines", repeated);
    file = tamrosk2::platform::InputFile::Open("lines");
    TAMROSK2_FUZZ_CHECK(file != nullptr, "the file of lines");
    CompareLines(*file, repeated, false);
  }

  // The number-line scan as the PLY, MAT and GRP readers use it, until the file ends, which
  // is the one fault it may end with besides a field that is too long.
  char line[kLineCapacity];
  for (bool reals : {false, true}) {
    file = tamrosk2::platform::InputFile::FromBytes(bytes, "numbers");
    size_t numberLines = 0;
    try {
      for (;;) {
        const char* position = tamrosk2::ReadNumberLine(*file, line);
        TAMROSK2_FUZZ_CHECK(++numberLines <= size, "no more number lines than bytes");
        while (position != nullptr) {
          const char* before = position;
          const char* delimiters = reals ? tamrosk2::kBlankTab : " \t,";
          // The field as the token operations take it, which the in-place reads must match.
          char token[kTokenCapacity];
          const char* behind = tamrosk2::ReadToken(position, delimiters, token);
          const char* next = tamrosk2::FindNumber(
              behind, behind == nullptr ? 0 : static_cast<uint32_t>(std::strlen(behind)));
          if (reals) {
            double expected = tamrosk2::ParseReal(token);
            double got = tamrosk2::TakeReal(&position, delimiters);
            TAMROSK2_FUZZ_CHECK(std::memcmp(&expected, &got, sizeof got) == 0, token);
          } else {
            int32_t values[2] = {0, 0};
            const char* at = position;
            tamrosk2::TakeInts(&at, delimiters, values, 1);
            TAMROSK2_FUZZ_CHECK(values[0] == tamrosk2::ParseInt(token) && at == next, token);
            const char* fieldEnd = nullptr;
            TAMROSK2_FUZZ_CHECK(tamrosk2::TakeInt(&position, delimiters, &fieldEnd) == values[0] &&
                                    fieldEnd == behind,
                                token);
          }
          TAMROSK2_FUZZ_CHECK(position == next, "the next number of the token operations");
          TAMROSK2_FUZZ_CHECK(position == nullptr || position > before, "each field moves on");
        }
      }
    } catch (const Fault& fault) {
      TAMROSK2_FUZZ_CHECK(
          fault.bytes() == tamrosk2::FormatMessage(tamrosk2::Msg::kFileEnded, {"numbers"}) ||
              fault.bytes() == tamrosk2::FormatMessage(tamrosk2::Msg::kTokenTooLong),
          fault.bytes());
    }
  }
  return 0;
}
