// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/console.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "linker/run/fault.h"
#include "platform/terminal.h"

namespace tamrosk2 {
namespace {

// The decimal digits of `magnitude`, written backwards so that the last one lands just
// before `end`; returns the position of the first.
char* PutDigitsBefore(char* end, uint32_t magnitude) {
  do {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return end;
}

// "00", "01", ... "99".
constexpr std::array<char, 200> kDigitPairsTable = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
constexpr const char* kDigitPairs = kDigitPairsTable.data();

uint32_t Magnitude(int32_t value) {
  // As unsigned, so that INT32_MIN takes no extra branch.
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace

void ProgressLine::SetCount(int32_t done) {
  std::memset(text_, ' ', kCountEnd);
  char* first = PutDigitsBefore(text_ + kCountEnd, Magnitude(done));
  if (done < 0) *--first = '-';
  start_ = std::min(static_cast<size_t>(first - text_), kCountEnd - kWidth);
}

void ProgressLine::SetTotal(int32_t total) {
  char digits[12];
  char* first = PutDigitsBefore(digits + sizeof digits, Magnitude(total));
  if (total < 0) *--first = '-';
  size_t length = static_cast<size_t>(digits + sizeof digits - first);
  char* out = text_ + kCountEnd;
  *out++ = '/';
  for (size_t pad = length; pad < kWidth; ++pad) *out++ = ' ';
  std::memcpy(out, first, length);
  out += length;
  std::memcpy(out, tail_.data(), tail_.size());
  end_ = static_cast<size_t>(out + tail_.size() - text_);
}

std::string_view ProgressLine::Format(int32_t done, int32_t total) {
  if (!formatted_ || total != total_) {
    SetTotal(total);
    SetCount(done);
  } else if (done_ >= 0 && done > done_ && done - done_ < 10) {
    // Add the step to the last digit and carry; the blanks to the left of the count are
    // zeros that do not show.
    uint32_t carry = static_cast<uint32_t>(done - done_);
    size_t i = kCountEnd;
    while (carry != 0) {
      --i;
      uint32_t digit = (text_[i] == ' ' ? 0u : static_cast<uint32_t>(text_[i] - '0')) + carry;
      text_[i] = static_cast<char>('0' + digit % 10);
      carry = digit / 10;
    }
    start_ = std::min(start_, i);
  } else {
    SetCount(done);
  }
  formatted_ = true;
  done_ = done;
  total_ = total;
  return std::string_view(text_ + start_, end_ - start_);
}

char* ProgressLine::FormatRun(uint32_t first, uint32_t step, size_t lines, int32_t total,
                              char* out) {
  size_t i = 0;
  while (i < lines) {
    auto next = static_cast<int32_t>(first + static_cast<uint32_t>(i) * step);
    // A run that goes on from the line before (the packets of a group, one run each) needs
    // no conversion for its first line either.
    bool goesOn = formatted_ && total == total_ && step != 0 && step < 10 && done_ >= 0 &&
                  int64_t{done_} + step == next;
    if (!goesOn) {
      Format(next, total);
      // A copy of fixed size costs two moves where one of the line's own length costs a call.
      std::memcpy(out, text_ + start_, kMaxLineBytes);
      out += end_ - start_;
      ++i;
      if (step == 0 || step >= 10 || done_ < 0) continue;
    }
    // The counts rise by less than ten from here, and stay below 2^31 for `run` lines.
    size_t run = std::min(lines - i, static_cast<size_t>((INT32_MAX - done_) / step));
    out = CountOn(step, run, out);
    i += run;
  }
  return out;
}

size_t ProgressLine::CarryLeftOf(size_t k) {
  for (;;) {
    --k;
    if (text_[k] != '9') {
      text_[k] = text_[k] == ' ' ? '1' : static_cast<char>(text_[k] + 1);
      return k;
    }
    text_[k] = '0';
  }
}

char* ProgressLine::CountOn(uint32_t step, size_t lines, char* out) {
  // The carry of Format, kept here while the counts stay below 100: an assembler run prints a
  // million such lines. The members live in locals meanwhile, since every store to `out`
  // might change them.
  size_t start = start_;
  const size_t tail = end_ - kCountEnd;  // the slash, the total and the tail
  int32_t count = done_;
  char* units = text_ + kCountEnd - 1;
  size_t i = 0;
  for (; i < lines && count < 100; ++i) {
    count += static_cast<int32_t>(step);
    uint32_t digit = static_cast<uint32_t>(*units - '0') + step;
    *units = static_cast<char>('0' + digit % 10);
    if (digit >= 10) start = std::min(start, CarryLeftOf(kCountEnd - 1));
    std::memcpy(out, text_ + start, kMaxLineBytes);
    out += kCountEnd - start + tail;
  }
  start_ = start;
  done_ = count;
  return i < lines ? CountOnInPairs(step, lines - i, out) : out;
}

char* ProgressLine::CountOnInPairs(uint32_t step, size_t lines, char* out) {
  // From 100 on, the last two digits come from a table into each line behind the copy of the
  // rest, which changes only once in 100 / step lines: a copy that follows a store into the
  // bytes it reads waits for that store, and that wait cost half of these lines. bench/run
  // --compare at scale 1 with the last digit alone: 536.5 instead of 527.8 million
  // instructions ungrouped, 622.3 instead of 615.7 grouped, and in a profile of a grouped run
  // this loop fell from 11% to 3% of the samples.
  size_t start = start_;
  const size_t tail = end_ - kCountEnd;
  uint32_t pair = static_cast<uint32_t>(text_[kCountEnd - 2] - '0') * 10 +
                  static_cast<uint32_t>(text_[kCountEnd - 1] - '0');
  for (size_t i = 0; i < lines; ++i) {
    pair += step;
    if (pair >= 100) {
      pair -= 100;
      start = std::min(start, CarryLeftOf(kCountEnd - 2));
    }
    std::memcpy(out, text_ + start, kMaxLineBytes);
    std::memcpy(out + (kCountEnd - 2 - start), kDigitPairs + 2 * pair, 2);
    out += kCountEnd - start + tail;
  }
  std::memcpy(text_ + kCountEnd - 2, kDigitPairs + 2 * pair, 2);
  start_ = start;
  done_ += static_cast<int32_t>(static_cast<uint32_t>(lines) * step);
  return out;
}

void Console::Write(std::string_view bytes) {
  DrawItemRun();
  if (mode_.terminal) {
    // The last count of a stage always shows, before whatever follows it.
    DrawPending();
    buffer_.append(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
  FlushIfFull();
}

void Console::Print(Msg id, std::initializer_list<MessageArg> args) {
  if (quiet_) return;
  if (!mode_.windowsConsole) {
    Write(FormatMessage(mode_.texts, id, args));
    return;
  }
  Write(Fault(id, ArgumentTexts(args)).Text(mode_.texts, platform::SystemTextToUtf8));
}

void Console::Print(const Fault& fault) {
  std::string (*transform)(std::string_view) =
      mode_.windowsConsole ? platform::SystemTextToUtf8 : nullptr;
  Write(fault.Text(mode_.texts, transform));
  // A person may be told what to do about it; a pipe or a file keeps the exact bytes.
  if (mode_.terminal) Write(fault.HintText(mode_.texts, transform));
}

void Console::Progress(int32_t done, int32_t total) {
  if (quiet_) return;
  if (mode_.terminal) {
    ShowProgress(LineKind::kItems, done, total);
    return;
  }
  if (runLines_ > 0 && total == runTotal_ &&
      static_cast<uint32_t>(done) == runFirst_ + static_cast<uint32_t>(runLines_)) {
    if (++runLines_ == kLinesAtOnce) DrawItemRun();
    return;
  }
  DrawItemRun();
  runFirst_ = static_cast<uint32_t>(done);
  runLines_ = 1;
  runTotal_ = total;
}

void Console::DrawItemRun(bool direct) {
  if (runLines_ == 0) return;
  char block[kLinesAtOnce * ProgressLine::kMaxLineBytes];
  char* end = itemLine_.FormatRun(runFirst_, 1, runLines_, runTotal_, block);
  std::string_view lines(block, static_cast<size_t>(end - block));
  if (direct) {
    runLines_ = 0;
    WriteOut(lines);
    return;
  }
  // Without the memory to append them the lines stay held, for FlushWith to write.
  buffer_.append(lines);
  runLines_ = 0;
  FlushIfFull();
}

void Console::ByteProgress(int32_t written, int32_t total) {
  if (quiet_) return;
  if (mode_.terminal) {
    ShowProgress(LineKind::kBytes, written, total);
  } else {
    Write(byteLine_.Format(written, total));
  }
}

void Console::ShowProgress(LineKind kind, int32_t done, int32_t total) {
  if (pendingKind_ != LineKind::kNone && pendingKind_ != kind) DrawPending();
  pendingKind_ = kind;
  pendingDone_ = done;
  pendingTotal_ = total;
  auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  DrawPending();
  Flush();
}

void Console::DrawPending() {
  LineKind kind = pendingKind_;
  if (kind == LineKind::kNone) return;
  pendingKind_ = LineKind::kNone;
  ProgressLine& line = kind == LineKind::kItems ? itemLine_ : byteLine_;
  buffer_.append(line.Format(pendingDone_, pendingTotal_));
}

void Console::ByteProgressRun(uint32_t first, uint32_t step, size_t lines, int32_t total) {
  if (lines == 0 || quiet_) return;
  if (mode_.terminal) {
    // A person sees the run's last line at most; the throttle decides whether even that.
    uint32_t last = first + static_cast<uint32_t>(lines - 1) * step;
    ShowProgress(LineKind::kBytes, static_cast<int32_t>(last), total);
    return;
  }
  // The lines are formatted into a block on the stack and appended a block at a time.
  char block[kLinesAtOnce * ProgressLine::kMaxLineBytes];
  while (lines > 0) {
    size_t now = std::min(lines, kLinesAtOnce);
    char* end = byteLine_.FormatRun(first, step, now, total, block);
    Write(std::string_view(block, static_cast<size_t>(end - block)));
    first += static_cast<uint32_t>(now) * step;
    lines -= now;
  }
}

void Console::Flush() {
  DrawItemRun();
  FlushBuffer();
}

void Console::FlushBuffer() {
  DrawPending();
  if (fd_ < 0) return;
  if (mode_.windowsConsole) {
    bool shown = false;
    try {
      shown = broken_ || buffer_.empty() || platform::WriteConsoleText(fd_, buffer_);
    } catch (const std::bad_alloc&) {
      // The bytes as they are still tell the person something.
    }
    if (!shown) WriteOut(buffer_);
    buffer_.clear();
    return;
  }
  WriteOut(buffer_);
  buffer_.clear();
}

void Console::FlushWith(std::string_view bytes) {
  // A count held back would need memory to be drawn; the message matters more.
  pendingKind_ = LineKind::kNone;
  if (fd_ < 0) {
    DrawItemRun();
    buffer_.append(bytes);
    return;
  }
  // What was printed before the lines held back, then those, without taking memory.
  FlushBuffer();
  DrawItemRun(true);
  WriteOut(bytes);
}

void Console::WriteOut(std::string_view bytes) {
  if (!broken_ && !platform::WriteToDescriptor(fd_, bytes)) broken_ = true;
}

}  // namespace tamrosk2
