// SPDX-License-Identifier: GPL-3.0-or-later
// What the bad-input suite shares: a small sound model whose TMD file is written out here by
// hand, runs of the real program under a time limit, a file size limit or without root's
// rights, and the check that a run ended with exactly one given message and status 1.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamrosk2::testing {

// Every run of the suite must end on its own well within this many seconds; one that does
// not is killed and fails its case.
inline constexpr int kRunSeconds = 20;

// The user and group a run without rights takes when the tests run as root ("nobody").
inline constexpr uid_t kUnprivilegedId = 65534;

struct RunLimits {
  int timeoutSeconds = kRunSeconds;
  long long fileSizeBytes = -1;  // RLIMIT_FSIZE of the run; -1 for none
  bool withoutRights = false;    // as kUnprivilegedId when the tests run as root
};

// A copy of the program that every user may run, for runs without rights: the build
// directory may lie where user 65534 cannot reach (under /root, say). Made once per process
// in the temporary directory and removed at its end; the program itself when the copy fails.
inline const std::string& ProgramForEveryone() {
  static const std::string* program = [] {
    namespace fs = std::filesystem;
    auto* path = new std::string(TAMROSK2_BINARY);
    static std::string made = (fs::temp_directory_path() / "tamrosk2-program-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr) return path;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    std::error_code error;
    fs::permissions(made,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    std::string copy = made + "/tamrosk2";
    if (!error && fs::copy_file(TAMROSK2_BINARY, copy, error)) *path = copy;
    return path;
  }();
  return *program;
}

// Runs the program like RunTamrosk2, under `limits`. Returns status -1 for a run that was
// killed or did not exit normally, 126 when the limits could not be set up.
inline RunResult RunLimited(const std::string& directory, const std::vector<std::string>& args,
                            const RunLimits& limits) {
  RunSetup setup;
  setup.timeoutSeconds = limits.timeoutSeconds;
  setup.fileSizeBytes = limits.fileSizeBytes;
  if (limits.withoutRights) {
    const char* binary = std::getenv("TAMROSK2_TEST_BINARY");
    if (binary == nullptr || *binary == '\0') setup.program = ProgramForEveryone();
    if (geteuid() == 0) setup.userId = static_cast<int>(kUnprivilegedId);
  }
  return RunTamrosk2With(directory, args, setup);
}

// Why runs without rights cannot be had here, or nothing when they can. As root the copy of
// the program must be runnable by user 65534; as anyone else every run is without rights.
inline std::optional<std::string> WhyNoRunWithoutRights() {
  if (geteuid() != 0) return std::nullopt;
  TempDir probe;
  std::filesystem::permissions(probe.path(), std::filesystem::perms::all);
  RunResult result = RunLimited(probe.path(), {}, {.withoutRights = true});
  if (result.status == 1 && result.output.starts_with(BannerBytes())) return std::nullopt;
  return "running as root, and the program cannot be run as user and group 65534 from " +
         ProgramForEveryone() + " (status " + std::to_string(result.status) +
         "): is the temporary directory searchable by others?";
}

// A directory that a run without rights may enter and write: the temporary directory is made
// open to all.
inline void OpenToAll(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::all);
}

// The whole file's bytes as the little-endian words given.
inline std::string Words(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t word : words) out += U32(word);
  return out;
}

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// The sound model m: four vertices, one normal, a triangle and a quadrilateral, drawn by a
// flat lit triangle of material C and a flat unlit textured quadrilateral; one group of both.
struct Model {
  std::string rsd = "@RSD940102\nPLY=m.ply\nMAT=m.mat\nGRP=m.grp\nNTEX=1\nTEX[0]=m.tim\n";
  std::string ply =
      "@PLY940102\n4 1 2\n0 0 0\n10 0 0\n0 10 0\n10 10 0\n0 0 1\n"
      "0 0 1 2 0 0 0 0 0\n1 0 1 3 2 0 0 0 0\n";
  std::string mat = "@MAT940102\n2\n0 0 F C 255 0 0\n1 1 F T 0 0 0 15 0 0 15 15 15 10 20 30\n";
  std::string grp = "@GRP940102\n1\nall 1 2\n0-1\n";
  std::string tim = TimBytes({});  // 4-bit, its CLUT at (0, 0) and its image at (0, 0)

  // Writes m.rsd, m.ply, m.mat, m.grp and m.tim into `directory`.
  void WriteTo(const std::string& directory) const {
    WriteFile(directory + "/m.rsd", rsd);
    WriteFile(directory + "/m.ply", ply);
    WriteFile(directory + "/m.mat", mat);
    WriteFile(directory + "/m.grp", grp);
    WriteFile(directory + "/m.tim", tim);
  }
};

// The model's two packets: mode 0x20 (16 bytes: colour and mode, normal 0 and vertex 0,
// vertices 1 and 2), then mode 0x2D (32 bytes: flag byte 1, coordinates with the CLUT id and
// the texture page id, two more pairs, the colour 10 20 30, vertices 0 1 3 2). The MAT line's
// coordinates (0, 0) (15, 0) (0, 15) (15, 15) are moved by the image's offset (du, dv) within
// its texture page, modulo 256.
inline const std::string kModelPacket0 =
    Bytes({4, 3, 0, 0x20, 0xFF, 0, 0, 0x20, 0, 0, 0, 0, 1, 0, 2, 0});
inline std::string ModelPacket1(uint16_t page = 0, uint16_t clut = 0, int du = 0, int dv = 0) {
  int u0 = du & 0xFF, u1 = (15 + du) & 0xFF, v0 = dv & 0xFF, v1 = (15 + dv) & 0xFF;
  return Bytes({9, 7, 1, 0x2D, u0, v0}) + U16(clut) + Bytes({u1, v0}) + U16(page) +
         Bytes({u0, v1, 0, 0, u1, v1, 0, 0, 10, 20, 30, 0, 0, 0, 1, 0, 3, 0, 2, 0});
}
inline std::string Vector(int x, int y, int z) {
  return U16(x & 0xFFFF) + U16(y & 0xFFFF) + U16(z & 0xFFFF) + U16(0);
}
inline const std::string kModelVertices =
    Vector(0, 0, 0) + Vector(10, 0, 0) + Vector(0, 10, 0) + Vector(10, 10, 0);
inline const std::string kModelNormals = Vector(0, 0, 4096);

// The model's TMD file, ungrouped or grouped alike: one object whose packets (48 bytes) start
// at table offset 28, its 4 vertices at 76 and its normal at 108; 128 bytes in all.
// `packet0` replaces the first packet by another of 16 bytes.
inline std::string ModelTmd(uint16_t page = 0, uint16_t clut = 0,
                            const std::string& packet0 = kModelPacket0, int du = 0, int dv = 0) {
  return Words({0x41, 0, 1}) + Words({76, 4, 108, 1, 28, 2, 0}) + packet0 +
         ModelPacket1(page, clut, du, dv) + kModelVertices + kModelNormals;
}

// The last bytes of a console, for failure messages.
inline std::string Tail(const std::string& output, size_t bytes = 160) {
  return output.substr(output.size() > bytes ? output.size() - bytes : 0);
}

// True when `result` is a run that ended with status 1 and with `readable` (its Shift-JIS
// bytes) as the last thing printed; the output starts with the banner.
inline ::testing::AssertionResult EndsWithMessage(const RunResult& result,
                                                  const std::string& readable) {
  std::string message = Sjis(readable);
  if (result.status != 1) {
    return ::testing::AssertionFailure()
           << "status " << result.status << " (-1: killed after " << kRunSeconds << " s)";
  }
  if (!result.output.starts_with(BannerBytes())) {
    return ::testing::AssertionFailure() << "no banner";
  }
  if (!result.output.ends_with(message)) {
    return ::testing::AssertionFailure() << "ends with \"" << Tail(result.output) << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tamrosk2::testing
