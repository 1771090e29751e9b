// Which settings.ini the programs read and write: the per-user file once it
// exists, else the file beside the program while its directory can be
// written, else the per-user file (first read from the shipped one).

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/SettingsLocation.h"

namespace fs = std::filesystem;

namespace karvo {
namespace {

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "karvo_location_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "program");
        programDir = (root / "program").string() + "/";
        configDir = (root / "config" / "KARVO").string();
    }
    void TearDown() override { fs::remove_all(root); }

    static void touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[settings]\n";
    }

    fs::path root;
    std::string programDir, configDir;
};
using settings_location = SettingsLocationTest;

TEST_F(settings_location, WritableProgramDirectoryWithoutAUserFileKeepsTheFileBesideIt) {
    for (bool shipped : {false, true}) {
        if (shipped) touch(programDir + "settings.ini");
        const SettingsLocation location = locateSettings(programDir, configDir);
        EXPECT_FALSE(location.perUser) << shipped;
        EXPECT_EQ(location.path, programDir + "settings.ini");
        EXPECT_EQ(location.readPath, location.path);
    }
}

TEST_F(settings_location, AnExistingUserFileWinsOverAWritableFileBesideTheProgram) {
    // The program's directory was read-only once, so the user's choices went
    // to the per-user file; now it is writable again, and its older file
    // must not take over.
    touch(programDir + "settings.ini");
    touch(configDir + "/settings.ini");
    const SettingsLocation location = locateSettings(programDir, configDir);
    EXPECT_TRUE(location.perUser);
    EXPECT_EQ(location.path, configDir + "/settings.ini");
    EXPECT_EQ(location.readPath, location.path);
}

TEST_F(settings_location, ReadOnlyProgramDirectoryWritesTheUserFile) {
    // /proc takes no new files, whoever runs the test.
    const SettingsLocation location = locateSettings("/proc/", configDir);
    EXPECT_TRUE(location.perUser);
    EXPECT_EQ(location.path, configDir + "/settings.ini");
    EXPECT_EQ(location.readPath, location.path);
    EXPECT_FALSE(directoryWritable("/proc/"));
    EXPECT_TRUE(directoryWritable(programDir));
}

TEST(user_config_directory, FollowsXdgConfigHomeWhenAbsolute) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(userConfigDirectory(), "/somewhere/config/KARVO");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(userConfigDirectory(), std::string(std::getenv("HOME")) + "/.config/KARVO");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace karvo
