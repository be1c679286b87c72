// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/group_reader.h"

#include <cstring>

#include "format/little_endian.h"
#include "linker/run/fault.h"
#include "linker/scan/scanner.h"

namespace tamrosk2 {
namespace {

constexpr const char* kFirstIndexDelimiters = " \t,-";
constexpr const char* kListDelimiters = " \t,";

uint32_t Length(const char* text) {
  return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next number at or behind `*position`, read up to one of `delimiters`; `*position` moves
// behind it. A number that is not there reads as 0 and leaves the position at none.
int32_t ReadNumber(const char** position, const char* delimiters) {
  char token[kTokenCapacity];
  *position = ReadToken(FindNumber(*position, Length(*position)), delimiters, token);
  return ParseInt(token);
}

// The end of a range: the first run of digits behind the range's first number. Every other
// character on the way is passed over, so a '-' never makes the end negative.
int32_t ReadRangeEnd(const char* position) {
  if (position == nullptr) return 0;
  while (*position != '\0' && !IsDigit(*position)) ++position;
  char token[kTokenCapacity];
  ReadToken(position, kBlankTab, token);
  return ParseInt(token);
}

// Reads one line the group list still needs; a file that ends first ends the run.
void ReadNeededLine(platform::InputFile& grp, char* line) {
  if (ReadLine(grp, line, kLineCapacity) == 0 && grp.AtEnd()) {
    Fail(Msg::kFileEnded, {grp.name()});
  }
}

void WriteWord(platform::OutputFile& out, uint32_t value) {
  uint8_t bytes[4];
  PutU32(bytes, value);
  out.Write(bytes, sizeof bytes);
}

// Writes the indices of one group as its description lines yield them, each checked first
// against the group's polygon count and then against the packets of the RSD file.
class GroupWriter {
 public:
  GroupWriter(platform::OutputFile& out, int32_t groupNumber, int32_t polygonCount,
              int32_t packetCount)
      : out_(out),
        groupNumber_(groupNumber),
        remaining_(polygonCount),
        packetCount_(packetCount < 0 ? 0 : packetCount) {}

  void Yield(int64_t index) {
    // One index more than the count is a fault at once, so that a range such as
    // 0-2000000000 never writes past the count.
    if (remaining_ == 0) Fail(Msg::kGrpCountMismatch, {groupNumber_});
    if (index < 0 || index >= packetCount_) {
      Fail(Msg::kGroupIndexInvalid, {groupNumber_, static_cast<int32_t>(index)});
    }
    WriteWord(out_, static_cast<uint32_t>(index));
    --remaining_;
  }

  // After the group's last line: fewer indices than the count.
  void Finish() const {
    if (remaining_ != 0) Fail(Msg::kGrpCountMismatch, {groupNumber_});
  }

 private:
  platform::OutputFile& out_;
  int32_t groupNumber_;
  int32_t remaining_;
  int32_t packetCount_;
};

// One description line: a range when it holds a '-', else a list when it holds a ',', else
// a single index. A range or a single index ignores the rest of its line.
void ReadDescriptionLine(const char* line, GroupWriter& writer) {
  bool range = std::strchr(line, '-') != nullptr;
  bool list = !range && std::strchr(line, ',') != nullptr;
  const char* position = line;
  int32_t first = ReadNumber(&position, kFirstIndexDelimiters);
  writer.Yield(first);
  if (range) {
    // 64 bits, so that a range ending at 2147483647 steps past its end without overflow.
    int64_t end = ReadRangeEnd(position);
    for (int64_t x = int64_t{first} + 1; x <= end; ++x) writer.Yield(x);
  } else if (list) {
    while (FindNumber(position, Length(position)) != nullptr) {
      writer.Yield(ReadNumber(&position, kListDelimiters));
    }
  }
}

void ReadGroup(platform::InputFile& grp, platform::OutputFile& out, int32_t groupNumber,
               int32_t packetCount) {
  char line[kLineCapacity];
  // A comment-only line or a lone carriage return leaves no text and is skipped like an empty
  // line; a line of blanks is a header (with no numbers, an empty group).
  do {
    ReadNeededLine(grp, line);
  } while (line[0] == '\0');

  // Whatever stands before the first blank (or, with no blank, the first tab) is a label.
  const char* position = std::strchr(line, ' ');
  if (position == nullptr) position = std::strchr(line, '\t');
  if (position == nullptr) Fail(Msg::kGrpDescriptionError);
  int32_t lineCount = ReadNumber(&position, kBlankTab);
  int32_t polygonCount = ReadNumber(&position, kBlankTab);
  if (lineCount < 0 || polygonCount < 0) Fail(Msg::kGrpNegativeCount);
  WriteWord(out, static_cast<uint32_t>(polygonCount));

  GroupWriter writer(out, groupNumber, polygonCount, packetCount);
  for (int32_t k = 0; k < lineCount; ++k) {
    ReadNeededLine(grp, line);
    ReadDescriptionLine(line, writer);
  }
  writer.Finish();
}

}  // namespace

int32_t ReadGroups(RunContext& context, platform::InputFile& grp, int32_t packetCount) {
  platform::OutputFile& out = *context.scratch[kGrpScratch];
  char line[kLineCapacity];
  // Converted straight from the line, so the group count has no token length limit.
  int32_t groupCount = ParseInt(ReadNumberLine(grp, line));
  if (groupCount < 0) Fail(Msg::kGrpNegativeCount);
  for (int32_t i = 0; i < groupCount; ++i) {
    ReadGroup(grp, out, i, packetCount);
    context.console.Progress(i + 1, groupCount);
  }
  context.groupTotal = static_cast<int32_t>(static_cast<uint32_t>(context.groupTotal) +
                                            static_cast<uint32_t>(groupCount));
  return groupCount;
}

}  // namespace tamrosk2
