// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/terminal.h"

namespace tamrosk2::platform {
namespace {

// Tells a Windows console from other descriptors, and writes either plain bytes or, to a console,
// UTF-16 text. GetConsoleMode succeeds only on a console handle, so a file or pipe gives null
// here; ReadTerminalFacts and WriteConsoleText both rest on that test. The handle still belongs to
// the descriptor and must not be closed. Text conversions go through Widen, and nothing is kept
// between calls.
HANDLE ConsoleHandle(int fd) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// Converts in two calls: the first, without a buffer, only measures, and the second fills a string
// of that size. The length is passed explicitly, so no terminator is counted. An empty result
// means empty input or a failed conversion.
std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

TerminalFacts ReadTerminalFacts(int fd) {
  TerminalFacts facts;
  facts.windowsConsole = ConsoleHandle(fd) != nullptr;
  facts.terminal = facts.windowsConsole;
  if (const char* forced = std::getenv("TAMROSK2_MESSAGES")) facts.messagesVariable = forced;
  facts.japaneseInterface = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  return facts;
}

void WidenPipe(int) {
  // A pipe's size is fixed when it is made.
}

void SetBinaryMode(int fd) { _setmode(fd, _O_BINARY); }

bool WriteToDescriptor(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // _write takes an unsigned count; 1 GiB a call stays well inside it.
    auto piece = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, size_t{1} << 30));
    int written = _write(fd, bytes.data() + done, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

bool WriteConsoleText(int fd, std::string_view utf8) {
  HANDLE console = ConsoleHandle(fd);
  if (console == nullptr) return false;
  std::wstring wide = Widen(CP_UTF8, utf8);
  size_t done = 0;
  // Advances by what the console accepted, not by what was offered: 20000 units taken in full go
  // out as 8192, 8192 and 3616.
  while (done < wide.size()) {
    DWORD written = 0;
    // The console takes bounded pieces; 8192 characters is well inside every limit.
    DWORD piece = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
    // A success that wrote nothing counts as a failure, since `done` would not move and the loop
    // would never end.
    if (!WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

std::string SystemTextToUtf8(std::string_view text) {
  std::wstring wide = Widen(CP_ACP, text);
  // Falls back to the original bytes, so a name that cannot be converted is passed on instead of
  // lost.
  if (wide.empty()) return std::string(text);
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0) return std::string(text);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace tamrosk2::platform
