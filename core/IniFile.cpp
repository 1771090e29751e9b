/*
 * Reads, edits and writes INI text held in memory as an ordered list of sections, each with an
 * ordered list of keys and values. Parsing first brings the bytes to UTF-8, then goes through them
 * line by line, using temporary hash tables to drop repeated keys. Reads and writes afterwards
 * search the lists in order, ignoring ASCII case. Comments and lines that are not understood are
 * not stored, so a file loaded and saved again loses them.
 */
#include "core/IniFile.h"

#include "core/AtomicFile.h"

#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace karvo {

namespace {

// Blanks are all bytes up to the space, control characters included. The cast matters: with a
// signed char the bytes of non-ASCII UTF-8 letters would be negative and be cut off too.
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
        // Only ASCII letters are folded; the bytes of other letters must match exactly.
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

// Must fold exactly as sameName does, or parse would keep keys apart that a lookup takes for the
// same one.
std::string lowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return lower;
}

// The first byte tells the length and each later one carries six bits: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// UTF-16 text as UTF-8; a unit that is half a pair alone becomes U+FFFD.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]),
                   b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    // The bound leaves out an odd last byte, since a unit needs two.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xE000) {
            // A high half must be followed by a low half: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            const bool paired =
                c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000;
            c = paired ? 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00) : 0xFFFD;
            if (paired) i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

/// A settings file as UTF-8 text. Editors save it as UTF-16 (known by its
/// byte-order mark, or by a first character that is ASCII) or with a UTF-8
/// mark; both are read, not passed over as keys that do not match.
std::string_view settingsText(std::string_view bytes, std::string& converted) {
    // The result points either into bytes or into converted, so both must outlive it.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
    if (bytes.size() >= 2) {
        const bool littleMark = byte(0) == 0xFF && byte(1) == 0xFE,
                   bigMark = byte(0) == 0xFE && byte(1) == 0xFF;
        if (littleMark || bigMark) {
            converted = fromUtf16(bytes.substr(2), bigMark);
            return converted;
        }
        // Without a mark, exactly one zero among the first two bytes gives the order away: "[" is
        // 5B 00 in little-endian and 00 5B in big-endian.
        if ((byte(0) == 0) != (byte(1) == 0) && (byte(0) | byte(1)) < 0x80) {
            converted = fromUtf16(bytes, byte(0) == 0);
            return converted;
        }
    }
    return bytes;
}

}  // namespace

IniFile IniFile::parse(std::string_view bytes) {
    std::string converted;
    std::string_view text = settingsText(bytes, converted);
    IniFile ini;
    // Names seen so far, in lower case, so that a long file reads in linear time.
    std::unordered_map<std::string, std::size_t> sectionAt;
    // Runs parallel to ini.sections_: the same index means the same section.
    std::vector<std::unordered_set<std::string>> keysOf;
    std::size_t current = 0;
    bool inSection = false;
    while (!text.empty()) {
        // CR LF leaves an empty line between its two characters, which is skipped below.
        auto end = text.find_first_of("\r\n");  // CR, LF and CR LF all end lines
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Without a closing bracket the rest of the line is the name.
            auto close = line.find(']');
            std::string_view name =
                trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            // A section that appears again continues the first one, whose spelling and place stay.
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
        // The first equals sign splits the line, so a value may contain more of them.
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (keysOf[current].insert(lowerCase(key)).second)  // the first one counts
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

// The pointer holds only until sections_ grows.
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

// A key present with no text gives an empty string, not nullopt.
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
        // Taken after the push_back, which may move the sections.
        s = &sections_.back();
    }
    for (auto& entry : s->entries)
        if (sameName(entry.first, key)) {
            // The key keeps its old spelling and position.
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
