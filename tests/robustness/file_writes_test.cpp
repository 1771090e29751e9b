// A write that fails leaves the user's file as it was and no temporary behind;
// a write that succeeds neither follows a planted link nor widens what
// protected the old file. The failures are made so that they happen for every
// user, root included (a file size limit, /dev/full, names that are folders).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/AtomicFile.h"
#include "core/IniFile.h"

using namespace karvo;
namespace fs = std::filesystem;

namespace {

// Each test works in a folder named after the process id, so test processes running side by side
// don't meet. The constructor empties the folder first, because an earlier process with the same
// id may have left files that would spoil the counts. Two live objects in one process would share
// the path, and the second would wipe the first, so keep one at a time.
struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("karvo_file_writes_" + std::to_string(::getpid()));
    ScratchDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

// Reads in binary so that the comparison is byte for byte. A file that can't be opened gives an
// empty string, just as an empty file does.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the yes or no of isAtomicTemporaryName as 1 or 0. The iteration doesn't go into subfolders,
// so each folder of interest needs its own call.
int temporariesIn(const fs::path& folder) {
    int count = 0;
    for (auto& entry : fs::directory_iterator(folder))
        count += isAtomicTemporaryName(entry.path().filename().string());
    return count;
}

// stat follows links, so for a link this is the mode of its target. The mask drops the file type
// and keeps the permission, set-id and sticky bits.
mode_t modeOf(const fs::path& file) {
    struct stat info;
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Writes beyond `limit` bytes fail with "File too large", for root too; the
// signal that comes with the failure goes to `onExceeded`.
struct FileSizeLimit {
    rlimit old;
    explicit FileSizeLimit(rlim_t limit, void (*onExceeded)(int) = SIG_IGN) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Lowering the soft limit alone leaves the hard limit in place, so the destructor can
        // raise it again without privileges.
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The default action of SIGXFSZ ends the process. With the signal ignored or handled, the
        // write returns an error that the code under test can report.
        std::signal(SIGXFSZ, onExceeded);
    }
    // The limit holds for the whole process, test output included, so the tests close the object's
    // block before they check anything.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

}  // namespace

TEST(file_writes, a_write_that_fails_keeps_the_old_file_and_names_the_reason) {
    ScratchDir dir;
    const fs::path file = dir.path / "settings.ini";
    std::ofstream(file) << "[settings]\ndigits=9\n";
    std::string reason;
    {
        // The new text is 20 bytes long, so a limit of 8 breaks the write off part way.
        FileSizeLimit limit(8);
        EXPECT_FALSE(writeFileAtomically(file.string(), "[settings]\ndigits=3\n", reason));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(contents(file), "[settings]\ndigits=9\n");
    EXPECT_EQ(temporariesIn(dir.path), 0);
}

// The device can be opened but answers each write with ENOSPC, which gives a full disk without
// filling one. It isn't a regular file, so there is no folder to check for temporaries.
TEST(file_writes, a_full_disk_is_named_as_such) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::string reason;
    EXPECT_FALSE(writeFileAtomically("/dev/full", "report", reason));
    EXPECT_EQ(reason, "No space left on device");
}

TEST(file_writes, a_folder_as_target_is_refused_and_left_alone) {
    ScratchDir dir;
    const fs::path target = dir.path / "report.txt";
    // The subfolder makes the target a folder with contents, so the check below also notices if
    // these were cleared away.
    fs::create_directories(target / "inside");
    std::string reason;
    EXPECT_FALSE(writeFileAtomically(target.string(), "report", reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(temporariesIn(dir.path), 0);
}

TEST(file_writes, a_successful_save_replaces_the_file_whole) {
    ScratchDir dir;
    const fs::path file = dir.path / "settings.ini";
    // The old text is far longer than the new one: writing over it in place without truncating
    // would leave a tail of x behind.
    std::ofstream(file) << std::string(100000, 'x');
    IniFile ini;
    ini.write("settings", "digits", "4");
    std::string reason;
    ASSERT_TRUE(ini.save(file.string(), reason)) << reason;
    EXPECT_EQ(contents(file), "[settings]\ndigits=4\n");
    EXPECT_EQ(temporariesIn(dir.path), 0);
}

TEST(file_writes, planted_links_where_a_temporary_could_go_are_not_followed) {
    ScratchDir dir;
    const fs::path precious = dir.path / "precious.txt";
    const fs::path out = dir.path / "out.txt";
    std::ofstream(precious) << "precious";
    // Both links point at the precious file, one under a plain fixed suffix, the other under a
    // name in the style of the writer's own temporaries. Opening either for writing through the
    // link would destroy the precious text.
    fs::create_symlink(precious, dir.path / "out.txt.tmp~");
    fs::create_symlink(precious, dir.path / ".out.txt.karvo-1-aaaaaa");
    std::string reason;
    ASSERT_TRUE(writeFileAtomically(out.string(), "report", reason)) << reason;
    EXPECT_EQ(contents(precious), "precious");
    // Had a planted link been renamed into place, the output would now be a link itself.
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(contents(out), "report");
}

TEST(file_writes, a_replaced_file_keeps_its_mode) {
    // 0664 shows that the mode doesn't depend on the umask: creating a file with it under a umask
    // of 022 would give 0644. 0200 is a file that its owner may write but not read.
    for (mode_t mode : {0600, 0640, 0664, 0700, 0200}) {
        ScratchDir dir;
        const fs::path file = dir.path / "report.txt";
        std::ofstream(file) << "old";
        fs::permissions(file, static_cast<fs::perms>(mode));
        std::string reason;
        ASSERT_TRUE(writeFileAtomically(file.string(), "new", reason)) << reason;
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
    }
}

TEST(file_writes, a_new_file_has_the_usual_mode) {
    ScratchDir dir;
    // The umask belongs to the process, so it is fixed here to make the result predictable: 0666
    // without the bits of 022 is 0644.
    const mode_t old = ::umask(022);
    std::string reason;
    // EXPECT rather than ASSERT, since ASSERT would leave the test before the old umask is put
    // back.
    EXPECT_TRUE(writeFileAtomically((dir.path / "new.txt").string(), "new", reason)) << reason;
    ::umask(old);
    EXPECT_EQ(modeOf(dir.path / "new.txt"), 0644u);
}

TEST(file_writes, a_replaced_file_keeps_its_owner_where_the_process_may_set_it) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    ScratchDir dir;
    const fs::path file = dir.path / "report.txt";
    std::ofstream(file) << "old";
    // Numeric ids need no matching account. User and group differ so that a mix-up of the two
    // would show.
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    std::string reason;
    ASSERT_TRUE(writeFileAtomically(file.string(), "new", reason)) << reason;
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

TEST(file_writes, a_read_only_file_is_refused_with_the_reason) {
    ScratchDir dir;
    const fs::path file = dir.path / "report.txt";
    std::ofstream(file) << "kept";
    // Renaming over a file needs write permission on the folder, not on the file, so a plain
    // replacement would succeed here. The refusal has to come from the file's own mode.
    fs::permissions(file, static_cast<fs::perms>(0444));
    std::string reason;
    EXPECT_FALSE(writeFileAtomically(file.string(), "new", reason));
    EXPECT_EQ(reason, "Permission denied");
    EXPECT_EQ(contents(file), "kept");
    EXPECT_EQ(temporariesIn(dir.path), 0);
}

TEST(file_writes, a_link_is_written_through_to_the_file_it_names) {
    ScratchDir dir;
    fs::create_directories(dir.path / "real");
    fs::create_directories(dir.path / "links");
    const fs::path real = dir.path / "real" / "report.txt";
    std::ofstream(real) << "old";
    fs::permissions(real, static_cast<fs::perms>(0600));
    struct Case {
        fs::path link;
        fs::path to;
    };
    // A relative target counts from the link's folder, the chained one takes two steps to reach
    // the real file, and the dangling one names a file that doesn't exist until the write creates
    // it.
    const Case cases[] = {
        {dir.path / "links" / "absolute.txt", real},
        {dir.path / "links" / "relative.txt", "../real/report.txt"},
        {dir.path / "links" / "chained.txt", "absolute.txt"},
        {dir.path / "links" / "dangling.txt", "../real/new.txt"},
    };
    for (const Case& c : cases) fs::create_symlink(c.to, c.link);
    for (const Case& c : cases) {
        std::string reason;
        ASSERT_TRUE(writeFileAtomically(c.link.string(), c.link.filename().string(), reason)) << reason;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
        EXPECT_EQ(contents(c.link), c.link.filename().string());
    }
    // Three of the links lead to this file and each write stores the link's own name, so the last
    // of the three remains.
    EXPECT_EQ(contents(real), "chained.txt");
    EXPECT_EQ(modeOf(real), 0600u);
    EXPECT_EQ(contents(dir.path / "real" / "new.txt"), "dangling.txt");
    EXPECT_EQ(temporariesIn(dir.path / "links") + temporariesIn(dir.path / "real"), 0);
}

namespace {

// Set up by the test below: a signal that arrives while the temporary is live.
const fs::path* watchedFolder = nullptr;
// Minus one means that the handler never ran, since a count can't be negative.
int temporariesSeen = -1;
int temporariesAfter = -1;

// A handler receives just the signal number, so the folder and both counts travel through the
// variables above. Counting before and after the removal proves that there was a temporary to
// remove.
void onFileTooLarge(int) {
    temporariesSeen = temporariesIn(*watchedFolder);
    removeLiveTemporaries();
    temporariesAfter = temporariesIn(*watchedFolder);
}

}  // namespace

TEST(file_writes, an_interruption_can_remove_the_live_temporaries) {
    ScratchDir dir;
    // Must be set before the limit, because the handler dereferences it.
    watchedFolder = &dir.path;
    std::string reason;
    {
        FileSizeLimit limit(4, onFileTooLarge);  // the signal comes inside the write
        EXPECT_FALSE(writeFileAtomically((dir.path / "report.txt").string(), "a long report", reason));
    }
    EXPECT_EQ(temporariesSeen, 1);
    EXPECT_EQ(temporariesAfter, 0);
}

TEST(file_writes, stale_temporaries_of_ended_processes_are_removed) {
    ScratchDir dir;
    const pid_t child = ::fork();
    // _exit skips destructors and buffered output, so the child neither deletes the scratch folder
    // nor prints anything twice.
    if (child == 0) ::_exit(0);
    // Checked before waiting, because waitpid with -1 would wait for any child. The wait itself
    // matters too: until it is reaped, an ended child still holds its process id.
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process id that no longer runs
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    const std::string names[] = {
        ".a.txt.karvo-" + dead + "-Ab12Cd",   // removed
        ".a.txt.karvo-" + alive + "-Ab12Cd",  // a write that may be in progress
        ".a.txt.karvo-" + dead + "-Ab12",     // not of the pattern
        "a.txt.karvo-" + dead + "-Ab12Cd",   "a.txt",
    };
    for (const std::string& name : names) std::ofstream(dir.path / name) << "x";
    EXPECT_EQ(removeStaleTemporaries(dir.path.string()), 1u);
    EXPECT_FALSE(fs::exists(dir.path / names[0]));
    // The names from index 1 on must survive: a live process, a suffix of four characters instead
    // of six, a missing leading dot, and an ordinary file.
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(fs::exists(dir.path / names[i])) << names[i];
}
