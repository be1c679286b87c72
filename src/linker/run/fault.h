// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a run ends on a fault: the message and its arguments travel up to the entry
// point, which prints it in the console's texts after everything printed so far (on a
// terminal with the fault's hint line behind it, where it has one), flushes and exits with
// status 1. Nothing on the way deletes a file; open output files are flushed and closed as
// they go out of scope, so that what was written before the fault stays in the files left
// behind.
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
    return Format(ids_, args_, texts, transform);
  }
  // The message as the exact Shift-JIS bytes that pipes and files receive.
  std::string bytes() const { return Text(Texts::kShiftJis); }

  // The message's first line and its arguments, written out as the text shows them.
  Msg id() const { return ids_.front(); }
  const std::vector<std::string>& args() const { return args_; }

  // A line for people that may follow the message on a terminal, in place of any before.
  void SetHint(Msg id, std::vector<std::string> args) {
    hint_ = {id};
    hintArgs_ = std::move(args);
  }
  // The hint line as Text makes the message; empty when the fault has none.
  std::string HintText(Texts texts, std::string (*transform)(std::string_view) = nullptr) const {
    return Format(hint_, hintArgs_, texts, transform);
  }

 private:
  static std::string Format(const std::vector<Msg>& ids, std::vector<std::string> args, Texts texts,
                            std::string (*transform)(std::string_view)) {
    if (transform) {
      for (std::string& arg : args) arg = transform(arg);
    }
    std::string text;
    for (Msg id : ids) text += FormatMessage(texts, id, args);
    return text;
  }

  std::vector<Msg> ids_;
  std::vector<std::string> args_;
  std::vector<Msg> hint_;  // none or one
  std::vector<std::string> hintArgs_;
};

// Ends the run with the formatted message.
[[noreturn]] inline void Fail(Msg id, std::initializer_list<MessageArg> args = {}) {
  throw Fault(id, ArgumentTexts(args));
}

}  // namespace tamrosk2
