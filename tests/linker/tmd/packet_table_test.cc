// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/tmd/packet_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "linker/run/fault.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

// A packet of `ilen` body words whose bytes tell its number and their place.
std::string Packet(uint32_t number, uint8_t ilen) {
  std::string bytes = {static_cast<char>(number % 251), static_cast<char>(ilen), 0, 0x20};
  for (uint32_t i = 0; i < 4u * ilen; ++i) bytes += static_cast<char>((number * 13 + i) % 256);
  return bytes;
}

// Enough packets, of every length up to the longest, that runs span many blocks; they come
// back in a shuffled order, as groups list them, and in the order of the file.
TEST(PacketTable, ReadsEveryPacketBackByItsNumberInAnyOrder) {
  std::vector<std::string> packets;
  std::string file;
  for (uint32_t k = 0; k < 6000; ++k) {
    uint8_t ilen = static_cast<uint8_t>(k % 7 == 0 ? k % 256 : k % 11);
    packets.push_back(Packet(k, ilen));
    file += packets.back();
  }
  platform::MemoryFileSystem files;
  files.Seed("~prim.tmp", file);
  auto prim = files.OpenInput("~prim.tmp");
  ASSERT_TRUE(prim);

  PacketTable table;
  table.Load(*prim, packets.size());
  ASSERT_EQ(table.size(), packets.size());
  // Runs of every length from one packet up, at places all over the file, in an order that
  // jumps about, then the whole file as one run.
  std::vector<std::pair<uint64_t, uint64_t>> runs;
  for (uint64_t r = 0; r < 400; ++r) {
    uint64_t first = (r * 2654435761u) % packets.size();
    runs.push_back({first, std::min<uint64_t>(r % 37 + 1, packets.size() - first)});
  }
  runs.push_back({0, packets.size()});
  for (const auto& run : runs) {
    // Named copies: clang 14 captures no structured binding in the lambda below.
    const uint64_t first = run.first, count = run.second;
    std::string want;
    for (uint64_t k = first; k < first + count; ++k) {
      ASSERT_EQ(table.PacketBytes(k), packets[k].size()) << k;
      want += packets[k];
    }
    std::string got;
    uint64_t next = first;  // the packet the next block starts with
    table.CopyRun(first, count, [&](std::span<const uint8_t> block) {
      // Each block holds whole packets.
      size_t whole = 0;
      while (whole < block.size() && next < first + count) whole += packets[next++].size();
      EXPECT_EQ(whole, block.size()) << first << "+" << count;
      got.append(block.begin(), block.end());
    });
    ASSERT_EQ(got, want) << first << "+" << count;
  }
}

// A file that loses bytes after Load: the packets before the first one cut short are copied,
// then the file is named. On the real disk, since a file held in memory keeps what it held
// when it was opened.
TEST(PacketTable, ARunCutShortCopiesTheWholePacketsBeforeTheCut) {
  std::string file;
  std::vector<size_t> ends;
  for (uint32_t k = 0; k < 40; ++k) {
    file += Packet(k, static_cast<uint8_t>(k * 29 % 200));
    ends.push_back(file.size());
  }
  testing::TempDir dir;
  testing::WriteFile(dir.Join("~prim.tmp"), file);
  for (size_t cut : {size_t{0}, size_t{3}, ends[0], ends[0] + 1, ends[6] - 1, ends[17] + 5}) {
    auto prim = InputFile::Open(dir.Join("~prim.tmp"));
    ASSERT_TRUE(prim);
    PacketTable table;
    table.Load(*prim, ends.size());
    std::filesystem::resize_file(dir.Join("~prim.tmp"), cut);
    std::string got;
    try {
      table.CopyRun(0, ends.size(), [&](std::span<const uint8_t> block) {
        got.append(block.begin(), block.end());
      });
      FAIL() << "a run of 40 packets came back from " << cut << " bytes";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(),
                testing::Sjis(dir.Join("~prim.tmp") + ":ﾌｧｲﾙが途中で終わっています.\n"));
    }
    size_t whole = 0;
    for (size_t end : ends) {
      if (end <= cut) whole = end;
    }
    EXPECT_EQ(got, file.substr(0, whole)) << cut;
    testing::WriteFile(dir.Join("~prim.tmp"), file);
  }
}

TEST(PacketTable, AFileCutShortIsNamed) {
  std::string file = Packet(0, 3) + Packet(1, 2);
  for (size_t cut = 0; cut < file.size(); ++cut) {
    auto prim = InputFile::FromBytes(file.substr(0, cut), "~prim.tmp");
    PacketTable table;
    try {
      table.Load(*prim, 2);
      FAIL() << "a file of " << cut << " bytes held two packets";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.bytes(), testing::Sjis("~prim.tmp:ﾌｧｲﾙが途中で終わっています.\n"));
    }
  }
}

}  // namespace
}  // namespace tamrosk2
