#include "core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karvo {

namespace {

constexpr std::string_view temporaryMark = ".karvo-";
constexpr std::size_t randomLength = 6;
// Long names are shortened in the temporary's name so that it stays within
// the file system's limit; the random part keeps it unique.
constexpr std::size_t nameKept = 120;

// The temporaries of writes in progress, for a signal handler to remove. A
// slot is free (0), being filled (1) or holds a live path (2).
struct Slot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
constexpr int slotCount = 256;
Slot slots[slotCount];

// Registers a temporary for its lifetime. A path that finds no slot is still
// written; only an interruption could then leave it behind.
class LiveTemporary {
public:
    explicit LiveTemporary(const std::string& path) {
        if (path.size() >= PATH_MAX) return;
        for (Slot& slot : slots) {
            int expected = 0;
            if (!slot.state.compare_exchange_strong(expected, 1)) continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(2);
            slot_ = &slot;
            return;
        }
    }
    ~LiveTemporary() {
        if (slot_) slot_->state.store(0);
    }
    LiveTemporary(const LiveTemporary&) = delete;
    LiveTemporary& operator=(const LiveTemporary&) = delete;

private:
    Slot* slot_ = nullptr;
};

std::string systemReason(int error) { return std::strerror(error ? error : EIO); }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to `path` lands on. An existing file is named by its real
// path; a missing one after following links, dangling ones included, so that
// a link to a file not yet written creates that file.
bool resolveTarget(const std::string& path, std::string& target, int& error) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
        return true;
    }
    if (errno != ENOENT) return error = errno, false;
    target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT) return true;
            return error = errno, false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) return error = errno, false;
        const std::string named(link, static_cast<std::size_t>(length));
        target = named.front() == '/' ? named : folderOf(target) + '/' + named;
    }
    return error = ELOOP, false;
}

int writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string randomPart() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned long>(::getpid()));
    std::string part(randomLength, ' ');
    for (char& c : part) c = letters[random() % (sizeof letters - 1)];
    return part;
}

// Creates the temporary beside `target`; never follows or reuses a name.
int createTemporary(const std::string& target, mode_t mode, std::string& temporary, int& error) {
    const std::string stem = folderOf(target) + "/." + nameOf(target).substr(0, nameKept) +
                             std::string(temporaryMark) + std::to_string(::getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + randomPart();
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    return -1;
}

// Gives the temporary the replaced file's owner, group and mode. The owner
// and group only where the process may set them; the mode always.
int keepProtection(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Every piece the producer gives; the first error stops the writing.
int writeAll(int fd, const ContentsProducer& produce) {
    int error = 0;
    produce([&](std::string_view piece) {
        if (!error) error = writeAll(fd, piece);
    });
    return error;
}

// A device or pipe is written as it is: it cannot be replaced by a rename.
bool writeInPlace(const std::string& path, const ContentsProducer& contents, std::string& reason) {
    // Without O_NONBLOCK a pipe nobody reads would hold the open for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return reason = systemReason(errno), false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = writeAll(fd, contents);
    if (::close(fd) != 0 && !error) error = errno;
    if (error) reason = systemReason(error);
    return error == 0;
}

bool isDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& reason) {
    return writeFileAtomically(
        path, [contents](const std::function<void(std::string_view)>& write) { write(contents); },
        reason);
}

bool writeFileAtomically(const std::string& path, const ContentsProducer& contents,
                         std::string& reason) {
    struct stat named;
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        return writeInPlace(path, contents, reason);
    std::string target;
    int error = 0;
    if (!resolveTarget(path, target, error)) return reason = systemReason(error), false;
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode)) return reason = systemReason(EISDIR), false;
        // Root may write anything; a file without any write bit was still
        // meant to stay as it is.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return reason = systemReason(errno), false;
        if ((old.st_mode & 0222) == 0) return reason = systemReason(EACCES), false;
    }

    std::string temporary;
    // A new file gets the usual 0666 less the umask; a replaced one is
    // private until it has the old file's mode.
    const int fd = createTemporary(target, replacing ? 0600 : 0666, temporary, error);
    if (fd < 0) return reason = systemReason(error), false;
    LiveTemporary live(temporary);
    error = writeAll(fd, contents);
    if (!error && replacing) error = keepProtection(fd, old);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        reason = systemReason(error);
        return false;
    }
    return true;
}

void removeLiveTemporaries() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == 2) ::unlink(slot.path);
}

bool isAtomicTemporaryName(std::string_view fileName) {
    if (fileName.size() < 2 || fileName.front() != '.') return false;
    const auto mark = fileName.rfind(temporaryMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view rest = fileName.substr(mark + temporaryMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !isDecimal(rest.substr(0, dash))) return false;
    const std::string_view random = rest.substr(dash + 1);
    if (random.size() != randomLength) return false;
    for (char c : random)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::size_t removeStaleTemporaries(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!isAtomicTemporaryName(name)) continue;
        std::string_view rest = name.substr(name.rfind(temporaryMark) + temporaryMark.size());
        const long pid = std::strtol(std::string(rest.substr(0, rest.find('-'))).c_str(), nullptr, 10);
        // A temporary of a process that still runs may be a write in progress.
        if (pid == ::getpid() || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

}  // namespace karvo
