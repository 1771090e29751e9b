/*
 * Cuts a long text at line ends and reads the plain observation lines of each piece independently.
 * Each piece collects its own times and values and records where it stopped. Lines are first tried
 * field by field with readQuickLine, then whole with readPlainLine. Times missing from a line stay
 * NaN, because the observation before may lie in another piece; the series reader settles them
 * when it joins the pieces in order.
 */
#include "input/PlainLines.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/NumberText.h"
#include "core/WorkerPool.h"

namespace karvo {

bool readPlainLine(std::string_view line, char separator, double& time, double& value, bool& timed) {
    const std::size_t tab = line.find('\t');
    // Set before any number is parsed, so it tells whether there is a tab even when the result is
    // false.
    timed = tab != std::string_view::npos;
    if (!timed) return parseRealQuickly(line, separator, value);
    return parseRealQuickly(line.substr(tab + 1), separator, value) &&
           parseRealQuickly(line.substr(0, tab), separator, time);
}

std::size_t readQuickLine(std::string_view text, std::size_t start, std::size_t end, char separator,
                          double& time, double& value) {
    const std::size_t first = parseRealQuicklyAtFront(text.substr(start, end - start), separator, value);
    if (first == 0) return 0;
    std::size_t at = start + first;
    // Adding one keeps success distinct from 0. For "5" ending the text at 1 the result is 2, past
    // the end, which stops the caller's loop.
    if (at == end || text[at] == '\n') return at + 1;
    if (text[at] != '\t') return 0;
    // The first number is known to be a time only once the tab is seen, so it is read into value
    // and moved here.
    time = value;
    const std::size_t second =
        parseRealQuicklyAtFront(text.substr(at + 1, end - at - 1), separator, value);
    if (second == 0) return 0;
    at += 1 + second;
    return at == end || text[at] == '\n' ? at + 1 : 0;
}

namespace {

void readPiece(std::string_view text, char separator, PlainPiece& piece) {
    std::size_t start = piece.begin;
    piece.stop = piece.end;
    while (start < piece.end) {
        double time = std::numeric_limits<double>::quiet_NaN(), value = 0;
        std::size_t next = readQuickLine(text, start, piece.end, separator, time, value);
        bool observation = next != 0;
        if (!observation) {
            std::size_t lineEnd = text.find('\n', start);
            // A newline beyond the piece belongs to another piece, so the line is clipped to this
            // one.
            if (lineEnd == std::string_view::npos || lineEnd > piece.end) lineEnd = piece.end;
            const std::string_view line = text.substr(start, lineEnd - start);
            next = lineEnd + 1;
            if (!line.empty() && line.front() != '/') {
                bool timed = false;
                if (!readPlainLine(line, separator, time, value, timed)) {
                    // Points at the start of the refused line, so the series reader sees that line
                    // whole and the observations before it are kept.
                    piece.stop = start;
                    return;
                }
                if (!timed) time = std::numeric_limits<double>::quiet_NaN();
                observation = true;
            }
        }
        if (observation) try {
                piece.times.push_back(time);
                piece.values.push_back(value);
            } catch (const std::bad_alloc&) {
                // The time goes in first, so a failed push of the value leaves one time too many;
                // cutting it keeps both arrays in step.
                piece.times.resize(piece.values.size());
                piece.stop = start;  // the series reader meets the shortage itself
                return;
            }
        start = next;
    }
}

}  // namespace

std::vector<PlainPiece> cutPlainPieces(std::string_view text, int count) {
    std::vector<PlainPiece> pieces;
    std::size_t begin = 0;
    for (int k = 1; k <= count && begin < text.size(); ++k) {
        std::size_t end = text.size();
        if (k < count) {
            // With 100 bytes and 4 pieces the search for the first cut starts at byte 25; a
            // newline at 30 ends the piece at 31. One long line may span several cuts, giving
            // empty pieces that are skipped, so fewer than count can result.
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
    return pieces;
}

// Each reader writes only to its own piece and shares just the text, so the pieces need no locking
// among themselves.
void readPlainPieces(std::string_view text, char separator, std::vector<PlainPiece>& pieces) {
    // Helpers read under the caller's rounding, so a number reads alike on every thread.
    SharedWork readers(static_cast<int>(pieces.size()),
                       [&](int k) { readPiece(text, separator, pieces[static_cast<std::size_t>(k)]); });
    readers.finish();
}

}  // namespace karvo
