// SPDX-License-Identifier: GPL-3.0-or-later
// The RSD description reader over arbitrary description text, in a directory that holds a
// sound model (m.ply, m.mat, m.grp, t.tim), a TIM file cut short and a directory: the
// description lies in sub/ and is read by the name sub\m.rsd, ungrouped and grouped.
// Whatever it names, the run either fills the summary with what the scratch files hold and
// restores the working directory, or ends with one message.
#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "linker/rsd/rsd_reader.h"
#include "linker/run/console.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "model_files.h"
#include "platform/file.h"

namespace {

using tamrosk2::fuzz::Exists;
using tamrosk2::fuzz::PrivateDirectory;
using tamrosk2::fuzz::ReadBytes;

void ReadOnce(std::string_view description, bool grouped) {
  tamrosk2::fuzz::Iteration iteration;
  PrivateDirectory& directory = iteration.directory();
  mkdir("sub", 0777);
  tamrosk2::fuzz::WriteModel("sub", false);
  tamrosk2::fuzz::WriteBytes("sub/m.rsd", description);

  tamrosk2::RunOptions options;
  options.groupMode = grouped ? 1 : 0;
  tamrosk2::Console console;
  tamrosk2::RunContext context{options, console, tamrosk2::platform::RealFiles()};
  std::array<std::unique_ptr<tamrosk2::platform::OutputFile>, 4> scratch;
  for (size_t i = 0; i < scratch.size(); ++i) {
    scratch[i] = tamrosk2::platform::OutputFile::Create(tamrosk2::kScratchNames[i]);
    TAMROSK2_FUZZ_CHECK(scratch[i] != nullptr, "scratch file");
    context.scratch[i] = scratch[i].get();
  }

  tamrosk2::ObjectSummary summary;
  try {
    tamrosk2::ReadRsdDescription(context, "sub\\m.rsd", summary);
  } catch (const tamrosk2::Fault& fault) {
    TAMROSK2_FUZZ_CHECK(!fault.bytes().empty() && fault.bytes().back() == '\n', fault.bytes());
    directory.Enter();
    return;
  }

  auto here = tamrosk2::platform::CurrentDirectory();
  TAMROSK2_FUZZ_CHECK(here && *here == directory.path(), "the working directory is restored");
  TAMROSK2_FUZZ_CHECK(!Exists("sub/~ply.tmp"), "the polygon scratch file is deleted");
  for (auto& file : scratch) TAMROSK2_FUZZ_CHECK(file->Close(), "scratch file written");

  // The summary says what the scratch files hold.
  std::string vertices, normals, packets, groups;
  ReadBytes("~vert.tmp", vertices);
  ReadBytes("~noml.tmp", normals);
  ReadBytes("~prim.tmp", packets);
  ReadBytes("~grp.tmp", groups);
  auto sectionBytes = [](int32_t count) { return count > 0 ? 8 * static_cast<size_t>(count) : 0; };
  TAMROSK2_FUZZ_CHECK(vertices.size() == static_cast<size_t>(summary.vertexBytes) &&
                          vertices.size() == sectionBytes(summary.vertexCount),
                      "vertex section");
  TAMROSK2_FUZZ_CHECK(normals.size() == static_cast<size_t>(summary.normalBytes) &&
                          normals.size() == sectionBytes(summary.normalCount),
                      "normal section");
  TAMROSK2_FUZZ_CHECK(packets.size() == static_cast<size_t>(summary.primitiveBytes) &&
                          tamrosk2::fuzz::PacketsFill(packets, summary.primitiveCount),
                      "one packet a material line");
  if (grouped) {
    TAMROSK2_FUZZ_CHECK(summary.groupCount == context.groupTotal, "group total");
    TAMROSK2_FUZZ_CHECK(
        tamrosk2::fuzz::GroupListsFill(groups, summary.groupCount, summary.primitiveCount),
        "group lists");
  } else {
    TAMROSK2_FUZZ_CHECK(groups.empty(), "no group lists ungrouped");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string description =
      tamrosk2::fuzz::KeepNamesInside(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadOnce(description, false);
  ReadOnce(description, true);
  return 0;
}
