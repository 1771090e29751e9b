/*
 * Decides where settings.ini lives: an existing per-user file wins, then a program directory that
 * can be written to, and otherwise the per-user path, paired with the file beside the program if
 * there is one.
 */
#include "core/SettingsLocation.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace karvo {

namespace {

bool isRegularFile(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed);
}

std::string joined(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

}  // namespace

bool directoryWritable(const std::string& dir) {
    // Creating a real file also catches what permission bits do not show, such as a read-only file
    // system.
    std::string probe = joined(dir, "settings.ini.probe-XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string userConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return joined(xdg, "KARVO");
    const char* home = std::getenv("HOME");
    return joined(joined(home ? home : "", ".config"), "KARVO");
}

SettingsLocation locateSettings(const std::string& programDir, const std::string& userConfigDir) {
    const std::string beside = programDir + "settings.ini";
    const std::string perUser = joined(userConfigDir, "settings.ini");
    if (isRegularFile(perUser)) return {perUser, perUser, true};
    // The link itself is examined, so a dangling link counts as existing; access then follows it
    // and fails, which leads to the per-user path.
    const bool besideExists = std::filesystem::exists(std::filesystem::symlink_status(beside));
    if (directoryWritable(programDir) && (!besideExists || ::access(beside.c_str(), W_OK) == 0))
        return {beside, beside, false};
    return {perUser, besideExists ? beside : perUser, true};
}

}  // namespace karvo
