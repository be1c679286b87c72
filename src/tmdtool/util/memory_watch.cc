// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/memory_watch.h"

#include <atomic>
#include <new>

namespace tamrosk2::tmdtool {
namespace {

// The handler given to operator new sets this flag before it throws, so a swallowed std::bad_alloc
// can still be detected.
std::atomic<bool> ranOut{false};

void OnOutOfMemory() {
  ranOut = true;
  throw std::bad_alloc();
}

}  // namespace

void WatchMemory() { std::set_new_handler(OnOutOfMemory); }

bool MemoryRanOut() { return ranOut; }

}  // namespace tamrosk2::tmdtool
