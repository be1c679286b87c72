// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of InputFile that need no system call: the shared buffer, files held in memory
// and positioning inside what is already read. The system's side is in file_posix.cc and
// file_win32.cc.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/file.h"

namespace tamrosk2::platform {

std::unique_ptr<InputFile> InputFile::FromBytes(std::string_view bytes, std::string_view name,
                                                int64_t size) {
  std::unique_ptr<InputFile> file(new InputFile(kInMemory, std::string(name)));
  file->found_name_ = std::string(name);
  file->buffer_.assign(bytes.begin(), bytes.end());
  file->end_ = file->buffer_.size();
  file->memorySize_ = std::max(size, static_cast<int64_t>(bytes.size()));
  return file;
}

size_t InputFile::Read(void* destination, size_t size) {
  auto* out = static_cast<uint8_t*>(destination);
  size_t done = 0;
  while (done < size) {
    if (next_ >= end_ && !Refill()) break;
    size_t take = std::min(size - done, end_ - next_);
    std::memcpy(out + done, buffer_.data() + next_, take);
    next_ += take;
    done += take;
    at_end_ = false;
  }
  return done;
}

bool InputFile::Seek(int64_t offset, SeekFrom from) {
  int64_t target = offset;
  if (from == SeekFrom::kCurrent) {
    if (offset > INT64_MAX - Position()) return false;
    target = Position() + offset;
  }
  return SeekTo(target, 0);
}

bool InputFile::SeekToRead(int64_t offset, size_t bytes) {
  return SeekTo(offset, std::max<size_t>(bytes, 1));
}

bool InputFile::SeekTo(int64_t target, size_t fill) {
  if (target < 0) return false;
  // A target inside the buffer costs no system call.
  if (target >= buffer_start_ && target <= buffer_start_ + static_cast<int64_t>(end_)) {
    next_ = static_cast<size_t>(target - buffer_start_);
    return true;
  }
  if (handle_ == kInMemory) {
    // A file in memory holds all its bytes in the buffer. A target past its end is kept as
    // a real file keeps it: an empty buffer there, which every read finds at its end, and
    // which a seek back inside the file leaves again.
    if (target > static_cast<int64_t>(buffer_.size())) {
      buffer_start_ = target;
      next_ = end_ = 0;
    } else {
      buffer_start_ = 0;
      end_ = buffer_.size();
      next_ = static_cast<size_t>(target);
    }
    return true;
  }
  return SeekOutsideBuffer(target, fill);
}

}  // namespace tamrosk2::platform
