// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool unlink over arbitrary TMD files, in memory. The first byte chooses --grouped (bit 0);
// the rest is the file. A file it refuses has its reason; one it takes gives sets
// that link (in memory, by the linker's encoder) to a file which unlinks again without a
// difference to the same bytes; and a file without differences is exactly what they link to.
#include <algorithm>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "tmdtool/unlink/set_text.h"
#include "tmdtool/unlink/unlink.h"
#include "tmdtool_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using namespace tamrosk2::tmdtool;
  UnlinkOptions options;
  options.stem = "m";
  options.grouped = (data[0] & 1) != 0;
  std::span<const uint8_t> tmd(data + 1, size - 1);
  auto unlinked = tamrosk2::fuzz::Attempt([&] { return Unlink(tmd, options); });
  if (!unlinked.value) {
    TAMROSK2_FUZZ_CHECK(!unlinked.refusal.empty(), "a refused file has a reason");
    return 0;
  }
  const UnlinkResult& result = *unlinked.value;
  TAMROSK2_FUZZ_CHECK(!result.relinked.empty(), "the sets link");
  if (result.differences.empty()) {
    TAMROSK2_FUZZ_CHECK(
        std::equal(tmd.begin(), tmd.end(), result.relinked.begin(), result.relinked.end()),
        "a file without differences is what its sets link to");
  }
  for (const SetFile& file : SetFiles(result.sets, result.tims)) {
    TAMROSK2_FUZZ_CHECK(!file.name.empty(), "every file has a name");
  }
  // What the linker makes from the nearest sets has nothing the sets cannot say.
  auto relinked = tamrosk2::fuzz::Attempt([&] { return Unlink(result.relinked, options); });
  TAMROSK2_FUZZ_CHECK(relinked.value.has_value(), relinked.refusal);
  const UnlinkResult& again = *relinked.value;
  TAMROSK2_FUZZ_CHECK(again.differences.empty(),
                      again.differences.empty() ? std::string() : again.differences.front());
  TAMROSK2_FUZZ_CHECK(again.relinked == result.relinked, "the relinked file comes back");
  return 0;
}
