#include "batch/HeapRoom.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace karvo::batch {

namespace {

/// Below this a series's arrays are small enough for ordinary pages.
constexpr std::size_t roomyText = std::size_t{4} << 20;

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;

}  // namespace

void takeHeapRoom(std::size_t textBytes) {
    if (textBytes < roomyText) return;
    // About ten arrays of a double a line, at a line in every ten bytes or
    // more; the heap keeps what is freed (see main), so the room stays.
    const std::size_t room = std::min(textBytes * 8, std::size_t{512} << 20);
    // The heap grows by the room beside a request too large for what it has
    // (and small enough to come from the heap, not a mapping of its own).
    if (::mallopt(M_TOP_PAD, static_cast<int>(room)) == 0) return;
    void* request = std::malloc(std::size_t{16} << 20);
    ::mallopt(M_TOP_PAD, 128 << 10);
    if (!request) return;
    const auto first = (reinterpret_cast<std::uintptr_t>(request) + hugePage - 1) & ~(hugePage - 1);
    std::free(request);
    const auto last = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(hugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace karvo::batch
