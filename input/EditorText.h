#pragma once
// A data file's bytes as the data editor holds them, read alike by the
// desktop program and the batch tool.

#include <cstddef>
#include <string>

namespace karvo {

/// Rewrites `size` bytes in place: a leading UTF-8 byte-order mark is
/// dropped, and CR LF and a lone CR become LF, so that every common line end
/// ends a line. Other bytes stay as they are. Returns the new length.
std::size_t toEditorText(char* bytes, std::size_t size);

/// The same for a whole string.
inline void toEditorText(std::string& bytes) { bytes.resize(toEditorText(bytes.data(), bytes.size())); }

}  // namespace karvo
