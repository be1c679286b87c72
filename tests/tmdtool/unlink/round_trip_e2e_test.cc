// SPDX-License-Identifier: GPL-3.0-or-later
// Property tests with the real programs: every TMD file that tamrosk2 writes from the examples,
// from the models of its own end-to-end tests and from random models (ungrouped, and grouped
// with --grouped), and TMD files made here with every packet layout, go through
// `tmdtool unlink` and back through tamrosk2 to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "format/packet_layouts.h"
#include "support/test_support.h"
#include "tmdtool/linker_cases.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::TimBytes;
using tamrosk2::testing::TimImage;
using tamrosk2::testing::U16;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

int roundTripped = 0;  // files that came back byte for byte, over all tests of this file

// Unlinks `tmd` (in `dir`) into `setDir`/m, runs the command the report ends with and returns
// an empty string when the relinked file is the input again, else what went wrong.
std::string RoundTrip(const TempDir& dir, const std::string& tmd, const std::string& setDir,
                      std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"unlink", tmd, setDir + "/m"};
  args.insert(args.end(), extra.begin(), extra.end());
  ToolRun unlink = RunTmdtool(dir.path(), args);
  if (unlink.status != 0)
    return "unlink: status " + std::to_string(unlink.status) + "\n" + unlink.err;
  std::string prefix = "relink with: cd " + setDir + " && tamrosk2 ";
  size_t at = unlink.out.rfind(prefix);
  if (at == std::string::npos || unlink.out.back() != '\n') return "no relink line:\n" + unlink.out;
  std::istringstream words(unlink.out.substr(at + prefix.size()));
  std::vector<std::string> relink;
  for (std::string word; words >> word;) relink.push_back(word);
  auto output = std::find(relink.begin(), relink.end(), "-o");
  if (output == relink.end() || output + 1 == relink.end()) return "no -o:\n" + unlink.out;
  tamrosk2::testing::RunResult link = RunTamrosk2(dir.Join(setDir), relink);
  if (link.status != 0) return "relink: status " + std::to_string(link.status) + "\n" + link.output;
  if (ReadFile(dir.Join(setDir + "/" + *(output + 1))) != ReadFile(dir.Join(tmd))) {
    return "the relinked file differs\n" + unlink.out;
  }
  ++roundTripped;
  return {};
}

void ReportCount() {
  std::printf("[ round trip ] %d TMD files came back byte for byte so far\n", roundTripped);
  ::testing::Test::RecordProperty("roundTripped", roundTripped);
}

TEST(UnlinkRoundTrip, TheExamplesComeBackWithAndWithoutTheirImages) {
  TempDir dir;
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples", dir.path(), fs::copy_options::recursive);
  const std::vector<std::string> models = {"cube\\cube", "pyramid\\pyramid", "marker\\marker"};
  for (bool grouped : {false, true}) {
    std::vector<std::string> args = {"-o", "models.tmd"};
    if (grouped) args.insert(args.begin(), "-g");
    args.insert(args.end(), models.begin(), models.end());
    ASSERT_EQ(RunTamrosk2(dir.path(), args).status, 0);
    std::vector<std::string> flags;
    if (grouped) flags.push_back("--grouped");
    std::string set = grouped ? "grouped" : "plain";
    EXPECT_EQ(RoundTrip(dir, "models.tmd", set, flags), "") << set;
    flags.insert(flags.end(), {"--tim", "cube/cube.tim", "--tim", "marker/marker.tim"});
    EXPECT_EQ(RoundTrip(dir, "models.tmd", set + "-tim", flags), "") << set;
    // The images given are copied, not made anew.
    EXPECT_EQ(ReadFile(dir.Join(set + "-tim/cube.tim")), ReadFile(dir.Join("cube/cube.tim")));
  }
  ReportCount();
}

TEST(UnlinkRoundTrip, EveryFileOfTheLinkersEndToEndCasesComesBack) {
  for (const LinkerCase& c : LinkerCases()) {
    TempDir dir;
    for (const auto& [directory, grp] : c.models) WriteThree(dir, directory, grp);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"-o", "out.tmd"});
    ASSERT_EQ(RunTamrosk2(dir.path(), args).status, 0) << c.name;
    bool grouped = c.args.front() == "-g";
    std::vector<std::string> flags;
    if (grouped) flags.push_back("--grouped");
    EXPECT_EQ(RoundTrip(dir, "out.tmd", "set", flags), "") << c.name;
  }
  ReportCount();
}

// A small deterministic generator, so that a failing case can be made again from its seed.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
  }
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % uint32_t(hi - lo + 1)); }
  bool Coin() { return (Next() & 1) != 0; }

 private:
  uint64_t state_;
};

std::string Fixed(int value, int scale, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, double(value) / scale);
  return text;
}

struct RandomRun {
  std::vector<std::string> rsdNames;
  std::vector<std::string> tims;  // TIM file names
};

// One to three random models in `dir` that the linker takes: every polygon kind and material
// letter, missing values (128), values beyond a byte, unchecked normal indices where there are
// no normals, sprites of every size, images anywhere in their pages and, when `grouped`, GRP
// files with empty, repeated and reordered lists.
RandomRun WriteRandomModels(const TempDir& dir, Rng& rng, bool grouped) {
  RandomRun run;
  int timCount = rng.Range(0, 3);
  for (int t = 0; t < timCount; ++t) {
    TimImage tim;
    int mode = rng.Range(0, 2);
    tim.flags = uint32_t(mode) | (mode == 2 && rng.Coin() ? 0u : 8u);
    tim.clutX = uint16_t(16 * rng.Range(0, 63));
    tim.clutY = uint16_t(rng.Range(0, 511));
    tim.clutWidth = mode == 1 ? 256 : 16;
    tim.imageWidth = uint16_t(rng.Range(1, 16));
    tim.imageHeight = uint16_t(rng.Range(1, 64));
    tim.imageX = uint16_t(rng.Range(0, 1024 - tim.imageWidth));
    tim.imageY = uint16_t(rng.Range(0, 512 - tim.imageHeight));
    std::string name = "t" + std::to_string(t) + ".tim";
    WriteFile(dir.Join(name), TimBytes(tim));
    run.tims.push_back(name);
  }
  int models = rng.Range(1, 3);
  int groupsSoFar = 0;
  for (int r = 0; r < models; ++r) {
    std::string stem = "m" + std::to_string(r);
    int vertices = rng.Range(1, 30), normals = rng.Range(0, 10), polygons = rng.Range(1, 20);
    std::string ply = "@PLY\n" + std::to_string(vertices) + " " + std::to_string(normals) + " " +
                      std::to_string(polygons) + "\n";
    for (int i = 0; i < vertices; ++i) {
      ply += Fixed(rng.Range(-3300000, 3300000), 100, 2) + " " + Fixed(rng.Range(-99, 99), 2, 1) +
             " " + std::to_string(rng.Range(-32768, 32767)) + "\n";
    }
    for (int i = 0; i < normals; ++i) {
      ply += Fixed(rng.Range(-20000, 20000), 10000, 4) + " " +
             Fixed(rng.Range(-9999, 9999), 10000, 4) + " " + Fixed(rng.Range(-1, 1), 1, 0) + "\n";
    }
    std::vector<int> kinds;
    auto index = [&](int count) {
      return count > 0 ? rng.Range(0, count - 1) : rng.Range(0, 70000);
    };
    for (int i = 0; i < polygons; ++i) {
      int kind = rng.Range(0, timCount > 0 ? 3 : 2);
      kinds.push_back(kind);
      ply += std::to_string(kind);
      for (int j = 0; j < 4; ++j) {
        static constexpr int kSides[] = {1, 8, 16};
        int value = index(vertices);
        if (kind == 3 && (j == 1 || j == 2))
          value = rng.Coin() ? kSides[rng.Range(0, 2)] : rng.Range(1, 300);
        if (kind == 3 && j == 3) value = rng.Range(0, 70000);
        ply += " " + std::to_string(value);
      }
      for (int k = 0; k < 4; ++k) ply += " " + std::to_string(index(normals));
      ply += "\n";
    }
    int materials = rng.Range(0, 25);
    std::string mat = "@MAT\n" + std::to_string(materials) + "\n";
    for (int m = 0; m < materials; ++m) {
      int polygon = rng.Range(0, polygons - 1);
      char letter = "CGDHT"[rng.Range(timCount > 0 ? 0 : 0, timCount > 0 ? 4 : 1)];
      bool textured = kinds[polygon] == 3 || (kinds[polygon] < 2 && letter > 'C' && letter != 'G');
      mat += std::to_string(polygon) + " " +
             std::to_string(rng.Range(0, 3) | (rng.Coin() ? 8 : 0)) + " " +
             (rng.Coin() ? "F" : "G") + " " + letter;
      int values = rng.Range(0, 21);
      for (int v = 0; v < values; ++v) {
        int value = v == 0 && textured ? rng.Range(0, timCount - 1) : rng.Range(-300, 600);
        mat += " " + std::to_string(value);
      }
      if (values == 0 && textured) mat += " 0";
      mat += "\n";
    }
    std::string grp = "0\n";
    if (grouped) {
      int groups = rng.Range(0, 3);
      if (r == models - 1 && groupsSoFar == 0) groups = std::max(groups, 1);
      groupsSoFar += groups;
      grp = std::to_string(groups) + "\n";
      for (int g = 0; g < groups; ++g) {
        int count = materials > 0 ? rng.Range(0, 6) : 0;
        grp += "g" + std::to_string(g) + " " + std::to_string(count) + " " + std::to_string(count) +
               "\n";
        for (int i = 0; i < count; ++i) grp += std::to_string(rng.Range(0, materials - 1)) + "\n";
      }
    }
    std::string rsd = "@RSD\nPLY=" + stem + ".ply\nMAT=" + stem + ".mat\nGRP=" + stem +
                      ".grp\nNTEX=" + std::to_string(timCount) + "\n";
    for (int t = 0; t < timCount; ++t) {
      rsd += "TEX[" + std::to_string(t) + "]=" + run.tims[size_t(timCount - 1 - t)] + "\n";
    }
    WriteFile(dir.Join(stem + ".rsd"), rsd);
    WriteFile(dir.Join(stem + ".ply"), ply);
    WriteFile(dir.Join(stem + ".mat"), mat);
    WriteFile(dir.Join(stem + ".grp"), grp);
    run.rsdNames.push_back(stem);
  }
  return run;
}

TEST(UnlinkRoundTrip, RandomModelsComeBackUngroupedAndGrouped) {
  constexpr int kModelsEach = 60;
  for (bool grouped : {false, true}) {
    for (int seed = 1; seed <= kModelsEach; ++seed) {
      Rng rng(uint64_t(seed) * 2 + (grouped ? 1 : 0));
      TempDir dir;
      RandomRun run = WriteRandomModels(dir, rng, grouped);
      std::vector<std::string> args = {"-o", "r.tmd"};
      if (grouped) args.insert(args.begin(), "-g");
      args.insert(args.end(), run.rsdNames.begin(), run.rsdNames.end());
      tamrosk2::testing::RunResult link = RunTamrosk2(dir.path(), args);
      ASSERT_EQ(link.status, 0) << "seed " << seed << "\n" << link.output;
      std::vector<std::string> flags;
      if (grouped) flags.push_back("--grouped");
      // Ungrouped, objects never share vertices, so every file comes back either way.
      EXPECT_EQ(RoundTrip(dir, "r.tmd", "made", flags), "")
          << "seed " << seed << " grouped " << grouped;
      for (const std::string& tim : run.tims) flags.insert(flags.end(), {"--tim", tim});
      EXPECT_EQ(RoundTrip(dir, "r.tmd", "given", flags), "")
          << "seed " << seed << " grouped " << grouped;
    }
  }
  ReportCount();
}

// A packet of `layout` with random contents that the linker can make, byte by byte from the
// layout's words: indices inside the lists, a flag byte its rule gives, texture page ids that
// a TIM image gives and a free-size sprite that is no fixed size.
std::string HandMadePacket(const PacketLayout& layout, Rng& rng, int vertices, int normals) {
  auto low = [&](int limit) { return uint32_t(rng.Range(0, limit - 1)); };
  uint8_t flag = FlagByte(layout.flagRule, rng.Range(0, 3));
  if (layout.mode < 64) flag = uint8_t((flag & ~1) | (layout.mode & 1));
  std::string out = Bytes({layout.olen, layout.ilen, flag, layout.mode});
  uint32_t page = uint32_t(rng.Range(0, 2)) << 7 | low(2) << 4 | low(16);
  uint32_t clut = low(0xFFFF);
  for (size_t i = 0; i < layout.ilen; ++i) {
    switch (layout.words[i].kind) {
      case WordKind::kColourAndMode:
        out += Bytes({int(low(256)), int(low(256)), int(low(256)), layout.mode});
        break;
      case WordKind::kColour:
        out += Bytes({int(low(256)), int(low(256)), int(low(256)), 0});
        break;
      case WordKind::kUvClut:
        out += Bytes({int(low(256)), int(low(256))}) + U16(clut);
        break;
      case WordKind::kUvTexturePage:
        out += Bytes({int(low(256)), int(low(256))}) + U16(page);
        break;
      case WordKind::kUvZero:
        out += Bytes({int(low(256)), int(low(256))}) + U16(0);
        break;
      case WordKind::kNormalVertex:
        out += Pair(normals > 0 ? low(normals) : low(65536), low(vertices));
        break;
      case WordKind::kVertexPair:
        out += Pair(low(vertices), low(vertices));
        break;
      case WordKind::kVertexZero:
        out += Pair(low(vertices), 0);
        break;
      case WordKind::kVertexTexturePage:
        out += Pair(low(vertices), page);
        break;
      case WordKind::kSpriteSize:
        out += Pair(rng.Range(17, 4000), rng.Range(2, 7));
        break;
      case WordKind::kNone:
        break;
    }
  }
  return out;
}

// A TMD file of `sets` sets of `groups` objects each, as the linker lays them out (ungrouped
// when `groups` is 1, else grouped: the objects of a set share its vertices and normals), each
// object with the packets that `packets` makes for it.
template <typename MakePackets>
std::string HandMadeFile(int sets, Rng& rng, MakePackets packets, int groups = 1) {
  std::vector<std::string> packetBytes, vertexBytes, normalBytes;
  std::vector<int> packetCounts, vertexCounts, normalCounts;
  for (int s = 0; s < sets; ++s) {
    int vertices = rng.Range(1, 9), normals = rng.Range(0, 5);
    std::string vb, nb;
    for (int i = 0; i < vertices; ++i) vb += Vector(rng.Range(-32768, 32767), rng.Range(-9, 9), 0);
    for (int i = 0; i < normals; ++i) nb += Vector(rng.Range(-32768, 32767), 4096, -4096);
    for (int g = 0; g < groups; ++g) {
      int count = 0;
      packetBytes.push_back(packets(rng, vertices, normals, count));
      packetCounts.push_back(count);
    }
    vertexBytes.push_back(vb);
    vertexCounts.push_back(vertices);
    normalBytes.push_back(nb);
    normalCounts.push_back(normals);
  }
  uint32_t objects = uint32_t(sets * groups), p = 0, v = 0;
  for (const auto& b : packetBytes) p += uint32_t(b.size());
  for (const auto& b : vertexBytes) v += uint32_t(b.size());
  std::string file = Header(objects);
  uint32_t po = 28 * objects, vo = po + p, no = vo + v;
  for (int s = 0; s < sets; ++s) {
    for (int g = 0; g < groups; ++g) {
      size_t r = size_t(s * groups + g);
      file += Words({vo, uint32_t(vertexCounts[s]), no, uint32_t(normalCounts[s]), po,
                     uint32_t(packetCounts[r]), 0});
      po += uint32_t(packetBytes[r].size());
    }
    vo += uint32_t(vertexBytes[s].size());
    no += uint32_t(normalBytes[s].size());
  }
  for (const auto& b : packetBytes) file += b;
  for (const auto& b : vertexBytes) file += b;
  for (const auto& b : normalBytes) file += b;
  return file;
}

TEST(UnlinkRoundTrip, HandMadeFilesWithEveryPacketLayoutComeBack) {
  Rng rng(2026);
  TempDir dir;
  int files = 0;
  auto check = [&](const std::string& bytes, const char* what, bool grouped = false) {
    std::string name = "hand" + std::to_string(files++) + ".tmd";
    WriteFile(dir.Join(name), bytes);
    std::vector<std::string> flags;
    if (grouped) flags.push_back("--grouped");
    EXPECT_EQ(RoundTrip(dir, name, "set" + std::to_string(files), flags), "")
        << what << " " << name;
  };
  // One file per layout, then files whose objects hold every layout three times over.
  for (const PacketLayout& layout : LinkerPacketLayouts()) {
    check(HandMadeFile(1, rng,
                       [&](Rng& r, int vertices, int normals, int& count) {
                         count = 1;
                         return HandMadePacket(layout, r, vertices, normals);
                       }),
          "one layout");
  }
  for (int objects = 1; objects <= 3; ++objects) {
    check(HandMadeFile(objects, rng,
                       [&](Rng& r, int vertices, int normals, int& count) {
                         std::string bytes;
                         for (int round = 0; round < 3; ++round) {
                           for (const PacketLayout& layout : LinkerPacketLayouts()) {
                             bytes += HandMadePacket(layout, r, vertices, normals);
                             ++count;
                           }
                         }
                         return bytes;
                       }),
          "every layout");
  }
  // Grouped: two sets of three objects on their set's vertices and normals, every layout.
  auto everyLayout = [&](Rng& r, int vertices, int normals, int& count) {
    std::string bytes;
    for (const PacketLayout& layout : LinkerPacketLayouts()) {
      bytes += HandMadePacket(layout, r, vertices, normals);
      ++count;
    }
    return bytes;
  };
  check(HandMadeFile(2, rng, everyLayout, 3), "grouped", true);
  ReportCount();
}

TEST(UnlinkRoundTrip, EveryNormalValueComesBack) {
  // All 65536 values of a normal component, three to an entry, in one object of one vertex.
  std::string normals;
  int entries = 0;
  for (int value = -32768; value <= 32767; value += 3, ++entries) {
    normals += Vector(value, std::min(value + 1, 32767), std::min(value + 2, 32767));
  }
  std::string file = Header(1) + Words({28, 1, 36, uint32_t(entries), 28, 0, 0}) +
                     Vector(-32768, 32767, 0) + normals;
  TempDir dir;
  WriteFile(dir.Join("normals.tmd"), file);
  EXPECT_EQ(RoundTrip(dir, "normals.tmd", "set"), "");
  ReportCount();
}

TEST(UnlinkRoundTrip, SemiTransparentTwinsComeBackOpaqueWithLossy) {
  // The same random contents with the twins' layouts and with the linker's: the nearest sets
  // of the first link to the second, and the report lists one difference a packet.
  auto make = [](bool twins) {
    Rng rng(7);
    std::span<const PacketLayout> layouts = AllPacketLayouts();
    return HandMadeFile(1, rng, [&](Rng& r, int vertices, int normals, int& count) {
      std::string bytes;
      for (const PacketLayout& layout : layouts) {
        if (layout.linker == twins) continue;
        bytes += HandMadePacket(layout, r, vertices, normals);
        ++count;
      }
      return bytes;
    });
  };
  TempDir dir;
  WriteFile(dir.Join("twins.tmd"), make(true));
  ToolRun refused = RunTmdtool(dir.path(), {"unlink", "twins.tmd", "out/m"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("RSD text cannot say 26 things of it"), std::string::npos)
      << refused.err;
  ToolRun lossy = RunTmdtool(dir.path(), {"unlink", "--lossy", "twins.tmd", "out/m"});
  ASSERT_EQ(lossy.status, 0) << lossy.err;
  EXPECT_NE(lossy.out.find("differ (--lossy) in 26 places"), std::string::npos) << lossy.out;
  ASSERT_EQ(RunTamrosk2(dir.Join("out"), {"-o", "twins.tmd", "m"}).status, 0);
  EXPECT_EQ(ReadFile(dir.Join("out/twins.tmd")), make(false));
}

}  // namespace
}  // namespace tamrosk2::tmdtool
