// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/output_sink.h"

#include <new>

namespace tamrosk2::tmdtool {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

void StreamSink::Write(std::string_view text) {
  if (failed_) return;
  try {
    buffer_.append(text);
  } catch (const std::bad_alloc&) {
    // Without the memory to buffer it, the text goes straight out behind what is buffered.
    failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size() ||
              std::fwrite(text.data(), 1, text.size(), stream_) != text.size();
    buffer_.clear();
    return;
  }
  if (buffer_.size() < kBufferBytes) return;
  failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size();
  buffer_.clear();
}

bool StreamSink::Flush() {
  if (!failed_ && !buffer_.empty()) {
    failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size();
  }
  buffer_.clear();
  failed_ |= std::fflush(stream_) != 0;
  return !failed_;
}

}  // namespace tamrosk2::tmdtool
