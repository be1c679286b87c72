// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a run ends on a fault: the message's bytes travel up to the entry point, which
// prints them after everything printed so far, flushes and exits with status 1. Nothing on
// the way deletes a file; open output files are flushed and closed as they go out of scope,
// so that what was written before the fault stays in the files left behind.
#pragma once

#include <initializer_list>
#include <string>

#include "common/messages.h"

namespace tamrosk2 {

class Fault {
 public:
  explicit Fault(std::string bytes) : bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Ends the run with the formatted message.
[[noreturn]] inline void Fail(Msg id, std::initializer_list<MessageArg> args = {}) {
  throw Fault(FormatMessage(id, args));
}

}  // namespace tamrosk2
