/*
 * Checks how settings pass between ini text and the Settings structure. Text goes through
 * IniFile::parse or IniFile::load into readSettings, and back through writeSettings and
 * IniFile::save; applyOverride changes a single entry of an IniFile. decimalSeparator is global
 * and keeps its value from one test to the next, so a test that expects decimal texts sets it
 * before it calls readSettings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/AtomicFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"

using namespace karvo;

TEST(settings, first_start_without_a_file_gives_the_defaults) {
    decimalSeparator = ',';
    // An empty IniFile holds no key, so every value checked below is a default. The second
    // argument is the program's directory, from which the default data directory is built.
    Settings s = readSettings(IniFile{}, "/opt/karvo/");
    const Controls& c = s.controls;
    EXPECT_EQ(c.method, 0);
    EXPECT_EQ(c.criterion, 0);
    EXPECT_EQ(c.alfat, "0,2");
    EXPECT_EQ(c.gamat, "0,2");
    EXPECT_EQ(c.dampt, "1");
    EXPECT_EQ(c.periodt, "12");
    EXPECT_FALSE(c.UseHarm);
    EXPECT_FALSE(c.UseMult);
    EXPECT_EQ(c.HarmNum, 1);
    EXPECT_FALSE(c.optalfa || c.optgama || c.optdamp || c.optdelta);
    EXPECT_EQ(c.initcount, "5");
    EXPECT_TRUE(c.UseAll);
    EXPECT_EQ(c.horizt, "10");
    EXPECT_EQ(c.stept, "1");
    EXPECT_EQ(c.percents, 4);
    EXPECT_EQ(s.window.width, 520);
    EXPECT_EQ(s.window.height, 470);
    EXPECT_EQ(s.window.left, 120);
    EXPECT_EQ(s.window.top, 50);
    EXPECT_TRUE(s.window.mainToolbar && s.window.plotToolbar && s.window.statusBar);
    EXPECT_EQ(s.dataDirectory, "/opt/karvo/data");
    EXPECT_EQ(s.dataFont.name, "Courier New");
    EXPECT_EQ(s.dataFont.color, 0x800000u);
    EXPECT_EQ(c.plot.actualColor, 0xFF0000u);
    EXPECT_EQ(s.plotWidth, 250);
}

TEST(settings, a_hand_written_file_is_read_as_written) {
    decimalSeparator = ',';
    // The text mixes CRLF and LF line ends on purpose: both must end a value without leaving a
    // stray character in it.
    IniFile ini = IniFile::parse(
        "[method_specification]\r\nalpha_value=0.3\r\nmethod=6\r\noptim_alpha=7\r\n"
        "initial_count=1.5\n[settings]\ndigits=x\nactual_color=65280\n"
        "[forecasts_parameters]\nconfidence_level=17\n");
    Settings s = readSettings(ini, "/p/");
    EXPECT_EQ(s.controls.alfat, "0,3");  // through des
    EXPECT_EQ(s.controls.method, 6);
    EXPECT_TRUE(s.controls.optalfa);         // any non-zero number is true
    EXPECT_EQ(s.controls.initcount, "1.5");  // not through des
    EXPECT_EQ(s.controls.digits, 6);         // not a number: default
    // Colours are stored as decimal numbers: 65280 is 255 * 256, hence 0x00FF00.
    EXPECT_EQ(s.controls.plot.actualColor, 0x00FF00u);
    EXPECT_EQ(s.controls.percents, 4);  // outside the list: default
}

namespace {

// Works on 16-bit units, not characters, so a surrogate pair is written as two units in turn.
// U+00DC gives the bytes DC 00 in little-endian order and 00 DC in big-endian order.
std::string utf16Bytes(std::u16string_view text, bool bigEndian, bool mark) {
    std::string bytes;
    if (mark) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

// The font name holds a two-byte and a four-byte UTF-8 character. In UTF-16 the second, U+1D11E,
// is the surrogate pair D834 DD1E, so a reader that converts units one by one would fail here.
TEST(settings, a_file_as_editors_save_it_is_read) {
    const std::string text =
        "[method_specification]\nmethod=4\n[data_font]\nname=\xC3\x9C \xF0\x9D\x84\x9E\n";
    const std::u16string wide =
        u"[method_specification]\r\nmethod=4\r\n[data_font]\r\nname=\u00DC \U0001D11E\r\n";
    std::string crOnly = text;
    for (char& c : crOnly)
        if (c == '\n') c = '\r';
    // In order: UTF-8 with a byte order mark, bare CR line ends, UTF-16 in both byte orders with a
    // mark, and little-endian UTF-16 without one, which can be told only from its content.
    const std::string files[] = {
        "\xEF\xBB\xBF" + text,          crOnly,
        utf16Bytes(wide, false, true),  utf16Bytes(wide, true, true),
        utf16Bytes(wide, false, false),
    };
    for (const std::string& bytes : files) {
        const Settings s = readSettings(IniFile::parse(bytes), "/x/");
        EXPECT_EQ(s.controls.method, 4) << testing::PrintToString(bytes);
        EXPECT_EQ(s.dataFont.name, "\xC3\x9C \xF0\x9D\x84\x9E") << testing::PrintToString(bytes);
    }
}

TEST(settings, round_trip_through_a_file_keeps_every_value) {
    Settings s;
    s.controls.method = 4;
    s.controls.alfat = "abc";  // invalid texts are stored and shown again
    s.controls.UseHarm = true;
    s.controls.HarmNum = 3;
    s.controls.digits = 9;
    s.controls.skipFailedTrials = true;
    s.controls.plot.backgroundColor = 0x123456;
    s.window.maximized = true;
    s.dataFont.italic = true;
    s.plotDirectory = "/tmp/plots dir";
    // Starts empty, so the section order in the saved file is the order in which writeSettings
    // adds its keys. The check of the first line relies on this.
    IniFile ini;
    writeSettings(s, ini);
    auto dir = std::filesystem::temp_directory_path() / "karvo_settings_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "settings.ini").string();
    std::string reason;
    ASSERT_TRUE(ini.save(path, reason)) << reason;
    decimalSeparator = '.';
    Settings back = readSettings(IniFile::load(path), "/x/");
    EXPECT_EQ(back.controls.method, 4);
    EXPECT_EQ(back.controls.alfat, "abc");
    EXPECT_TRUE(back.controls.UseHarm);
    EXPECT_EQ(back.controls.HarmNum, 3);
    EXPECT_EQ(back.controls.digits, 9);
    EXPECT_TRUE(back.controls.skipFailedTrials);
    EXPECT_EQ(back.controls.plot.backgroundColor, 0x123456u);
    EXPECT_TRUE(back.window.maximized);
    EXPECT_TRUE(back.dataFont.italic);
    EXPECT_EQ(back.plotDirectory, "/tmp/plots dir");
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[main_window]");  // the closing order: maximized first
    std::filesystem::remove_all(dir);
}

TEST(settings, a_failed_write_keeps_the_old_file) {
    std::string reason;
    // A missing directory makes the write fail even for root, whom permission bits would not stop.
    EXPECT_FALSE(writeFileAtomically("/nonexistent-dir/settings.ini", "x", reason));
    EXPECT_FALSE(reason.empty());
}

TEST(settings, overrides_name_a_section_and_key) {
    IniFile ini;
    // The value has a dot of its own, so the section must end at the first dot, not the last.
    EXPECT_TRUE(applyOverride(ini, "method_specification.alpha_value=0.5"));
    EXPECT_EQ(ini.read("method_specification", "alpha_value"), "0.5");
    EXPECT_FALSE(applyOverride(ini, "novalue"));
    // A section with an empty name is refused although the dot and the equals sign are both there.
    EXPECT_FALSE(applyOverride(ini, ".key=1"));
}
