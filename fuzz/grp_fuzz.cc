// SPDX-License-Identifier: GPL-3.0-or-later
// The GRP reader over arbitrary text, for an RSD file of 40 packets: the group lists it
// writes are read back by the assembler's reader, and every one of them is whole and names
// packets that exist.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linker/convert/group_reader.h"
#include "linker/run/console.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "linker/tmd/group_lists.h"
#include "platform/file.h"

namespace {

constexpr int32_t kPackets = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrosk2::fuzz::Iteration iteration;
  std::unique_ptr<tamrosk2::platform::InputFile> grp = tamrosk2::platform::InputFile::FromBytes(
      std::string_view(reinterpret_cast<const char*>(data), size), "m.grp");

  tamrosk2::RunOptions options;
  options.groupMode = 1;
  tamrosk2::Console console;
  tamrosk2::RunContext context{options, console, tamrosk2::platform::RealFiles()};
  std::unique_ptr<tamrosk2::platform::OutputFile> out =
      tamrosk2::platform::OutputFile::Create("~grp.tmp");
  TAMROSK2_FUZZ_CHECK(out != nullptr, "scratch file");
  context.scratch[tamrosk2::kGrpScratch] = out.get();

  int32_t groups;
  try {
    groups = tamrosk2::ReadGroups(context, *grp, kPackets);
  } catch (const tamrosk2::Fault& fault) {
    TAMROSK2_FUZZ_CHECK(!fault.bytes().empty() && fault.bytes().back() == '\n', fault.bytes());
    return 0;
  }
  TAMROSK2_FUZZ_CHECK(groups >= 0 && context.groupTotal == groups, "group total");
  TAMROSK2_FUZZ_CHECK(out->Close(), "scratch file written");

  std::string lists;
  tamrosk2::fuzz::ReadBytes("~grp.tmp", lists);
  TAMROSK2_FUZZ_CHECK(tamrosk2::fuzz::GroupListsFill(lists, groups, kPackets), "group lists");

  // The assembler reads the same lists without a fault.
  std::unique_ptr<tamrosk2::platform::InputFile> back =
      tamrosk2::platform::InputFile::Open("~grp.tmp");
  TAMROSK2_FUZZ_CHECK(back != nullptr, "scratch file reopened");
  std::vector<uint64_t> packets;
  try {
    for (int32_t i = 0; i < groups; ++i) {
      tamrosk2::ReadGroupList(*back, {0, static_cast<uint32_t>(kPackets)}, i, packets);
    }
  } catch (const tamrosk2::Fault& fault) {
    TAMROSK2_FUZZ_CHECK(false, fault.bytes());
  }
  TAMROSK2_FUZZ_CHECK(back->Position() == static_cast<int64_t>(lists.size()), "every list read");
  return 0;
}
