// SPDX-License-Identifier: GPL-3.0-or-later
// The check both targets over the importer's hand-over form make: a hand-over that decodes,
// to a model or to a failure, encodes to the very bytes it came from, so that nothing a
// decoded model holds is lost or made up on the way, and the one malformed answer names what
// is wrong.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "tmdtool/import/handover.h"

namespace tamrosk2::fuzz {

// Decodes `bytes`; true when they were a hand-over (a model or a failure), false when they
// were refused as malformed. Ends the process when a check fails.
inline bool CheckHandOver(std::span<const uint8_t> bytes) {
  using namespace tamrosk2::tmdtool;
  std::variant<import::SourceModel, Failure> decoded;
  try {
    decoded = import::DecodeHandOver(bytes);
  } catch (const Failure& failure) {
    TAMROSK2_FUZZ_CHECK(failure.exitStatus == kExitFailedCheck, "a malformed hand-over: status 1");
    TAMROSK2_FUZZ_CHECK(
        failure.sentence.starts_with("the model reader's hand-over is malformed: ") &&
            failure.sentence.find('\n') == std::string::npos,
        "one message: " + failure.sentence);
    return false;
  }
  std::vector<uint8_t> again;
  if (const Failure* failure = std::get_if<Failure>(&decoded)) {
    TAMROSK2_FUZZ_CHECK(!failure->sentence.empty(), "a failure has its sentence");
    again = import::EncodeFailure(*failure);
  } else {
    again = import::EncodeModel(std::get<import::SourceModel>(decoded));
  }
  TAMROSK2_FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
                      "the decoded hand-over encodes to the same bytes");
  return true;
}

}  // namespace tamrosk2::fuzz
