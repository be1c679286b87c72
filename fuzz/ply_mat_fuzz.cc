// SPDX-License-Identifier: GPL-3.0-or-later
// The PLY and MAT readers over arbitrary text: the input is a PLY file and a MAT file
// separated by a line "%%". Counts, vertices, normals, polygon lines and material lines are
// read as the RSD reader drives them, with a texture table of two entries; the scratch files
// then hold exactly what the counts and the returned sizes say.
#include <array>
#include <memory>
#include <string>

#include "format/packet_layouts.h"
#include "fuzz_support.h"
#include "linker/convert/packet_builder.h"
#include "linker/convert/vector_converter.h"
#include "linker/run/console.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "platform/file.h"

namespace {

using tamrosk2::fuzz::ReadBytes;
using tamrosk2::platform::InputFile;
using tamrosk2::platform::OutputFile;

// Runs the PLY and MAT readers on in-memory files and lets them write real scratch files in the
// iteration's directory. A fault ends the run early once its message has been checked. Otherwise
// the scratch files are closed, read back by name and compared with the counts and returned sizes,
// and then the packets are walked one by one. The two texture entries link both halves: the packet
// builder takes its ids from them, and the walk accepts no others.
constexpr std::array<tamrosk2::TextureEntry, 2> kTextures = {
    tamrosk2::TextureEntry{0x009A, 0x7800}, tamrosk2::TextureEntry{0x0105, 0x7D10}};

// Every packet has a layout that its header names, and every index and id it carries passed
// the builder's checks: vertex and normal indices inside their lists (their low 16 bits),
// texture ids from the table.
void CheckPackets(std::string_view packets, const tamrosk2::ModelCounts& counts) {
  // A packet stores an index in 16 bits, so with more than 0xFFFF elements a valid index may be
  // cut to any value and nothing can be checked. With 8 vertices, 7 passes and 8 fails.
  auto fits = [](uint32_t index, int32_t count) {
    return count > 0xFFFF || index < static_cast<uint32_t>(count);
  };
  // Pages and CLUTs are matched separately, so a page of one entry beside the CLUT of the other
  // passes.
  auto knownPage = [](uint32_t page) {
    return page == kTextures[0].texturePage || page == kTextures[1].texturePage;
  };
  auto knownClut = [](uint32_t clut) {
    return clut == kTextures[0].clut || clut == kTextures[1].clut;
  };
  for (size_t at = 0; at < packets.size();) {
    auto header = tamrosk2::fuzz::Word(packets, at);
    // The upper two header bytes select the layout; the lower two, olen and then ilen, must agree
    // with it before its word list is used to read the body.
    const tamrosk2::PacketLayout* layout = tamrosk2::FindPacketLayoutForHeader(
        static_cast<uint8_t>(header >> 16), static_cast<uint8_t>(header >> 24));
    TAMROSK2_FUZZ_CHECK(layout != nullptr && layout->linker, "a packet of a linker layout");
    TAMROSK2_FUZZ_CHECK((header & 0xFF) == layout->olen && ((header >> 8) & 0xFF) == layout->ilen,
                        "olen and ilen of the layout");
    for (size_t i = 0; i < layout->ilen; ++i) {
      uint32_t word = tamrosk2::fuzz::Word(packets, at + 4 + 4 * i);
      uint32_t low = word & 0xFFFF, high = word >> 16;
      switch (layout->words[i].kind) {
        case tamrosk2::WordKind::kNormalVertex:
          // Without normals there is no range to hold the index against, so just the vertex half
          // of the word is checked.
          TAMROSK2_FUZZ_CHECK(counts.normalCount == 0 || fits(low, counts.normalCount),
                              "normal index");
          TAMROSK2_FUZZ_CHECK(fits(high, counts.vertexCount), "vertex index");
          break;
        case tamrosk2::WordKind::kVertexPair:
          TAMROSK2_FUZZ_CHECK(fits(low, counts.vertexCount) && fits(high, counts.vertexCount),
                              "vertex indices");
          break;
        case tamrosk2::WordKind::kVertexZero:
          TAMROSK2_FUZZ_CHECK(fits(low, counts.vertexCount) && high == 0, "vertex index");
          break;
        case tamrosk2::WordKind::kVertexTexturePage:
          TAMROSK2_FUZZ_CHECK(fits(low, counts.vertexCount) && knownPage(high), "sprite position");
          break;
        case tamrosk2::WordKind::kUvClut:
          TAMROSK2_FUZZ_CHECK(knownClut(high), "CLUT id");
          break;
        case tamrosk2::WordKind::kUvTexturePage:
          TAMROSK2_FUZZ_CHECK(knownPage(high), "texture page id");
          break;
        case tamrosk2::WordKind::kUvZero:
          TAMROSK2_FUZZ_CHECK(high == 0, "coordinates and zero");
          break;
        // Words of the remaining kinds carry no index or id that this walk checks.
        default:
          break;
      }
    }
    // The step comes from the layout, which is sound because the header's ilen has already been
    // matched with it.
    at += tamrosk2::PacketBytes(*layout);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrosk2::fuzz::Iteration iteration;
  std::vector<std::string_view> parts = tamrosk2::fuzz::SplitParts(data, size, 2);
  std::unique_ptr<InputFile> ply = InputFile::FromBytes(parts[0], "m.ply");
  std::unique_ptr<InputFile> mat = InputFile::FromBytes(parts[1], "m.mat");

  tamrosk2::RunOptions options;
  tamrosk2::Console console;
  tamrosk2::RunContext context{options, console, tamrosk2::platform::RealFiles()};
  std::array<std::unique_ptr<OutputFile>, 3> scratch;
  for (size_t i = 0; i < scratch.size(); ++i) {
    scratch[i] = OutputFile::Create(tamrosk2::kScratchNames[i]);
    TAMROSK2_FUZZ_CHECK(scratch[i] != nullptr, "scratch file");
    // The array owns the files and the context borrows plain pointers, so the array must keep them
    // open until the packets are built. Both use the same index order.
    context.scratch[i] = scratch[i].get();
  }

  tamrosk2::ModelCounts counts;
  int32_t vertexBytes, normalBytes, primitiveBytes;
  try {
    // The order matters: the vertex, normal and polygon steps read on through the same PLY file,
    // and each needs its count first. The material count must also be set before the packets are
    // built.
    tamrosk2::ReadPlyCounts(*ply, counts);
    counts.materialCount = tamrosk2::ReadMaterialCount(*mat);
    vertexBytes = tamrosk2::WriteVectorSection(context, *ply, *scratch[tamrosk2::kVertScratch],
                                               counts.vertexCount, tamrosk2::VectorKind::kVertex);
    normalBytes = tamrosk2::WriteVectorSection(context, *ply, *scratch[tamrosk2::kNomlScratch],
                                               counts.normalCount, tamrosk2::VectorKind::kNormal);
    primitiveBytes = tamrosk2::BuildPrimitivePackets(context, *mat, *ply, counts, kTextures);
  } catch (const tamrosk2::Fault& fault) {
    // A fault is a valid outcome for malformed text. Returning here also keeps the three sizes,
    // which may still be unset, from being read below.
    TAMROSK2_FUZZ_CHECK(!fault.bytes().empty() && fault.bytes().back() == '\n', fault.bytes());
    return 0;
  }

  TAMROSK2_FUZZ_CHECK(!tamrosk2::fuzz::Exists(tamrosk2::kPolygonScratchName),
                      "the polygon scratch file is deleted");
  // Closing comes before reading back, so that output still buffered reaches the files and a
  // failed write shows up here.
  for (auto& file : scratch) TAMROSK2_FUZZ_CHECK(file->Close(), "scratch file written");
  std::string vertices, normals, packets;
  ReadBytes("~vert.tmp", vertices);
  ReadBytes("~noml.tmp", normals);
  ReadBytes("~prim.tmp", packets);
  // A zero or negative count stands for an empty section; a count of 3 gives 24 bytes.
  auto sectionBytes = [](int32_t count) { return count > 0 ? 8 * static_cast<size_t>(count) : 0; };
  TAMROSK2_FUZZ_CHECK(vertices.size() == sectionBytes(counts.vertexCount) &&
                          static_cast<size_t>(vertexBytes) == vertices.size(),
                      "vertex section");
  TAMROSK2_FUZZ_CHECK(normals.size() == sectionBytes(counts.normalCount) &&
                          static_cast<size_t>(normalBytes) == normals.size(),
                      "normal section");
  // The last two bytes of each 8-byte vertex are padding, at offsets 6, 14, 22 and so on. The size
  // check above makes the length a multiple of 8, so at + 1 stays inside.
  for (size_t at = 6; at < vertices.size(); at += 8) {
    TAMROSK2_FUZZ_CHECK(vertices[at] == 0 && vertices[at + 1] == 0, "vertex pad");
  }
  TAMROSK2_FUZZ_CHECK(static_cast<size_t>(primitiveBytes) == packets.size() &&
                          tamrosk2::fuzz::PacketsFill(packets, counts.materialCount),
                      "one packet a material line");
  CheckPackets(packets, counts);
  return 0;
}
