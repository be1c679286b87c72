// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/failure.h"

#include <cstdio>

namespace tamrosk2::tmdtool {

std::string MessageLines(std::string_view sentence) {
  std::string text;
  // The rest after the last newline gets a line even when empty: "a\n" gives one for "a" and one
  // of the bare prefix.
  for (;;) {
    size_t end = sentence.find('\n');
    text.append(kMessagePrefix).append(sentence.substr(0, end)).append("\n");
    if (end == std::string_view::npos) return text;
    sentence.remove_prefix(end + 1);
  }
}

void PrintOutOfMemory() {
  // Two writes of fixed text, since joining them in a string could need memory.
  std::fputs(kMessagePrefix, stderr);
  std::fputs("out of memory\n", stderr);
}

void AddNote(std::string& err, std::string_view sentence) {
  err += MessageLines(std::string("note: ").append(sentence));
}

}  // namespace tamrosk2::tmdtool
