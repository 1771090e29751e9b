#include "batch/InputFiles.h"

#include <cerrno>
#include <cstring>
#include <istream>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TextScan.h"
#include "input/EditorText.h"

namespace karvo::batch {

namespace {

constexpr std::size_t chunk = std::size_t{1} << 16;

std::string tooLarge() { return "larger than " + inputLimitText() + ", the limit of an input file"; }

/// Appends what `read` gives, a chunk at a time; false past the limit.
template <typename Read>
bool readBounded(std::string& text, std::string& reason, Read read) {
    text.clear();
    for (;;) {
        const std::size_t at = text.size();
        text.resize(at + chunk);
        const long got = read(text.data() + at, chunk);
        if (got < 0) {
            text.clear();
            return false;  // `read` set the reason
        }
        text.resize(at + static_cast<std::size_t>(got));
        if (got == 0) return true;
        if (text.size() > inputLimit) {
            text.clear();
            text.shrink_to_fit();
            reason = tooLarge();
            return false;
        }
    }
}

/// The rest of the open file `fd`, at most `inputLimit` bytes.
bool readOpenFile(int fd, std::string& text, std::string& reason) {
    return readBounded(text, reason, [&](char* into, std::size_t size) -> long {
        for (;;) {
            const ssize_t got = ::read(fd, into, size);
            if (got >= 0) return static_cast<long>(got);
            if (errno == EINTR) continue;
            reason = std::strerror(errno);  // a folder: "Is a directory"
            return -1;
        }
    });
}

}  // namespace

std::string inputLimitText() { return std::to_string(inputLimit >> 20) + " MiB"; }

bool readInputFile(const std::string& path, std::string& text, std::string& reason, bool* missing) {
    if (missing) *missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        reason = std::strerror(errno);
        return false;
    }
    const bool read = readOpenFile(fd, text, reason);
    ::close(fd);
    return read;
}

SeriesText::~SeriesText() { hold({}); }

bool SeriesText::map(int fd, std::size_t size) {
    // The pages come in as they are first read (a long text's side by side).
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return false;
    hold({});
    mapped_ = static_cast<const char*>(at);
    size_ = size;
    return true;
}

void SeriesText::hold(std::string bytes) {
    if (mapped_) ::munmap(const_cast<char*>(mapped_), size_);
    mapped_ = nullptr;
    size_ = 0;
    text_ = std::move(bytes);
}

namespace {

/// A byte-order mark or a CR: the editor's text differs from the file's bytes.
bool needsRewriting(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || holdsByte(bytes, '\r');
}

}  // namespace

bool readEditorFile(const std::string& path, SeriesText& text, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat file {};
    // A regular file states its size; pipes, devices, folders and files the
    // system sizes as 0 (/proc) are read to their end as before.
    const bool sized = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size > 0;
    if (sized && static_cast<std::size_t>(file.st_size) > inputLimit) {
        ::close(fd);
        reason = tooLarge();
        return false;
    }
    std::string bytes;
    bool read = true;
    if (sized && text.map(fd, static_cast<std::size_t>(file.st_size))) {
        if (!needsRewriting(text.view())) {
            ::close(fd);
            return true;
        }
        bytes = text.view();
    } else {
        read = readOpenFile(fd, bytes, reason);
    }
    ::close(fd);
    if (!read) return false;
    toEditorText(bytes);
    text.hold(std::move(bytes));
    return true;
}

bool readInputStream(std::istream& in, std::string& text, std::string& reason) {
    return readBounded(text, reason, [&](char* into, std::size_t size) -> long {
        in.read(into, static_cast<std::streamsize>(size));
        if (in.bad()) {
            reason = "cannot read it";
            return -1;
        }
        return static_cast<long>(in.gcount());
    });
}

std::string inputAt(const std::string& output, const std::vector<std::string>& inputs) {
    struct stat target {};
    // Only a regular file can be replaced; writing to a device or a pipe is not.
    if (::stat(output.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return {};
    for (const std::string& input : inputs) {
        struct stat source {};
        if (input != "-" && ::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
            source.st_ino == target.st_ino)
            return input;
    }
    return {};
}

}  // namespace karvo::batch
