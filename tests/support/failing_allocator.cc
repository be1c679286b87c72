// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a test build of a program: every form of the global operator new, counted, with
// one chosen allocation made to fail, so that a test can run the program once for every
// allocation it makes and see each failure handled. The C libraries that take an allocator
// (libpng's writer, libimagequant) are handed one over operator new, so they count here too.
// Memory still comes from malloc, so a sanitizer build keeps watching every block.
//
// TAMROSK2_FAIL_ALLOCATION=K makes the K-th allocation (counting from 1, from the start of the
// program's own initialisation) fail; "K+" makes it and every one after it fail, as when
// memory stays exhausted. Unset or 0: none fails.
// TAMROSK2_SPARE_CALLERS=NAME: an allocation made while a shared library whose file name
// holds NAME is on the call stack never fails (a library that cannot survive a failed
// allocation of its own).
// TAMROSK2_ALLOCATION_COUNT=PATH: when the program exits normally, PATH receives the number of
// allocations it asked for, failed ones included, as decimal digits.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Plan {
  uint64_t failAt = 0;  // 0: never
  bool persistent = false;
  const char* spared = nullptr;
};

Plan ReadPlan() {
  Plan plan;
  const char* text = std::getenv("TAMROSK2_FAIL_ALLOCATION");
  if (text == nullptr) return plan;
  for (; *text >= '0' && *text <= '9'; ++text) {
    plan.failAt = plan.failAt * 10 + static_cast<uint64_t>(*text - '0');
  }
  plan.persistent = *text == '+';
  plan.spared = std::getenv("TAMROSK2_SPARE_CALLERS");
  return plan;
}

// True when a frame of the call stack lies in a shared object whose file name holds `name`.
bool CalledFrom(const char* name) {
  void* frames[64];
  int count = backtrace(frames, 64);
  for (int i = 1; i < count; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr &&
        std::strstr(info.dli_fname, name) != nullptr) {
      return true;
    }
  }
  return false;
}

uint64_t calls = 0;

// Counting starts with the program's own static objects: the shared libraries' ones are made
// before them, when a failure could not be handled yet (Assimp's, for one).
bool started = false;
struct Start {
  Start() { started = true; }
} start;

// A child that the program forks (tmdtool import reads its model in one) is a process of its
// own, whose running out of memory is its memory limit, tested apart: nothing counts or fails
// in it, so that the count and the chosen failure stay the program's own.
struct ChildStop {
  ChildStop() {
    pthread_atfork(nullptr, nullptr, [] { started = false; });
  }
} childStop;

// True when this allocation is to fail.
bool CountAndDecide() {
  static const Plan plan = ReadPlan();
  if (!started) return false;
  ++calls;
  bool fails =
      plan.failAt != 0 && (calls == plan.failAt || (plan.persistent && calls > plan.failAt));
  return fails && (plan.spared == nullptr || !CalledFrom(plan.spared));
}

void* Allocate(std::size_t size) {
  if (CountAndDecide()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (CountAndDecide()) return nullptr;
  auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  std::size_t rounded = (size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// A failed allocation calls the new handler, as the standard library's operator new does (it
// may throw), then throws; the forms that do not throw catch that.
[[noreturn]] void Fail() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}

// Written when the program exits: without allocating, as the count must not count itself.
struct CountReport {
  ~CountReport() {
    const char* path = std::getenv("TAMROSK2_ALLOCATION_COUNT");
    if (path == nullptr) return;
    char digits[24];
    char* first = digits + sizeof digits;
    uint64_t value = calls;
    do {
      *--first = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t ignored = write(fd, first, static_cast<std::size_t>(digits + sizeof digits - first));
    (void)ignored;
    close(fd);
  }
} countReport;

}  // namespace

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) Fail();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr) Fail();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return operator new(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
