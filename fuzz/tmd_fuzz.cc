// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool over arbitrary TMD file contents: the checks, the dump as text and as JSON, and,
// for a file that passes the checks, the picture and the OBJ and glTF exports. Every packet kind of
// the shared table is reachable (the seeds hold the linker's own and their semi-transparent twins),
// and so are files whose offsets are addresses. The dump stays in proportion to the file however
// its sections overlap.
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "tmdtool/export/gltf_export.h"
#include "tmdtool/export/obj_export.h"
#include "tmdtool/inspect/checker.h"
#include "tmdtool/inspect/dump.h"
#include "tmdtool/render/render.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool_outcome.h"

using namespace tamrosk2::tmdtool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  TmdFile file(bytes);
  CheckReport report = CheckTmd(bytes);
  TAMROSK2_FUZZ_CHECK(!FormatReport(report).empty(), "a report always has its summary");

  for (DumpFormat format : {DumpFormat::kText, DumpFormat::kJson}) {
    StringSink sink;
    WriteDump(file, "fuzz.tmd", format, sink);
    // A packet is 4 bytes and an entry 8 at least, each shown in a few hundred bytes; an entry
    // may lie in a vertex list and a normal list at once.
    TAMROSK2_FUZZ_CHECK(sink.text().size() <= 4096 + 400 * size, "the dump grows with the file");
    if (format == DumpFormat::kJson) {
      TAMROSK2_FUZZ_CHECK(nlohmann::json::accept(sink.text()), "the JSON dump parses");
    }
  }

  if (!report.Passed()) return 0;
  static const FrameBuffer kEmpty;
  RenderOptions options;
  options.width = options.height = 24;
  for (View view : {View::kIso, View::kFront}) {
    options.view = view;
    options.spread = view == View::kFront;
    Picture picture = Render(file, kEmpty, options);
    TAMROSK2_FUZZ_CHECK(picture.rgb.size() == 3u * 24 * 24, "a whole picture");
  }
  ObjFiles obj = ExportObj(file, "fuzz.tmd", "fuzz.mtl");
  TAMROSK2_FUZZ_CHECK(obj.obj.find("mtllib fuzz.mtl\n") != std::string::npos, "an OBJ file");
  for (bool binary : {true, false}) {
    auto exported = tamrosk2::fuzz::Attempt([&] {
      return ExportGltf(file, kEmpty, {}, GltfOptions{binary, 0.5});
    });
    TAMROSK2_FUZZ_CHECK(exported.value.has_value(), exported.refusal);
    const GltfExport& gltf = *exported.value;
    std::string_view text(reinterpret_cast<const char*>(gltf.bytes.data()), gltf.bytes.size());
    TAMROSK2_FUZZ_CHECK(binary ? text.starts_with("glTF") : nlohmann::json::accept(text),
                        "a whole glTF file");
  }
  return 0;
}
