// SPDX-License-Identifier: GPL-3.0-or-later
// The Failure a step of tmdtool throws, for the tests of what fails and why.
#pragma once

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::testing {

// The Failure that `step` throws; status -1 and no sentence when it throws none.
template <typename Step>
Failure FailureOf(Step&& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure{-1, ""};
}

}  // namespace tamrosk2::tmdtool::testing
