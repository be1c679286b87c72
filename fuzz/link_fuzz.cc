// SPDX-License-Identifier: GPL-3.0-or-later
// A whole link in a private directory. The input is one byte of options and then, separated by
// lines "%%", an RSD description, its PLY, MAT and GRP files and a TIM file; they are written
// as m.rsd, m.ply, m.mat, m.grp and m.tim into the directory and into its sub/ as well, and
// the linker runs there in-process. A complete run must have written a TMD file whose table,
// sections and side files agree with each other and with the last progress line; a run that
// fails must end with its one message.
//
// Option bits: 1 -g, 2 -p p.bin, 4 -v v.bin, 8 -n n.bin, 16 the RSD name sub\m instead of m,
// 32 a second RSD name (the other one), 64 -o out.tmd, 128 the side files share s.bin.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linker/driver/run.h"
#include "linker/run/console.h"
#include "platform/file_system.h"

namespace {

using tamrosk2::fuzz::Exists;
using tamrosk2::fuzz::ReadBytes;
using tamrosk2::fuzz::Word;

constexpr const char* kRunScratch[] = {"~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp"};

struct Sections {
  std::string_view primitives, vertices, normals;
};

int32_t NonNegative(uint32_t word) {
  auto value = static_cast<int32_t>(word);
  return value > 0 ? value : 0;
}

// Checks the TMD file's structure and returns its three sections (empty when it has no
// object to place them by).
Sections CheckTmd(std::string_view tmd) {
  TAMROSK2_FUZZ_CHECK(tmd.size() >= 12 && Word(tmd, 0) == 0x41 && Word(tmd, 4) == 0, "header");
  uint64_t objects = Word(tmd, 8);
  uint64_t table = 28 * objects;
  TAMROSK2_FUZZ_CHECK(12 + table <= tmd.size(), "the object table fits");
  if (objects == 0) return {};

  // Offsets count from the start of the table; the first object's vertex and normal offsets
  // are where those sections start (both RSD names hold the same model, so grouped, either
  // both have groups or neither has).
  std::string_view body = tmd.substr(12);
  uint64_t vertexStart = Word(body, 0), normalStart = Word(body, 8);
  TAMROSK2_FUZZ_CHECK(
      table <= vertexStart && vertexStart <= normalStart && normalStart <= body.size(),
      "sections in order");
  uint64_t nextPacket = table;
  for (uint64_t i = 0; i < objects; ++i) {
    size_t entry = static_cast<size_t>(28 * i);
    uint64_t vertexOffset = Word(body, entry), normalOffset = Word(body, entry + 8);
    uint64_t vertexEnd = vertexOffset + 8 * uint64_t(NonNegative(Word(body, entry + 4)));
    uint64_t normalEnd = normalOffset + 8 * uint64_t(NonNegative(Word(body, entry + 12)));
    TAMROSK2_FUZZ_CHECK(vertexStart <= vertexOffset && vertexEnd <= normalStart, "vertices");
    TAMROSK2_FUZZ_CHECK(normalStart <= normalOffset && normalEnd <= body.size(), "normals");
    TAMROSK2_FUZZ_CHECK(Word(body, entry + 24) == 0, "scale");
    // The objects' packets follow one another through the primitive section.
    uint64_t at = Word(body, entry + 16);
    TAMROSK2_FUZZ_CHECK(at == nextPacket, "packets of one object after the other");
    for (int32_t k = 0; k < NonNegative(Word(body, entry + 20)); ++k) {
      TAMROSK2_FUZZ_CHECK(at + 4 <= vertexStart, "packet header inside the section");
      at += 4 + 4 * uint64_t((Word(body, static_cast<size_t>(at)) >> 8) & 0xFF);
      TAMROSK2_FUZZ_CHECK(at <= vertexStart, "packet inside the section");
    }
    nextPacket = at;
  }
  TAMROSK2_FUZZ_CHECK(nextPacket == vertexStart, "the packets fill the primitive section");
  return {body.substr(table, vertexStart - table),
          body.substr(vertexStart, normalStart - vertexStart), body.substr(normalStart)};
}

// The last progress line of a complete run shows the file's size written of its size.
void CheckLastProgress(const std::string& printed, size_t size) {
  constexpr std::string_view kEnd = " byte\r\n";
  if (printed.size() < kEnd.size() ||
      printed.compare(printed.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    TAMROSK2_FUZZ_CHECK(size == 12 && printed.ends_with(":\n\n"), "no progress, only a header");
    return;
  }
  size_t start = printed.find_last_of("\r\n", printed.size() - kEnd.size());
  long written = -1, total = -2;
  std::sscanf(printed.c_str() + start + 1, "%ld/%ld", &written, &total);
  TAMROSK2_FUZZ_CHECK(written == total && total == static_cast<long>(size), printed.substr(start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrosk2::fuzz::Iteration iteration;
  tamrosk2::fuzz::PrivateDirectory& directory = iteration.directory();
  uint8_t bits = size > 0 ? data[0] : 0;
  std::vector<std::string_view> parts =
      tamrosk2::fuzz::SplitParts(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, 5);
  std::string rsd = tamrosk2::fuzz::KeepNamesInside(parts[0]);
  mkdir("sub", 0777);
  for (std::string prefix : {"", "sub/"}) {
    tamrosk2::fuzz::WriteBytes(prefix + "m.rsd", rsd);
    tamrosk2::fuzz::WriteBytes(prefix + "m.ply", parts[1]);
    tamrosk2::fuzz::WriteBytes(prefix + "m.mat", parts[2]);
    tamrosk2::fuzz::WriteBytes(prefix + "m.grp", parts[3]);
    tamrosk2::fuzz::WriteBytes(prefix + "m.tim", parts[4]);
  }

  const bool grouped = bits & 1, primitiveSide = bits & 2, vertexOnly = bits & 4,
             withNormals = bits & 8, shared = bits & 128;
  std::string output = (bits & 64) ? "out.tmd" : "a.tmd";
  std::string vertexPath = shared ? "s.bin" : (withNormals ? "n.bin" : "v.bin");
  std::string primitivePath = shared ? "s.bin" : "p.bin";
  std::vector<std::string> args;
  if (grouped) args.push_back("-g");
  if (primitiveSide) args.insert(args.end(), {"-p", primitivePath});
  if (vertexOnly) args.insert(args.end(), {"-v", shared ? "s.bin" : "v.bin"});
  if (withNormals) args.insert(args.end(), {"-n", vertexPath});
  if (bits & 64) args.insert(args.end(), {"-o", output});
  args.push_back((bits & 16) ? "sub\\m" : "m");
  if (bits & 32) args.push_back((bits & 16) ? "m" : "sub\\m");

  tamrosk2::Console console;
  int status = tamrosk2::Run(args, console, tamrosk2::platform::RealFiles());
  directory.Enter();
  const std::string& printed = console.captured();
  TAMROSK2_FUZZ_CHECK(status == 0 || status == 1, "exit status 0 or 1");
  TAMROSK2_FUZZ_CHECK(!printed.empty() && printed.back() == '\n', "the output ends a line");
  if (status != 0) return 0;

  for (const char* name : kRunScratch) TAMROSK2_FUZZ_CHECK(!Exists(name), name);
  TAMROSK2_FUZZ_CHECK(!Exists("~ply.tmp") && !Exists("sub/~ply.tmp"), "~ply.tmp deleted");
  std::string tmd;
  TAMROSK2_FUZZ_CHECK(ReadBytes(output, tmd), "a complete run wrote its TMD file");
  CheckLastProgress(printed, tmd.size());
  Sections sections = CheckTmd(tmd);
  if (Word(tmd, 8) == 0) return 0;

  // Side files: -p holds the primitive section, -v/-n the vertex section and, with -n, the
  // normal section; when they share a name the vertex side file, made later, replaces it.
  std::string side;
  if (primitiveSide && !(shared && (vertexOnly || withNormals))) {
    TAMROSK2_FUZZ_CHECK(ReadBytes(primitivePath, side) && side == sections.primitives, "-p");
  }
  if (vertexOnly || withNormals) {
    std::string expected(sections.vertices);
    if (withNormals) expected += sections.normals;
    TAMROSK2_FUZZ_CHECK(ReadBytes(vertexPath, side) && side == expected, "-v / -n");
  }
  return 0;
}
