#pragma once
// An allocator whose vectors are sized without writing their elements: the
// first to touch a page is the code that writes its values (on a long array
// filled in parts side by side, each part's own thread).

#include <memory>
#include <new>

namespace karvo {

template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    /// Default construction leaves a trivial element unwritten.
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
};

}  // namespace karvo
