// A write that fails leaves the user's file as it was and no temporary behind.
// The failures are made with names that are directories, so that they happen
// for every user, root included.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/IniFile.h"

using namespace karvo;
namespace fs = std::filesystem;

namespace {

struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("karvo_file_writes_" + std::to_string(::getpid()));
    ScratchDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(file_writes, a_temporary_that_cannot_be_made_keeps_the_old_file) {
    ScratchDir dir;
    const fs::path file = dir.path / "settings.ini";
    std::ofstream(file) << "[settings]\ndigits=9\n";
    fs::create_directory(file.string() + ".tmp~");   // where the temporary would go
    std::string reason;
    EXPECT_FALSE(writeFileAtomically(file.string(), "[settings]\ndigits=3\n", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(contents(file), "[settings]\ndigits=9\n");
}

TEST(file_writes, a_rename_that_fails_keeps_the_target_and_removes_the_temporary) {
    ScratchDir dir;
    const fs::path target = dir.path / "report.txt";
    fs::create_directories(target / "inside");   // a non-empty directory cannot be replaced
    std::string reason;
    EXPECT_FALSE(writeFileAtomically(target.string(), "report", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_FALSE(fs::exists(target.string() + ".tmp~"));
}

TEST(file_writes, a_successful_save_replaces_the_file_whole) {
    ScratchDir dir;
    const fs::path file = dir.path / "settings.ini";
    std::ofstream(file) << std::string(100000, 'x');
    IniFile ini;
    ini.write("settings", "digits", "4");
    std::string reason;
    ASSERT_TRUE(ini.save(file.string(), reason)) << reason;
    EXPECT_EQ(contents(file), "[settings]\ndigits=4\n");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
}
