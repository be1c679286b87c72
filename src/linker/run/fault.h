// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a run ends on a fault: the message and its arguments travel up to the entry
// point, which prints it in the console's texts after everything printed so far, flushes and
// exits with status 1. Nothing on
// the way deletes a file; open output files are flushed and closed as they go out of scope,
// so that what was written before the fault stays in the files left behind.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "linker/run/messages.h"

namespace tamrosk2 {

class Fault {
 public:
  Fault(Msg id, std::vector<std::string> args) : ids_{id}, args_(std::move(args)) {}
  // Several argument-free lines, such as the usage text.
  explicit Fault(std::span<const Msg> lines) : ids_(lines.begin(), lines.end()) {}

  // The text in the form `texts`, each argument passed through `transform` when one is given.
  std::string Text(Texts texts, std::string (*transform)(std::string_view) = nullptr) const {
    std::vector<std::string> args = args_;
    if (transform) {
      for (std::string& arg : args) arg = transform(arg);
    }
    std::string text;
    for (Msg id : ids_) text += FormatMessage(texts, id, args);
    return text;
  }
  // The message as the exact Shift-JIS bytes that pipes and files receive.
  std::string bytes() const { return Text(Texts::kShiftJis); }

 private:
  std::vector<Msg> ids_;
  std::vector<std::string> args_;
};

// Ends the run with the formatted message.
[[noreturn]] inline void Fail(Msg id, std::initializer_list<MessageArg> args = {}) {
  throw Fault(id, ArgumentTexts(args));
}

}  // namespace tamrosk2
