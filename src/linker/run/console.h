// SPDX-License-Identifier: GPL-3.0-or-later
// Standard output: every byte the program prints goes through one Console, so tests can
// capture it exactly, carriage returns included.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "linker/run/console_texts.h"
#include "linker/run/messages.h"

namespace tamrosk2 {

// One kind of progress line ("%5d/%5d" and a fixed tail), kept formatted between calls. A
// run prints one line per item or word, each with the same total and a count one or four
// higher than the line before, so the next line usually costs a carry through the last digit
// or two instead of a conversion; any other count is converted afresh. bench/run --compare at
// scale 1 with every line converted afresh: 698.9 instead of 533.0 million instructions
// ungrouped (+31%), 771.7 instead of 619.6 grouped.
class ProgressLine {
 public:
  // `tail` follows the total: "\r" or " byte\r". Cannot fail.
  explicit ProgressLine(std::string_view tail) : tail_(tail) {}

  // The line for `done` of `total`, valid until the next call. Cannot fail.
  std::string_view Format(int32_t done, int32_t total);

  // The lines for done = first, first + step, ... (`lines` of them, the counts taken modulo
  // 2^32 as signed 32-bit numbers) of `total`, written one behind the other from `out`,
  // which has room for lines * kMaxLineBytes bytes. Returns the end of the last line: the
  // same bytes as a Format call per line. Cannot fail.
  char* FormatRun(uint32_t first, uint32_t step, size_t lines, int32_t total, char* out);

  // No line is longer: a sign and ten digits twice, the slash and a tail of at most six.
  static constexpr size_t kMaxLineBytes = 32;

 private:
  void SetCount(int32_t done);
  void SetTotal(int32_t total);
  // The lines of FormatRun for counts done_ + step, done_ + 2 * step, ... (`lines` of them,
  // step below ten and every count below 2^31) from a line already formatted: a carry through
  // the last digit while the counts are below 100, CountOnInPairs from there. Return the end
  // of the last line. Cannot fail. Apart from FormatRun at no cost: bench/run --compare at
  // scale 1, 507.7 against 508.9 million instructions ungrouped, 533.0 against 534.2 grouped.
  char* CountOn(uint32_t step, size_t lines, char* out);
  char* CountOnInPairs(uint32_t step, size_t lines, char* out);
  // Adds one to the digit left of text_[k], carrying on into the blanks (zeros that do not
  // show); returns the position of the leftmost digit it changed. Cannot fail.
  size_t CarryLeftOf(size_t k);

  // The count's last digit stands just before kCountEnd, with blanks to its left; the slash,
  // the total and the tail follow.
  static constexpr size_t kCountEnd = 16;
  static constexpr size_t kWidth = 5;
  static constexpr size_t kTextSize = kCountEnd + 32;
  // A line is copied out as a whole block of kMaxLineBytes from its first byte, which lies at
  // most 11 bytes before kCountEnd.
  static_assert(kCountEnd - 11 + kMaxLineBytes <= kTextSize);

  std::string_view tail_;
  char text_[kTextSize] = {};
  size_t start_ = kCountEnd;  // first byte of the line
  size_t end_ = kCountEnd;    // one past the tail
  int32_t done_ = 0;
  int32_t total_ = 0;
  bool formatted_ = false;
};

class Fault;

class Console {
 public:
  // A console that writes to file descriptor `fd` (1 for standard output) in `mode`.
  explicit Console(int fd, ConsoleMode mode = {}) : fd_(fd), mode_(mode) {}
  // A console that only collects what is printed, for tests.
  Console() = default;
  explicit Console(ConsoleMode mode) : mode_(mode) {}
  ~Console() { Flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view bytes);
  // The message in the console's texts: a banner, usage or stage line. A quiet console prints
  // none.
  void Print(Msg id, std::initializer_list<MessageArg> args = {});
  // The fault's message in the console's texts, quiet or not; on a terminal its hint line
  // follows, where it has one.
  void Print(const Fault& fault);

  // From here on the console prints faults alone: no banner, stage line or progress line
  // (--quiet). Cannot fail.
  void BeQuiet() { quiet_ = true; }

  // Progress lines print nothing on a quiet console.
  // "%5d/%5d\r": items done of items, shown in place while converting. Counts that go on
  // from the one before by one are held as a run and formatted together before anything else
  // is printed, flushed or captured: the same bytes as a line each.
  void Progress(int32_t done, int32_t total);
  // "%5d/%5d byte\r": bytes written of the final file size, while assembling.
  void ByteProgress(int32_t written, int32_t total);
  // The byte progress lines for written = first, first + step, ... (`lines` of them, wrapping
  // modulo 2^32 like the 32-bit count they show): the bytes of as many ByteProgress calls.
  void ByteProgressRun(uint32_t first, uint32_t step, size_t lines, int32_t total);

  // Writes out everything buffered. A standard output that cannot be written (a closed
  // pipe) is given up silently: it changes nothing else in the run.
  void Flush();

  // Writes out everything buffered, then `bytes` straight behind it without taking any
  // memory: the last words of a run that has none left. Fails like Flush (a collecting
  // console appends, as Write does).
  void FlushWith(std::string_view bytes);

  // The form of the texts this console prints.
  Texts texts() const { return mode_.texts; }
  // A person watches: only then does a fault's hint line show.
  bool terminal() const { return mode_.terminal; }

  // Everything printed so far (a console that collects only).
  const std::string& captured() {
    DrawItemRun();
    return buffer_;
  }

 private:
  enum class LineKind { kNone, kItems, kBytes };

  void FlushIfFull() {
    if (fd_ >= 0 && buffer_.size() >= kFlushSize) Flush();
  }
  // On a terminal: keeps the line for later unless the last one drawn is old enough.
  void ShowProgress(LineKind kind, int32_t done, int32_t total);
  // Draws the progress line held back, if any.
  void DrawPending();
  // Formats the item lines held as a run into the buffer (or, with `direct`, straight out
  // through a block on the stack, taking no memory).
  void DrawItemRun(bool direct = false);
  void WriteOut(std::string_view bytes);
  // Flush without the item lines held back.
  void FlushBuffer();

  static constexpr size_t kFlushSize = 64 * 1024;
  // Progress lines are formatted this many at a time, into a block on the stack.
  static constexpr size_t kLinesAtOnce = 256;
  // A person reads no more than this; a terminal asked to draw millions of lines (over 20 MB
  // for a large model) keeps the run waiting.
  static constexpr std::chrono::milliseconds kRedrawInterval{50};

  int fd_ = -1;
  ConsoleMode mode_;
  bool quiet_ = false;
  bool broken_ = false;
  std::string buffer_;
  ProgressLine itemLine_{"\r"};
  ProgressLine byteLine_{" byte\r"};
  // The item lines held back: counts runFirst_, runFirst_ + 1, ... (runLines_ of them) of
  // runTotal_. bench/run --compare at scale 1 with a line formatted and appended at each
  // call: 533.8 instead of 508.9 million instructions ungrouped, 558.5 instead of 534.2
  // grouped; 108.0 instead of 101.7 ms ungrouped, 113.2 instead of 103.2 grouped.
  uint32_t runFirst_ = 0;
  size_t runLines_ = 0;
  int32_t runTotal_ = 0;
  LineKind pendingKind_ = LineKind::kNone;
  int32_t pendingDone_ = 0;
  int32_t pendingTotal_ = 0;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace tamrosk2
