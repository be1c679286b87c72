// Standard output: every byte the program prints goes through one Console, so tests can
// capture it exactly, carriage returns included.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/messages.h"

namespace tamrosk2 {

class Console {
 public:
  // A console that writes to file descriptor `fd` (1 for standard output).
  explicit Console(int fd) : fd_(fd) {}
  // A console that only collects what is printed, for tests.
  Console() = default;
  ~Console() { Flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view bytes);
  void Print(Msg id, std::initializer_list<MessageArg> args = {});

  // "%5d/%5d\r": items done of items, shown in place while converting.
  void Progress(int32_t done, int32_t total);
  // "%5d/%5d byte\r": bytes written of the final file size, while assembling.
  void ByteProgress(int32_t written, int32_t total);

  // Writes out everything buffered. A standard output that cannot be written (a closed
  // pipe) is given up silently: it changes nothing else in the run.
  void Flush();

  // Everything printed so far (a console that collects only).
  const std::string& captured() const { return buffer_; }

 private:
  void FlushIfFull() {
    if (fd_ >= 0 && buffer_.size() >= kFlushSize) Flush();
  }

  static constexpr size_t kFlushSize = 64 * 1024;

  int fd_ = -1;
  bool broken_ = false;
  std::string buffer_;
};

}  // namespace tamrosk2
