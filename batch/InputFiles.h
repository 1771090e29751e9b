#pragma once
// Reading the tool's input files whole, with a bound, and telling whether an
// output would land on one of them.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::batch {

/// The most a data or settings file may hold: an endless stream (/dev/zero,
/// a pipe that never closes) stops there instead of when memory runs out.
inline constexpr std::size_t inputLimit = std::size_t{256} << 20;

/// The limit as --help states it ("256 MiB").
std::string inputLimitText();

/// The whole file, at most `inputLimit` bytes. False with `reason` set to the
/// system's reason ("Is a directory", "Permission denied", ...) or the limit;
/// `missing` tells a file that does not exist from one that cannot be read.
bool readInputFile(const std::string& path, std::string& text, std::string& reason,
                   bool* missing = nullptr);

/// A data file's text as the data editor holds it (see EditorText.h). A
/// regular file whose bytes need no rewriting is mapped, not copied: its
/// pages are the system's file cache, read in place.
class SeriesText {
public:
    SeriesText() = default;
    SeriesText(const SeriesText&) = delete;
    SeriesText& operator=(const SeriesText&) = delete;
    ~SeriesText();

    std::string_view view() const {
        return mapped_ ? std::string_view(mapped_, size_) : std::string_view(text_);
    }
    operator std::string_view() const { return view(); }

    /// Holds `bytes` in memory instead of a mapping.
    void hold(std::string bytes);

    /// Maps the `size` bytes of the open regular file `fd`; false when the
    /// system will not.
    bool map(int fd, std::size_t size);

private:
    const char* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::string text_;
};

/// The whole data file as the data editor holds it, at most `inputLimit`
/// bytes; false with `reason` set as readInputFile sets it.
bool readEditorFile(const std::string& path, SeriesText& text, std::string& reason);

/// The whole stream, at most `inputLimit` bytes; false with `reason` set.
bool readInputStream(std::istream& in, std::string& text, std::string& reason);

/// The first of `inputs` that `output` is, or resolves to (a link, a second
/// name of the same file); empty when none. An output that does not exist yet,
/// or is not a regular file (/dev/null), is none of them.
std::string inputAt(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace karvo::batch
