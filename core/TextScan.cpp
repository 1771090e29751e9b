#include "core/TextScan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#include "core/WorkerPool.h"

namespace karvo {

namespace {

/// Below this many bytes a text is scanned on the caller's thread alone.
constexpr std::size_t partedBytes = std::size_t{1} << 22;

/// The byte counted sixteen bytes a step: a match's lane of the comparison
/// is all ones (-1), so each lane of `lanes` counts the matches at its place,
/// for at most 255 steps before it is added up.
std::size_t countInPart(std::string_view text, char byte) {
    using Block = unsigned char __attribute__((vector_size(16)));
    constexpr std::size_t blockBytes = sizeof(Block);
    const auto wanted = static_cast<unsigned char>(byte);
    std::size_t count = 0;
    std::size_t i = 0;
    while (text.size() - i >= blockBytes) {
        Block lanes{};
        const std::size_t steps = std::min<std::size_t>(255, (text.size() - i) / blockBytes);
        for (std::size_t k = 0; k < steps; ++k, i += blockBytes) {
            Block block;
            std::memcpy(&block, text.data() + i, blockBytes);
            lanes -= std::bit_cast<Block>(block == wanted);
        }
        for (std::size_t lane = 0; lane < blockBytes; ++lane) count += lanes[lane];
    }
    for (; i < text.size(); ++i) count += text[i] == byte;
    return count;
}

/// part(k, piece) for the consecutive pieces k of a long text, side by side;
/// the whole text as piece 0 otherwise.
template <class Part>
void inParts(std::string_view text, Part part) {
    const int parts = text.size() < partedBytes ? 1 : helperThreads() + 1;
    if (parts == 1) return part(0, text);
    const std::size_t size = text.size() / static_cast<std::size_t>(parts) + 1;
    SharedWork work(parts, [&](int k) {
        const std::size_t begin = std::min(text.size(), static_cast<std::size_t>(k) * size);
        part(k, text.substr(begin, size));
    });
    work.finish();
}

}  // namespace

std::size_t countByte(std::string_view text, char byte) {
    std::vector<std::size_t> counts(static_cast<std::size_t>(helperThreads()) + 1, 0);
    inParts(text, [&](int k, std::string_view piece) {
        counts[static_cast<std::size_t>(k)] = countInPart(piece, byte);
    });
    std::size_t count = 0;
    for (std::size_t part : counts) count += part;
    return count;
}

bool holdsByte(std::string_view text, char byte) {
    std::atomic<bool> found = false;
    inParts(text, [&](int, std::string_view piece) {
        if (piece.find(byte) != std::string_view::npos) found.store(true, std::memory_order_relaxed);
    });
    return found.load(std::memory_order_relaxed);
}

}  // namespace karvo
