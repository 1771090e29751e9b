// The report as an RTF 1 document: one font (the report's), a colour table of
// the colours in use, and per paragraph its tab stops, bold and size. Text is
// UTF-8; everything outside ASCII is written as \uN? escapes.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/NumberText.h"
#include "report/ReportDocument.h"

namespace karvo {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

/// Next code point of UTF-8 text; a malformed sequence yields U+FFFD and
/// skips one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return ++at, lead;
    int length = lead >= 0xF0 && lead <= 0xF4  ? 4
                 : lead >= 0xE0                ? 3
                 : lead >= 0xC2 && lead < 0xE0 ? 2
                                               : 0;
    if (length == 0 || at + length > text.size()) return ++at, replacementCharacter;
    char32_t cp = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(at + k);
        if ((next & 0xC0) != 0x80) return ++at, replacementCharacter;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return ++at, replacementCharacter;
    at += length;
    return cp;
}

/// \uN takes a signed 16-bit number; '?' is what readers without Unicode show.
void appendUnicode(std::string& out, unsigned unit) {
    out += "\\u";
    out += formatInteger(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)));
    out += '?';
}

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}') {
            out += static_cast<char>(c);  // the common case: plain ASCII
            ++at;
            continue;
        }
        char32_t cp = nextCodePoint(text, at);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp == '\n' || cp == '\r') {
            if (cp == '\r' && at < text.size() && text[at] == '\n') ++at;
            out += "\\line ";
        } else if (cp < 0x20 || cp == 0x7F) {
            // other control characters have no place in the text
        } else if (cp <= 0xFFFF) {
            appendUnicode(out, cp);
        } else {
            char32_t v = cp - 0x10000;
            appendUnicode(out, 0xD800 + (v >> 10));
            appendUnicode(out, 0xDC00 + (v & 0x3FF));
        }
    }
}

/// The font table ends a name at ';'.
std::string fontNameText(std::string_view name) {
    std::string cleaned;
    for (char c : name)
        if (c != ';') cleaned += c;
    std::string out;
    appendEscaped(out, cleaned);
    return out;
}

class ColorTable {
public:
    /// 1-based index of the colour (index 0 is the reader's automatic colour).
    int indexOf(std::uint32_t color) {
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == color) return static_cast<int>(i) + 1;
        colors_.push_back(color);
        return static_cast<int>(colors_.size());
    }

    std::string text() const {
        std::string out = "{\\colortbl ;";
        for (std::uint32_t c : colors_) {
            // 00BBGGRR
            out += "\\red" + formatInteger(c & 0xFF) + "\\green" + formatInteger((c >> 8) & 0xFF) +
                   "\\blue" + formatInteger((c >> 16) & 0xFF) + ';';
        }
        return out + "}";
    }

private:
    std::vector<std::uint32_t> colors_;
};

long long halfPoints(int pointSize) { return 2LL * (pointSize < 1 ? 1 : pointSize); }

long long twips(double points) { return std::llround(points * 20); }

/// Character formatting from scratch, so the paragraph mark that follows
/// carries the size of the line (an empty spacer line keeps its height).
std::string runStart(long long size, int color, bool bold, bool italic) {
    std::string out = "\\plain\\f0\\fs" + formatInteger(size) + "\\cf" + formatInteger(color);
    if (bold) out += "\\b";
    if (italic) out += "\\i";
    return out + ' ';
}

/// Long tables repeat the same stops and formats line after line: each
/// control text is built once and reused while it stays the same.
class ParagraphCodes {
public:
    const std::string& paragraphStart(const std::vector<double>& stops) {
        if (!haveStops_ || stops != stops_) {
            stops_ = stops;
            haveStops_ = true;
            start_ = "\\pard";
            for (double stop : stops) start_ += "\\tx" + formatInteger(twips(stop));
        }
        return start_;
    }

    const std::string& runStart(long long size, int color, bool bold, bool italic) {
        Format format{size, color, bold, italic};
        if (!haveFormat_ || !(format == format_)) {
            format_ = format;
            haveFormat_ = true;
            run_ = karvo::runStart(size, color, bold, italic);
        }
        return run_;
    }

private:
    struct Format {
        long long size;
        int color;
        bool bold, italic;
        bool operator==(const Format&) const = default;
    };
    std::vector<double> stops_;
    bool haveStops_ = false;
    std::string start_;
    Format format_{};
    bool haveFormat_ = false;
    std::string run_;
};

}  // namespace

std::string toRtf(const ReportDocument& document) {
    ColorTable colors;
    const int defaultColor = colors.indexOf(document.fontColor);
    ParagraphCodes codes;
    std::string body;
    std::size_t textSize = 0;
    for (const ReportParagraph& paragraph : document.paragraphs)
        for (const TextRun& run : paragraph.runs) textSize += run.text.size();
    body.reserve(textSize + 64 * document.paragraphs.size());

    for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
        const ReportParagraph& paragraph = document.paragraphs[p];
        body += codes.paragraphStart(paragraph.tabStops);
        if (paragraph.runs.empty())
            body += codes.runStart(halfPoints(document.fontSize), defaultColor, false, false);
        for (const TextRun& run : paragraph.runs) {
            body += codes.runStart(halfPoints(run.pointSize), colors.indexOf(run.color), run.bold,
                                   run.italic);
            appendEscaped(body, run.text);
        }
        // The last paragraph needs no mark: readers would add an empty line.
        if (p + 1 < document.paragraphs.size()) body += "\\par";
        body += '\n';
    }

    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    rtf += "{\\fonttbl{\\f0\\fnil\\fcharset0 " + fontNameText(document.fontName) + ";}}\n";
    rtf += colors.text() + "\n";
    rtf += "{\\*\\generator KARVO;}\n";
    rtf += "\\viewkind4\\f0\\fs" + formatInteger(halfPoints(document.fontSize)) + "\\cf" +
           formatInteger(defaultColor) + "\n";
    rtf.reserve(rtf.size() + body.size() + 4);
    rtf += body;
    rtf += "}\n";
    return rtf;
}

}  // namespace karvo
