#include "core/IniFile.h"

#include "core/AtomicFile.h"

#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace karvo {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// Section and key names compare without regard to letter case, as INI files do.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

std::string lowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return lower;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // Names seen so far, in lower case, so that a long file reads in linear time.
    std::unordered_map<std::string, std::size_t> sectionAt;
    std::vector<std::unordered_set<std::string>> keysOf;
    std::size_t current = 0;
    bool inSection = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            auto [at, added] = sectionAt.emplace(lowerCase(name), ini.sections_.size());
            if (added) {
                ini.sections_.push_back({std::string(name), {}});
                keysOf.emplace_back();
            }
            current = at->second;
            inSection = true;
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos || !inSection) continue;
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (keysOf[current].insert(lowerCase(key)).second)   // the first one counts
            ini.sections_[current].entries.emplace_back(std::string(key), std::string(value));
    }
    return ini;
}

IniFile IniFile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

IniFile::Section* IniFile::find(std::string_view name) {
    for (auto& section : sections_)
        if (sameName(section.name, name)) return &section;
    return nullptr;
}

const IniFile::Section* IniFile::find(std::string_view name) const {
    for (auto& section : sections_)
        if (sameName(section.name, name)) return &section;
    return nullptr;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    for (auto& entry : s->entries)
        if (sameName(entry.first, key)) return entry.second;
    return std::nullopt;
}

void IniFile::write(std::string_view section, std::string_view key, std::string value) {
    Section* s = find(section);
    if (!s) {
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& entry : s->entries)
        if (sameName(entry.first, key)) {
            entry.second = std::move(value);
            return;
        }
    s->entries.emplace_back(std::string(key), std::move(value));
}

std::string IniFile::serialize() const {
    std::string text;
    for (auto& section : sections_) {
        if (!text.empty()) text += '\n';
        text += '[' + section.name + "]\n";
        for (auto& [key, value] : section.entries) text += key + '=' + value + '\n';
    }
    return text;
}

bool IniFile::save(const std::string& path, std::string& reason) const {
    return writeFileAtomically(path, serialize(), reason);
}

}  // namespace karvo
