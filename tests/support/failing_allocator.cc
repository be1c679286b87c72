// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a test build of a program: every form of the global operator new, counted, with
// one chosen allocation made to fail, so that a test can run the program once for every
// allocation it makes and see each failure handled. The C libraries that take an allocator
// (libpng) are handed one over operator new, so they are counted here too. Memory still comes
// from malloc, so a sanitizer build keeps watching every block.
//
// TAMROSK2_FAIL_ALLOCATION=K makes the K-th allocation (counting from 1) fail; "K+" makes it
// and every one after it fail, as when memory stays exhausted. Unset or 0: none fails.
// TAMROSK2_ALLOCATION_COUNT=PATH: when the program exits normally, PATH receives the number
// of allocations it asked for, failed ones included, as decimal digits.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

struct Plan {
  uint64_t failAt = 0;  // 0: never
  bool persistent = false;
};

Plan ReadPlan() {
  Plan plan;
  const char* text = std::getenv("TAMROSK2_FAIL_ALLOCATION");
  if (text == nullptr) return plan;
  for (; *text >= '0' && *text <= '9'; ++text) {
    plan.failAt = plan.failAt * 10 + static_cast<uint64_t>(*text - '0');
  }
  plan.persistent = *text == '+';
  return plan;
}

uint64_t calls = 0;

// True when this allocation is to fail.
bool CountAndDecide() {
  static const Plan plan = ReadPlan();
  ++calls;
  return plan.failAt != 0 && (calls == plan.failAt || (plan.persistent && calls > plan.failAt));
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
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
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
