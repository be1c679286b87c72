// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "platform/terminal.h"

namespace tamrosk2::platform {

TerminalFacts ReadTerminalFacts(int fd) {
  TerminalFacts facts;
  facts.terminal = ::isatty(fd) == 1;
  if (const char* forced = std::getenv("TAMROSK2_MESSAGES")) facts.messagesVariable = forced;
  // Only a terminal's texts follow the locale; elsewhere the locale is not even read.
  if (!facts.terminal) return facts;
  if (std::setlocale(LC_ALL, "") == nullptr) return facts;
  facts.localeRead = true;
  if (const char* messages = std::setlocale(LC_MESSAGES, nullptr)) facts.messagesLocale = messages;
  if (const char* language = std::getenv("LANGUAGE")) facts.languageList = language;
  if (const char* codeset = nl_langinfo(CODESET)) facts.codeset = codeset;
  // Nothing else of the run depends on the locale; keeping it at "C" makes sure of that.
  std::setlocale(LC_ALL, "C");
  return facts;
}

void WidenPipe(int fd) {
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  int size = fcntl(fd, F_GETPIPE_SZ);
  // Refused beyond the system's limits for the user: the pipe then stays as it was.
  if (size >= 0 && size < kPipeBytes) fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
#else
  (void)fd;
#endif
}

void SetBinaryMode(int) {}

bool WriteToDescriptor(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

bool WriteConsoleText(int, std::string_view) { return false; }

std::string SystemTextToUtf8(std::string_view text) { return std::string(text); }

}  // namespace tamrosk2::platform
