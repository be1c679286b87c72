// SPDX-License-Identifier: GPL-3.0-or-later
// A step of tmdtool as the fuzz targets take it: the Failure it throws for a bad input is an
// answer, kept with its sentence, not a finding.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "tmdtool/util/failure.h"

namespace tamrosk2::fuzz {

template <typename T>
struct Outcome {
  std::optional<T> value;  // what the step returned
  std::string refusal;     // else the sentence of its Failure
};

// Runs `step`; a Failure it throws comes back as the outcome's refusal. Throws what else it
// throws.
template <typename Step>
Outcome<std::invoke_result_t<Step>> Attempt(Step&& step) {
  try {
    return {std::forward<Step>(step)(), {}};
  } catch (const tmdtool::Failure& failure) {
    return {std::nullopt, failure.sentence};
  }
}

}  // namespace tamrosk2::fuzz
