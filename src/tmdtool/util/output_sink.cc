// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

void StreamSink::Write(std::string_view text) {
  if (failed_) return;
  buffer_.append(text);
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
