// SPDX-License-Identifier: GPL-3.0-or-later
// Every format's reader into the hand-over form. The first byte picks the format (its value
// modulo 7: OBJ, glTF, glb, FBX, COLLADA, 3DS, Stanford PLY), the rest is the model file, an
// OBJ file followed by a line "%%" and its MTL file.
//
// OBJ, glTF and glb are read by the reader child's work in this process: what it hands over
// must decode (a model, or the failure the reader ended with: status 1 or 2 and one sentence)
// and encode to the same bytes, and any fault inside their readers is a finding. FBX, COLLADA,
// 3DS and PLY, which only Assimp reads and whose faults are the library's, are read as tmdtool
// reads them, by a reader child: a crash or a limit there is the child's answer (one message,
// status 1), and a model it hands over must come through the parent's checks and encode to a
// hand-over that decodes to the same bytes again. Either way a reader that hands over an index
// outside its list or a corner that is not a finite number is a finding.
#include <unistd.h>

#include <span>
#include <string>

#include "fuzz_support.h"
#include "handover_check.h"
#include "platform/file_system.h"
#include "tmdtool/import/handover.h"
#include "tmdtool/import/isolated_read.h"
#include "tmdtool_outcome.h"

namespace tamrosk2::tmdtool::import {

// The reader child of this target says nothing: a sanitizer's report of a fault inside the
// model library is the child's end, which the parent tells, not this target's finding.
void ReaderChildStarts(const std::string&) { close(STDERR_FILENO); }

}  // namespace tamrosk2::tmdtool::import

namespace {

using namespace tamrosk2::tmdtool;

const char* const kNames[] = {"m.obj", "m.gltf", "m.glb", "m.fbx", "m.dae", "m.3ds", "m.ply"};
constexpr int kInProcess = 3;  // the formats before this one

void ThroughTheChild(const std::string& name) {
  import::ImportOptions options;
  options.model = name;
  options.reader.memoryMiB = 512;
  options.reader.seconds = 4;
  auto read = tamrosk2::fuzz::Attempt(
      [&] { return import::ReadModelIsolated(tamrosk2::platform::RealFiles(), options); });
  if (!read.value) {
    TAMROSK2_FUZZ_CHECK(read.refusal.find('\n') == std::string::npos &&
                            read.refusal.find("hand-over is malformed") == std::string::npos,
                        "the child's end in one message: " + read.refusal);
    return;
  }
  std::vector<uint8_t> again = import::EncodeModel(*read.value);
  TAMROSK2_FUZZ_CHECK(tamrosk2::fuzz::CheckHandOver(again), "a checked model encodes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tamrosk2::fuzz::Iteration iteration;
  const int format = data[0] % 7;
  const std::string name = kNames[format];
  std::vector<std::string_view> parts = tamrosk2::fuzz::SplitParts(data + 1, size - 1, 2);
  if (format == 0) {
    tamrosk2::fuzz::WriteBytes(name, parts[0]);
    tamrosk2::fuzz::WriteBytes("m.mtl", parts[1]);
  } else {
    tamrosk2::fuzz::WriteBytes(name,
                               std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  if (format >= kInProcess) {
    ThroughTheChild(name);
    return 0;
  }
  std::vector<uint8_t> handOver =
      import::ReadIntoHandOver(tamrosk2::platform::RealFiles(), name, import::ReadLimits());
  TAMROSK2_FUZZ_CHECK(tamrosk2::fuzz::CheckHandOver(handOver),
                      "what the reader hands over is a hand-over");
  return 0;
}
