#pragma once
// The settings file: "[section]" lines and "key=value" lines, values stored
// exactly as given (no quoting or escaping). Sections and keys keep the order
// in which they were first seen or written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvo {

class IniFile {
public:
    /// The bytes of a settings file: UTF-8 (a leading byte-order mark
    /// skipped) or UTF-16 in either byte order; CR, LF and CR LF end lines.
    static IniFile parse(std::string_view bytes);
    /// Missing file: an empty IniFile (every key then takes its default).
    static IniFile load(const std::string& path);

    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    void write(std::string_view section, std::string_view key, std::string value);
    std::string serialize() const;

    /// Writes the file whole (see AtomicFile.h), so a failed write leaves the
    /// old file intact. False with a reason on failure.
    bool save(const std::string& path, std::string& reason) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
    Section* find(std::string_view name);
    const Section* find(std::string_view name) const;
};

}  // namespace karvo
