#pragma once
// The plain observation lines of a series text, read in pieces side by
// side: what any line may change (a stop, a gap, a fault) is left to the
// series reader, which takes over at the first line that is not plain.

#include <cstddef>
#include <string_view>
#include <vector>

namespace karvo {

/// TIME<tab>VALUE or VALUE with both numbers of the quick kind: such a line
/// has nothing to trim or remove and reads as the general way reads it.
/// False for every other line.
bool readPlainLine(std::string_view line, char separator, double& time, double& value, bool& timed);

/// The line at `start` (of the text up to `end`) read field by field when it
/// is TIME<tab>VALUE or VALUE with both numbers of the quick kind, each
/// number's end found by reading it: the position after the line's newline
/// (after `end` for a last line without one), with `time` set only for a
/// line with a time. 0 for every other line, which must be looked at whole.
std::size_t readQuickLine(std::string_view text, std::size_t start, std::size_t end, char separator,
                          double& time, double& value);

/// The lines [begin, end) of a text and what they gave up to `stop`, the
/// first line that is neither plain nor skipped (empty or a '/' comment);
/// stop == end when there is none. A line without a time has NaN for it:
/// its time follows from the observation before.
struct PlainPiece {
    std::size_t begin = 0, end = 0, stop = 0;
    std::vector<double> times, values;
};

/// The text cut at line ends into at most `count` pieces, each with room
/// for the observations of its lines.
std::vector<PlainPiece> cutPlainPieces(std::string_view text, int count);

/// Reads the pieces side by side on the helper threads.
void readPlainPieces(std::string_view text, char separator, std::vector<PlainPiece>& pieces);

}  // namespace karvo
