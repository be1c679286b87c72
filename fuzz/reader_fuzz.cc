// SPDX-License-Identifier: GPL-3.0-or-later
// The reader child's work in this process: the first byte picks the format (its value modulo
// 7: OBJ, glTF, glb, FBX, COLLADA, 3DS, Stanford PLY), the rest is the model file, an OBJ file
// followed by a line "%%" and its MTL file. Every format's reader turns it into the hand-over
// form, which must decode (a model, or the failure the reader ended with: status 1 or 2 and
// one sentence) and encode to the same bytes: a reader that hands over an index outside its
// list, a corner that is not a finite number or any other model the importer would refuse is
// a finding, as is any fault inside a reader.
#include <span>
#include <string>

#include "fuzz_support.h"
#include "handover_check.h"
#include "platform/file_system.h"
#include "tmdtool/import/isolated_read.h"

namespace {

const char* const kNames[] = {"m.obj", "m.gltf", "m.glb", "m.fbx", "m.dae", "m.3ds", "m.ply"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tamrosk2::fuzz::Iteration iteration;
  const std::string name = kNames[data[0] % 7];
  std::vector<std::string_view> parts = tamrosk2::fuzz::SplitParts(data + 1, size - 1, 2);
  if (data[0] % 7 == 0) {
    tamrosk2::fuzz::WriteBytes(name, parts[0]);
    tamrosk2::fuzz::WriteBytes("m.mtl", parts[1]);
  } else {
    tamrosk2::fuzz::WriteBytes(name,
                               std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  std::vector<uint8_t> handOver =
      tamrosk2::tmdtool::import::ReadIntoHandOver(tamrosk2::platform::RealFiles(), name);
  TAMROSK2_FUZZ_CHECK(tamrosk2::fuzz::CheckHandOver(handOver),
                      "what the reader hands over is a hand-over");
  return 0;
}
