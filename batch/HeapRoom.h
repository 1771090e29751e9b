#pragma once
// Room in the heap for the arrays of one long series, taken before they are
// made and backed by huge pages where the system gives them.

#include <cstddef>

namespace karvo::batch {

/// Grows the heap once by room for the arrays a series text of `textBytes`
/// bytes needs and asks for that room in huge pages: a long series's
/// arrays are then faulted in and given back two megabytes at a time
/// instead of four kilobytes. Nothing for a short text; nothing changes but
/// the speed where the system declines.
void takeHeapRoom(std::size_t textBytes);

}  // namespace karvo::batch
