// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmd/packet_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fault.h"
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

// Enough packets, of every length up to the longest, that the file spans many read buffers;
// they come back in a shuffled order, as groups list them, and in the order of the file.
TEST(PacketTable, ReadsEveryPacketBackByItsNumberInAnyOrder) {
  std::vector<std::string> packets;
  std::string file;
  for (uint32_t k = 0; k < 6000; ++k) {
    uint8_t ilen = static_cast<uint8_t>(k % 7 == 0 ? k % 256 : k % 11);
    packets.push_back(Packet(k, ilen));
    file += packets.back();
  }
  testing::TempDir dir;
  testing::WriteFile(dir.Join("prim"), file);
  auto prim = InputFile::Open(dir.Join("prim"));
  ASSERT_TRUE(prim);

  PacketTable table;
  table.Load(*prim, packets.size());
  ASSERT_EQ(table.size(), packets.size());
  std::vector<uint64_t> order;
  for (uint64_t k = 0; k < packets.size(); ++k) order.push_back((k * 2654435761u) % packets.size());
  std::sort(order.begin() + 3000, order.end());
  for (uint64_t k : order) {
    ASSERT_EQ(table.PacketBytes(k), packets[k].size()) << k;
    std::span<const uint8_t> got = table.SeekPacket(k);
    ASSERT_EQ(std::string(got.begin(), got.end()), packets[k]) << k;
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
