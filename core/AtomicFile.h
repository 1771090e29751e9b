#pragma once
// Writing a whole file so that a reader sees the old contents or the new,
// never a part: the bytes go to a temporary beside the file, then a rename
// puts it in place.
//
// The temporary has a name of its own (".<name>.karvo-<pid>-<random>"), made
// with O_CREAT|O_EXCL|O_NOFOLLOW, so that a planted file or link is never
// written through. A file that is replaced keeps its mode (and its owner and
// group where the process may set them); a file without any write permission
// is refused. A link is written through: the file it names is replaced, with
// the temporary beside that file. A target that is not a regular file (a
// device, a pipe) is written in place, since it cannot be replaced.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace karvo {

/// Writes `contents` to `path`. False with the system's reason for the step
/// that failed ("No space left on device", "Permission denied", ...); the old
/// file is then as it was and no temporary is left behind.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& reason);

/// Contents made piece by piece: calls `write` with each piece in order.
using ContentsProducer = std::function<void(const std::function<void(std::string_view)>& write)>;

/// The same for contents too large to hold at once (a table's results
/// spilled to a scratch file while they were computed).
bool writeFileAtomically(const std::string& path, const ContentsProducer& contents, std::string& reason);

/// Removes the temporaries of writes in progress in this process. Safe to call
/// from a signal handler (only unlink), so that an interrupted run leaves none.
void removeLiveTemporaries() noexcept;

/// Whether `fileName` (a name without folder) has the form of this module's
/// temporaries, so that a listing of a folder can pass over them.
bool isAtomicTemporaryName(std::string_view fileName);

/// Removes from `folder` the temporaries of this module left by processes that
/// no longer run (an earlier run that was killed). Returns how many it removed.
std::size_t removeStaleTemporaries(const std::string& folder);

}  // namespace karvo
