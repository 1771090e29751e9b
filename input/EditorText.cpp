#include "input/EditorText.h"

#include <cstring>

namespace karvo {

std::size_t toEditorText(char* bytes, std::size_t size) {
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        size -= 3;
        std::memmove(bytes, bytes + 3, size);
    }
    // Up to the first CR (in most files the end) the text stays where it is.
    const auto* cr = static_cast<const char*>(std::memchr(bytes, '\r', size));
    if (!cr) return size;
    std::size_t to = static_cast<std::size_t>(cr - bytes);
    for (std::size_t from = to; from < size; ++from) {
        if (bytes[from] != '\r') {
            bytes[to++] = bytes[from];
            continue;
        }
        bytes[to++] = '\n';
        if (from + 1 < size && bytes[from + 1] == '\n') ++from;  // CR LF is one line end
    }
    return to;
}

}  // namespace karvo
