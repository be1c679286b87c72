// SPDX-License-Identifier: GPL-3.0-or-later
// Where a command's results go as it makes them: standard output in the program, a string in
// the tests. A command that writes as it goes holds no more of its output than one buffer.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tamrosk2::tmdtool {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes `text`. Never fails: a sink that cannot pass it on remembers that (see Flush).
  virtual void Write(std::string_view text) = 0;
};

// Keeps everything written, for the tests.
class StringSink final : public OutputSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A C stream behind a 64 KiB buffer. After the first failed write it drops what follows.
// Never throws: a text it has no memory to buffer goes straight out behind the buffer.
class StreamSink final : public OutputSink {
 public:
  // `stream` must outlive the sink. Never fails.
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override;
  // Writes out what the buffer holds and flushes the stream. Returns false when any byte
  // written so far did not reach the stream.
  bool Flush();

 private:
  std::FILE* stream_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace tamrosk2::tmdtool
