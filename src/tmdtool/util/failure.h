// SPDX-License-Identifier: GPL-3.0-or-later
// How a command of tmdtool ends when it cannot do what it was asked: it throws one Failure,
// which RunTool alone catches and prints after "tmdtool: ". Nothing in tmdtool goes on after
// a failure, so the status needs no passing back through every caller; the files a command
// writes are only ever given their names whole, so unwinding leaves none behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tmdtool/util/exit_status.h"

namespace tamrosk2::tmdtool {

struct Failure {
  int exitStatus = kExitUsageOrIo;
  // For the user, without the program's name and without a newline: "a.tim: cannot be
  // opened". Several sentences are several lines, each printed after the program's name.
  std::string sentence;
};

// What every message of tmdtool on standard error begins with.
inline constexpr char kMessagePrefix[] = "tmdtool: ";

// Writes "tmdtool: out of memory" and a newline on standard error, the one line of a run that
// ran out of memory; it takes none. Never fails.
void PrintOutOfMemory();

// Each line of `sentence` after kMessagePrefix, each ending with a newline: the text of a
// message on standard error. Throws std::bad_alloc when memory runs out.
std::string MessageLines(std::string_view sentence);

// Appends the note `sentence` to `err` ("tmdtool: note: ..."). Throws std::bad_alloc when
// memory runs out.
void AddNote(std::string& err, std::string_view sentence);

// The Failure of exit status `exitStatus` that `messages` (whole lines, each beginning with
// kMessagePrefix, as the parts that still write their messages themselves give them) tell;
// MessageLines of it gives `messages` back. Throws std::bad_alloc when memory runs out.
Failure FailureFromMessages(int exitStatus, std::string_view messages);

// Runs `step` and returns what it returns. A Failure it throws is thrown on with `before` put
// in front of its sentence and `after` behind it, for the callers that know what failed:
// WithContext(path + ": not a TIM image: ", "", [&] { return DecodeTim(bytes); }).
template <typename Step>
decltype(auto) WithContext(std::string_view before, std::string_view after, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (Failure& failure) {
    failure.sentence.insert(0, before);
    failure.sentence.append(after);
    throw;
  }
}

// Runs `step`; returns what it returns, or nullopt with the sentence of the Failure it threw
// in `sentence`. For the callers that still take a failure as a sentence, and for tests.
template <typename Step>
std::optional<std::invoke_result_t<Step>> SentenceOnFailure(std::string& sentence, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (Failure& failure) {
    sentence = std::move(failure.sentence);
    return std::nullopt;
  }
}

}  // namespace tamrosk2::tmdtool
