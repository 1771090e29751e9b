#pragma once
// Which settings.ini the programs use. Once the per-user file exists it is
// the one: it holds the user's latest choices, whatever happens later to the
// permissions of the program's directory. Until then the file beside the
// program is used when it can be written; otherwise the per-user file is
// written and the file beside the program (if any) gives the first start its
// settings.

#include <string>

namespace karvo {

struct SettingsLocation {
    std::string path;      // the file written at close
    std::string readPath;  // the file read at start
    bool perUser = false;  // path is the per-user file
};

/// `programDir` ends with a separator; `userConfigDir` is the per-user
/// configuration directory of the program (it need not exist yet).
SettingsLocation locateSettings(const std::string& programDir, const std::string& userConfigDir);

/// The per-user configuration directory: $XDG_CONFIG_HOME/KARVO, or
/// ~/.config/KARVO when that is unset or not absolute.
std::string userConfigDirectory();

/// True when a file can be created in `dir` (tried, not guessed from modes).
bool directoryWritable(const std::string& dir);

}  // namespace karvo
