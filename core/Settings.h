#pragma once
// Everything settings.ini holds, and the one key table that reads and writes
// it for both the desktop program and the batch tool.

#include <array>
#include <cstdint>
#include <string>

#include "core/Controls.h"
#include "core/IniFile.h"

namespace karvo {

struct FontSetting {
    std::string name;
    int size = 10;
    std::uint32_t color = 0;  // 00BBGGRR
    bool bold = false;
    bool italic = false;
};

struct WindowSettings {
    int left = 120, top = 50, width = 520, height = 470;
    bool maximized = false;
    bool mainToolbar = true, plotToolbar = true, statusBar = true;
};

struct Settings {
    Controls controls;  // data page and settings dialog (results font included)
    WindowSettings window;
    FontSetting dataFont{"Courier New", 10, 0x800000, false, false};
    std::string dataDirectory, resultsDirectory, plotDirectory;
    int plotWidth = 250, plotHeight = 200;
    /// File > Recent Files: data files, newest first; empty slots are unused.
    std::array<std::string, 8> recentFiles;
};

/// Reads every key in the order start reads them; missing or non-numeric
/// values take their defaults, out-of-range ones are brought into range.
/// Texts marked for it pass through des() with the current decimalSeparator.
/// `programDir` ends with a separator (base of the default directories).
Settings readSettings(const IniFile& ini, const std::string& programDir);

/// Writes every key in the order FormClose writes them.
void writeSettings(const Settings& settings, IniFile& ini);

/// Applies "SECTION.KEY=VALUE" (the batch tool's --set) to the file; false when malformed.
bool applyOverride(IniFile& ini, std::string_view assignment);

/// What is wrong with "SECTION.KEY=VALUE" as a change of one key of the file:
/// empty when it names a key of the table (in any letter case) and holds a
/// value the key reads as given; otherwise the mistake, naming the valid
/// sections or keys where the name is wrong.
std::string overrideProblem(std::string_view assignment);

/// True when the key table holds SECTION.KEY.
bool isSettingKey(std::string_view section, std::string_view key);

}  // namespace karvo
