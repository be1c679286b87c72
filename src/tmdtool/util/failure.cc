// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/failure.h"

#include <cstdio>

namespace tamrosk2::tmdtool {

std::string MessageLines(std::string_view sentence) {
  std::string text;
  for (;;) {
    size_t end = sentence.find('\n');
    text.append(kMessagePrefix).append(sentence.substr(0, end)).append("\n");
    if (end == std::string_view::npos) return text;
    sentence.remove_prefix(end + 1);
  }
}

void PrintOutOfMemory() {
  std::fputs(kMessagePrefix, stderr);
  std::fputs("out of memory\n", stderr);
}

void AddNote(std::string& err, std::string_view sentence) {
  err += MessageLines(std::string("note: ").append(sentence));
}

Failure FailureFromMessages(int exitStatus, std::string_view messages) {
  constexpr std::string_view kPrefix = kMessagePrefix;
  Failure failure{exitStatus, {}};
  while (!messages.empty()) {
    size_t end = messages.find('\n');
    std::string_view line = messages.substr(0, end);
    if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
    if (!failure.sentence.empty()) failure.sentence += '\n';
    failure.sentence.append(line);
    messages.remove_prefix(end == std::string_view::npos ? messages.size() : end + 1);
  }
  return failure;
}

}  // namespace tamrosk2::tmdtool
