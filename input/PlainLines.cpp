#include "input/PlainLines.h"

#include <algorithm>
#include <cfenv>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "core/NumberText.h"

namespace karvo {

bool readPlainLine(std::string_view line, char separator, double& time, double& value, bool& timed) {
    const std::size_t tab = line.find('\t');
    timed = tab != std::string_view::npos;
    if (!timed) return parseRealQuickly(line, separator, value);
    return parseRealQuickly(line.substr(tab + 1), separator, value) &&
           parseRealQuickly(line.substr(0, tab), separator, time);
}

namespace {

void readPiece(std::string_view text, char separator, PlainPiece& piece) {
    std::size_t start = piece.begin;
    piece.stop = piece.end;
    while (start < piece.end) {
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string_view::npos || lineEnd > piece.end) lineEnd = piece.end;
        const std::string_view line = text.substr(start, lineEnd - start);
        if (!line.empty() && line.front() != '/') {
            double time = std::numeric_limits<double>::quiet_NaN(), value = 0;
            bool timed = false;
            if (!readPlainLine(line, separator, time, value, timed)) {
                piece.stop = start;
                return;
            }
            try {
                piece.times.push_back(timed ? time : std::numeric_limits<double>::quiet_NaN());
                piece.values.push_back(value);
            } catch (const std::bad_alloc&) {
                piece.times.resize(piece.values.size());
                piece.stop = start;  // the series reader meets the shortage itself
                return;
            }
        }
        start = lineEnd + 1;
    }
}

}  // namespace

std::vector<PlainPiece> readPlainPieces(std::string_view text, char separator, int count) {
    std::vector<PlainPiece> pieces;
    std::size_t begin = 0;
    for (int k = 1; k <= count && begin < text.size(); ++k) {
        std::size_t end = text.size();
        if (k < count) {
            const std::size_t cut = text.find('\n', text.size() / count * k);
            if (cut != std::string_view::npos) end = std::max(cut + 1, begin);
        }
        if (end > begin) pieces.push_back({begin, end, end, {}, {}});
        begin = end;
    }
    // Room for one observation in every fourteen bytes, the length of a short line.
    for (PlainPiece& piece : pieces) {
        piece.times.reserve((piece.end - piece.begin) / 14 + 1);
        piece.values.reserve((piece.end - piece.begin) / 14 + 1);
    }
    // The readers round as the caller does, so a number reads alike on every thread.
    std::fenv_t environment;
    std::fegetenv(&environment);
    std::vector<std::jthread> readers;
    std::size_t started = 1;
    try {
        for (; started < pieces.size(); ++started)
            readers.emplace_back([&, k = started] {
                std::fesetenv(&environment);
                readPiece(text, separator, pieces[k]);
            });
    } catch (const std::exception&) {
        // No thread to spare: the caller's thread reads the rest.
    }
    for (std::size_t k = started; k < pieces.size(); ++k) readPiece(text, separator, pieces[k]);
    if (!pieces.empty()) readPiece(text, separator, pieces[0]);
    for (std::jthread& reader : readers) reader.join();
    return pieces;
}

}  // namespace karvo
