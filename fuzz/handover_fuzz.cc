// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's decoder of the reader child's hand-over over arbitrary bytes: a hand-over
// either decodes and encodes to the same bytes, or is refused with the one malformed message;
// no count makes it allocate more than the bytes allow (libFuzzer's -malloc_limit_mb finds one
// that does).
#include <span>

#include "handover_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrosk2::fuzz::CheckHandOver(std::span<const uint8_t>(data, size));
  return 0;
}
