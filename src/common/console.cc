/*
 * Gathers output in one buffer and writes it to the descriptor at 64 KiB or on Flush; without a
 * descriptor the buffer only grows, for captured() to return.
 */
#include "common/console.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#define TAMROSK2_WRITE _write
#else
#include <unistd.h>
#define TAMROSK2_WRITE ::write
#endif

namespace tamrosk2 {

void Console::Write(std::string_view bytes) {
  buffer_.append(bytes);
  FlushIfFull();
}

void Console::Print(Msg id, std::initializer_list<MessageArg> args) {
  Write(FormatMessage(id, args));
}

void Console::Progress(int32_t done, int32_t total) {
  AppendDecimal(buffer_, done, 5);
  buffer_.push_back('/');
  AppendDecimal(buffer_, total, 5);
  buffer_.push_back('\r');
  FlushIfFull();
}

void Console::ByteProgress(int32_t written, int32_t total) {
  AppendDecimal(buffer_, written, 5);
  buffer_.push_back('/');
  AppendDecimal(buffer_, total, 5);
  buffer_.append(" byte\r");
  FlushIfFull();
}

void Console::Flush() {
  // Leaves before the clear below, which would lose the collected text.
  if (fd_ < 0) return;
  size_t done = 0;
  while (!broken_ && done < buffer_.size()) {
    // A write may take only part of the bytes; the next pass resumes at `done`.
    auto written =
        TAMROSK2_WRITE(fd_, buffer_.data() + done, static_cast<unsigned>(buffer_.size() - done));
    if (written < 0) {
      if (errno == EINTR) continue;
      // Never reset, so later flushes skip the loop and just drop their bytes.
      broken_ = true;
    } else {
      done += static_cast<size_t>(written);
    }
  }
  buffer_.clear();
}

}  // namespace tamrosk2
