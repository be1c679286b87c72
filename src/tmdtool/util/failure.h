// SPDX-License-Identifier: GPL-3.0-or-later
// How a command of tmdtool ends when it cannot do what it was asked: it throws one Failure,
// which RunTool alone catches and prints after the program's name (kMessagePrefix). Nothing in
// tmdtool goes on after a failure, so the status needs no passing back through every caller;
// the files a command writes are only ever given their names whole, so unwinding leaves none
// behind.
#pragma once

#include <string>
#include <string_view>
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

// Writes "out of memory" after kMessagePrefix and a newline on standard error, the one line of
// a run that ran out of memory; it takes none. Never fails.
void PrintOutOfMemory();

// Each line of `sentence` after kMessagePrefix, each ending with a newline: the text of a
// message on standard error. Throws std::bad_alloc when memory runs out.
std::string MessageLines(std::string_view sentence);

// Appends the note `sentence` to `err`, after kMessagePrefix and "note: ". Throws
// std::bad_alloc when memory runs out.
void AddNote(std::string& err, std::string_view sentence);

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

}  // namespace tamrosk2::tmdtool
