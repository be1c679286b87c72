// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "linker/run/fault.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

// The lines as printf writes them, which is what every progress line must equal.
std::string Items(int32_t done, int32_t total) {
  char line[64];
  std::snprintf(line, sizeof line, "%5d/%5d\r", done, total);
  return line;
}

std::string Bytes(int32_t written, int32_t total) {
  char line[64];
  std::snprintf(line, sizeof line, "%5d/%5d byte\r", written, total);
  return line;
}

TEST(ConsoleProgress, CountsThatCarryIntoNewColumnsMatchPrintf) {
  // Runs of counts across every point where a carry widens the number: 9 to 10, 99999 to
  // 100000 (past the five columns), 999999999 to 1000000000 and up to the largest count.
  struct Run {
    int32_t first;
    int32_t step;
    int32_t count;
    int32_t total;
  };
  const std::vector<Run> runs = {
      {1, 1, 120, 120},       {99990, 1, 20, 100000},
      {999999990, 1, 20, 1},  {2147483640, 1, 8, 2147483647},
      {12, 4, 30000, 120012}, {99984, 4, 10, 5},
      {999999988, 4, 5, -7},  {2147483631, 4, 4, 2147483647},
      {0, 7, 200, 0},         {9, 9, 500, 123456789},
  };
  for (const Run& run : runs) {
    Console console;
    std::string expected;
    for (int32_t i = 0; i < run.count; ++i) {
      int32_t value = run.first + i * run.step;
      console.Progress(value, run.total);
      expected += Items(value, run.total);
      console.ByteProgress(value, run.total);
      expected += Bytes(value, run.total);
    }
    EXPECT_EQ(console.captured(), expected) << run.first << " step " << run.step;
  }
}

TEST(ConsoleProgress, JumpsBackwardsNegativeCountsAndNewTotalsMatchPrintf) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Pairs of count and total in an order that defeats any carrying from the line before: a
  // count that falls, steps of ten and more, signs that change, a new total with the same
  // count, and the ends of the 32-bit range.
  const std::vector<std::pair<int32_t, int32_t>> lines = {
      {5, 10},       {4, 10},   {4, 11},         {14, 11},         {-3, 11},      {-2, 11},
      {-1, 11},      {0, 11},   {1, 11},         {kMin, 3},        {kMin + 1, 3}, {kMax, kMin},
      {kMax - 9, 0}, {kMax, 0}, {99999, -99999}, {100000, -99999}, {0, 0},        {1, 0},
      {10, 0},       {100, 0},  {1000, 0},       {10000, 0},       {100000, 0},   {99999, 100000},
  };
  Console items;
  Console bytes;
  std::string expectedItems;
  std::string expectedBytes;
  for (const auto& [done, total] : lines) {
    items.Progress(done, total);
    expectedItems += Items(done, total);
    bytes.ByteProgress(done, total);
    expectedBytes += Bytes(done, total);
  }
  EXPECT_EQ(items.captured(), expectedItems);
  EXPECT_EQ(bytes.captured(), expectedBytes);
}

// The assembler prints one byte line per word as a run; a run prints what as many single
// lines print, across widening carries, the wrap at 2^31, new totals and more lines than one
// batch holds.
TEST(ConsoleProgress, ARunOfByteLinesIsAsManySingleLines) {
  struct Run {
    uint32_t first;
    uint32_t step;
    size_t lines;
    int32_t total;
  };
  const std::vector<Run> runs = {
      {16, 4, 5000, 4400012},
      {99980, 4, 10, 100000},
      {0, 4, 0, 7},
      {2147483632u, 4, 12, -5},
      {4294967288u, 4, 6, 0},
      {999999980, 4, 9, 999999999},
      {40, 4, 3000, 40},
      {7, 13, 700, 123456789},
      {5, 4, 1, 12},
      {4294967295u, 1, 3, 2147483647},
      {123, 4, 4097, -2147483647 - 1},
      {5, 0, 10, 3},
      {2147483640u, 1, 20, 9},
      {9999999, 9, 300, 10000000},
      {98, 3, 40, 1},
  };
  Console single;
  Console run;
  for (const Run& r : runs) {
    for (size_t i = 0; i < r.lines; ++i) {
      single.ByteProgress(static_cast<int32_t>(r.first + static_cast<uint32_t>(i) * r.step),
                          r.total);
    }
    run.ByteProgressRun(r.first, r.step, r.lines, r.total);
    single.Progress(3, 9);  // the other kind of line in between keeps its own state
    run.Progress(3, 9);
    ASSERT_EQ(run.captured(), single.captured()) << r.first << " step " << r.step;
  }
  EXPECT_EQ(run.captured().substr(0, 38), "   16/4400012 byte\r   20/4400012 byte\r");
}

// A grouped link prints its byte lines as one short run per packet, each going on from the
// one before.
TEST(ConsoleProgress, RunsThatGoOnFromEachOtherAreTheLinesOfOneRun) {
  Console single;
  Console runs;
  uint32_t written = 96;
  uint64_t state = 1;
  while (written < 2000000) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    size_t lines = (state >> 40) % 12;
    runs.ByteProgressRun(written + 4, 4, lines, 1999999);
    for (size_t i = 0; i < lines; ++i) {
      written += 4;
      single.ByteProgress(static_cast<int32_t>(written), 1999999);
    }
  }
  EXPECT_EQ(runs.captured(), single.captured());
}

TEST(ConsoleProgress, LinesOfBothKindsInterleaveWithMessages) {
  Console console;
  console.Progress(1, 2);
  console.Write("x\n");
  console.ByteProgress(40, 44);
  console.Progress(2, 2);
  console.ByteProgress(44, 44);
  console.Print(Msg::kProgressEnd);
  EXPECT_EQ(console.captured(),
            "    1/    2\rx\n   40/   44 byte\r    2/    2\r   44/   44 byte\r\n");
}

// Item lines that go on from each other are held and formatted as runs; whatever comes
// between them (a jump, a new total, a message, byte lines, a flush, the end) finds every line
// before it already in place, as if each had been printed at its call.
TEST(ConsoleProgress, HeldItemLinesComeOutWhereTheyWerePrinted) {
  testing::Numbers next(11);
  for (int round = 0; round < 200; ++round) {
    Console console;
    std::string expected;
    int32_t done = static_cast<int32_t>(next() % 3) - 1;
    int32_t total = 120000;
    for (int op = 0; op < 400; ++op) {
      switch (next() % 16) {
        case 0:
          done = static_cast<int32_t>(next() % 2000) - 1000;  // a jump, backwards too
          break;
        case 1:
          total = static_cast<int32_t>(next() % 100000);
          break;
        case 2:
          console.Write("x\n");
          expected += "x\n";
          break;
        case 3:
          console.ByteProgress(static_cast<int32_t>(op), 4000);
          expected += Bytes(op, 4000);
          break;
        case 4:
          console.ByteProgressRun(static_cast<uint32_t>(op), 4, 3, 4000);
          for (int i = 0; i < 3; ++i) expected += Bytes(op + 4 * i, 4000);
          break;
        case 5:
          ASSERT_EQ(console.captured(), expected) << round;
          break;
        default:
          for (uint64_t n = next() % 600; n > 0; --n) {
            console.Progress(done, total);
            expected += Items(done, total);
            ++done;
          }
      }
    }
    ASSERT_EQ(console.captured(), expected) << round;
  }
}

// Out of memory, the lines held back go out after what was buffered and before the message,
// without taking memory.
TEST(ConsoleProgress, FlushWithWritesTheHeldLinesBeforeItsBytes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  {
    Console console(ends[1]);
    console.Write("Reading\n");
    for (int32_t i = 1; i <= 700; ++i) console.Progress(i, 700);
    console.FlushWith("out of memory\n");
  }
  close(ends[1]);
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
    got.append(chunk, static_cast<size_t>(n));
  }
  close(ends[0]);
  std::string expected = "Reading\n";
  for (int32_t i = 1; i <= 700; ++i) expected += Items(i, 700);
  EXPECT_EQ(got, expected + "out of memory\n");
}

// On a terminal a burst of counts is drawn at most every 50 ms, each stage's last count
// always, before whatever follows it and at the end.
TEST(ConsoleProgress, ATerminalDrawsFewLinesAndTheLastCountOfEachStage) {
  Console console(ConsoleMode{Texts::kEnglish, true, false});
  auto start = std::chrono::steady_clock::now();
  constexpr int32_t kCount = 300000;
  for (int32_t i = 1; i <= kCount; ++i) console.Progress(i, kCount);
  console.Print(Msg::kCreateTmdFile, {"a.tmd"});
  for (int32_t i = 4; i <= 2000; i += 4) console.ByteProgress(i, 4000);
  for (int i = 0; i < 1000; ++i) console.ByteProgressRun(2001 + 2 * i, 1, 2, 4000);
  auto elapsed = std::chrono::steady_clock::now() - start;
  console.Flush();

  const std::string& shown = console.captured();
  EXPECT_TRUE(shown.starts_with(Items(1, kCount))) << "the first count shows at once";
  const std::string stageEnd = Items(kCount, kCount) + "Writing TMD file [a.tmd]:\n";
  EXPECT_NE(shown.find(stageEnd), std::string::npos);
  EXPECT_TRUE(shown.ends_with(Bytes(4000, 4000))) << "the last line of the last run";
  size_t lines = static_cast<size_t>(std::count(shown.begin(), shown.end(), '\r'));
  auto intervals = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 50;
  EXPECT_LE(lines, static_cast<size_t>(intervals) + 4) << lines << " lines";
}

// Everywhere else every count is printed, in the Shift-JIS texts unless told otherwise.
TEST(ConsoleProgress, APipeGetsEveryLine) {
  Console console(ConsoleMode{Texts::kShiftJis, false, false});
  for (int32_t i = 1; i <= 1000; ++i) console.Progress(i, 1000);
  EXPECT_EQ(std::count(console.captured().begin(), console.captured().end(), '\r'), 1000);
}

// --quiet leaves a fault's message alone; its hint line is for a terminal only, quiet or not.
TEST(Console, AQuietConsolePrintsFaultsAloneAndATerminalTheirHints) {
  Fault fault(Msg::kTimCannotOpen, {"car.tim"});
  fault.SetHint(Msg::kHintNoRsdName, {});
  const std::string message = "car.tim: cannot open the TIM file.\n";
  const std::string hint = "Hint: no RSD name follows the options.\n";
  for (bool terminal : {false, true}) {
    for (bool quiet : {false, true}) {
      Console console(ConsoleMode{Texts::kEnglish, terminal, false});
      if (quiet) console.BeQuiet();
      console.Print(Msg::kReadingVertex);
      console.Progress(1, 2);
      console.ByteProgress(4, 8);
      console.ByteProgressRun(8, 4, 2, 16);
      console.Print(fault);
      console.Flush();
      const std::string& shown = console.captured();
      std::string where = std::string(terminal ? "terminal" : "pipe") + (quiet ? ", quiet" : "");
      std::string last = message + (terminal ? hint : "");
      EXPECT_TRUE(shown.ends_with(last)) << where << ": " << shown;
      if (quiet) {
        EXPECT_EQ(shown, last) << where;
      } else {
        EXPECT_TRUE(shown.starts_with("Reading vertices\n" + Items(1, 2)))
            << where << ": " << shown;
      }
    }
  }
}

}  // namespace
}  // namespace tamrosk2
