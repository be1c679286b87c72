// SPDX-License-Identifier: GPL-3.0-or-later
// CLI11, for tmdtool's command line; include it through this header only. Each file that
// includes CLI11 builds a few objects of its own (its validators, about ten allocations)
// before main runs, where a failed allocation would end the program through std::terminate
// with an abort. The guard below is built before them in every such file: a std::bad_alloc
// that reaches std::terminate ends the program as every other lack of memory does, with the
// one out-of-memory line (PrintOutOfMemory) and status 2.
#pragma once

#include <cstdlib>
#include <exception>
#include <new>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

// The handler std::terminate called before the guard's: the default one, which aborts.
inline std::terminate_handler previousTerminateHandler = nullptr;

// std::terminate's handler from the guard on: an uncaught std::bad_alloc ends the run with the
// out-of-memory line and status 2, anything else goes to the handler before it. Never returns.
[[noreturn]] inline void EndWithoutMemory() {
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      PrintOutOfMemory();
      std::_Exit(kExitUsageOrIo);
    } catch (...) {
    }
  }
  if (previousTerminateHandler != nullptr) previousTerminateHandler();
  std::abort();
}

// The guard: built before every object of CLI11's in each file that includes this header.
inline const bool kOutOfMemoryAtStartUpEndsTheRun =
    (previousTerminateHandler = std::set_terminate(EndWithoutMemory), true);

}  // namespace tamrosk2::tmdtool

// After the guard, so that its objects are built after it.
#include <CLI/CLI.hpp>
