// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch files written by hand, one AssembleTmd call on them in a file system held in memory,
// and the pieces that expected TMD files are put together from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "linker/run/console.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "linker/run/run_records.h"
#include "linker/tmd/assembler.h"
#include "platform/memory_file_system.h"
#include "support/test_support.h"

namespace tamrosk2::testing {

// 32-bit little-endian words, one after another.
inline std::string Words(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t word : words) bytes += U32(word);
  return bytes;
}

// A packet of `ilen` body words: header bytes olen, ilen, flag, mode, then body words that
// carry `tag` so that a packet copied in the wrong place shows. olen, flag and mode differ
// from ilen, so a body length taken from the wrong header byte shows too.
inline std::string Packet(uint8_t ilen, uint32_t tag) {
  std::string bytes =
      std::string{static_cast<char>(ilen + 2), static_cast<char>(ilen), '\x11', '\x24'};
  for (uint32_t i = 0; i < ilen; ++i) bytes += U32(tag << 16 | i);
  return bytes;
}

// `count` 8-byte vertex or normal entries: x, y, z, then a zero pad.
inline std::string Vectors(int count, uint32_t tag) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += U16(tag * 100 + i) + U16(0x8000 + i) + U16(0xFFFF - i) + U16(0);
  }
  return bytes;
}

// A group list: its polygon count, then its indices.
inline std::string Group(std::initializer_list<uint32_t> indices) {
  std::string bytes = U32(static_cast<uint32_t>(indices.size()));
  for (uint32_t index : indices) bytes += U32(index);
  return bytes;
}

// What the console shows for a file of `fileSize` bytes with `entries` object table entries:
// the stage line, a progress line after every entry and every word, and the final newline.
inline std::string ExpectedConsole(const std::string& outputPath, int entries, size_t fileSize) {
  std::string text = "Create TMD file [" + outputPath + "] :\n";
  auto line = [&](size_t written) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%5d/%5d byte\r", static_cast<int>(written),
                  static_cast<int>(fileSize));
    text += buffer;
  };
  size_t written = 12;
  for (int i = 0; i < entries; ++i) line(written += 28);
  while (written < fileSize) line(written += 4);
  return text + "\n";
}

struct ScratchFiles {
  std::string prim;
  std::string vert;
  std::string noml;
  std::string grp;
};

class AssemblyTest : public ::testing::Test {
 protected:
  void WriteScratch(const ScratchFiles& scratch) {
    files.Seed("~prim.tmp", scratch.prim);
    files.Seed("~vert.tmp", scratch.vert);
    files.Seed("~noml.tmp", scratch.noml);
    files.Seed("~grp.tmp", scratch.grp);
  }

  // Runs the assembler with a fresh console. Returns what it printed; a fault's message goes
  // to `fault`.
  std::string Assemble(const std::vector<ObjectSummary>& summaries, int32_t groupTotal = 0) {
    Console console;
    RunContext context{options, console, files};
    context.groupTotal = groupTotal;
    fault.reset();
    try {
      AssembleTmd(context, summaries);
    } catch (const Fault& caught) {
      fault = caught.bytes();
    }
    return console.captured();
  }

  std::string Read(const std::string& name) const { return files.Contents(name).value_or(""); }

  platform::MemoryFileSystem files;
  RunOptions options;
  std::optional<std::string> fault;
};

}  // namespace tamrosk2::testing
