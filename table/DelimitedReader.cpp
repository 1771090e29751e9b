/*
 * Splits a stream of delimited text into records, one per call of next(), holding only a sliding
 * part of the input in buffer_. The first call skips a byte order mark and settles the delimiter.
 * Each record is then tried as a plain line, and a character loop takes over when there are quotes
 * or no line end in reach. All steps share pos_, the first unread byte, and fill() moves the
 * unread bytes to the front, so positions and pointers taken before it are stale afterwards.
 */
#include "table/DelimitedReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace karvo::table {

namespace {

constexpr std::size_t chunkSize = 1 << 16;

}  // namespace

char detectDelimiter(std::string_view headerLine) {
    std::array<std::pair<char, int>, 3> counts = {{{',', 0}, {';', 0}, {'\t', 0}}};
    bool quoted = false;
    for (char c : headerLine) {
        // A doubled quote flips the state twice and so changes nothing overall. In a;b;"c,d,e" the
        // commas are skipped and the semicolon wins with 2 to 0.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        for (auto& [d, n] : counts)
            if (c == d) ++n;
    }
    auto best = counts[0];
    for (auto entry : counts)
        if (entry.second > best.second) best = entry;
    return best.first;
}

DelimitedReader::DelimitedReader(std::istream& in, char delimiter) : in_(in), delimiter_(delimiter) {}

/// More bytes into the buffer (the consumed ones dropped); false at the end.
bool DelimitedReader::fill() {
    if (eof_) return false;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + chunkSize);
    in_.read(buffer_.data() + old, chunkSize);
    buffer_.resize(old + static_cast<std::size_t>(in_.gcount()));
    // A short read still counts as success; the end is recorded only when a read brings nothing.
    if (buffer_.size() == old) eof_ = true;
    return !eof_;
}

/// Skips the byte order mark and finds the delimiter in the first line.
bool DelimitedReader::detect() {
    started_ = true;
    // The mark is three bytes long and may arrive in pieces, so reading goes on until three are
    // there or the input ends.
    while (buffer_.size() - pos_ < 3 && fill()) {}
    if (buffer_.compare(pos_, 3, "\xEF\xBB\xBF") == 0) pos_ += 3;
    // A delimiter given to the constructor is kept; 0 asks for detection.
    if (delimiter_ != 0) return true;
    // The first line, which may need more than one chunk.
    std::size_t end;
    while ((end = buffer_.find('\n', pos_)) == std::string::npos && fill()) {}
    delimiter_ = detectDelimiter(std::string_view(buffer_).substr(
        pos_, end == std::string::npos ? std::string::npos : end - pos_));
    return true;
}

/// The common record, a whole line in the buffer without quotes, split at
/// once; false (nothing taken) for any other.
bool DelimitedReader::splitPlainLine(std::vector<std::string>& fields) {
    const char* begin = buffer_.data() + pos_;
    const void* newline = std::memchr(begin, '\n', buffer_.size() - pos_);
    // One refill is enough for usual lines; a longer one, or a last line without a newline, is
    // left to the loop in next(). The refill may move the buffer, so begin is taken again.
    if (!newline && fill()) {
        begin = buffer_.data() + pos_;
        newline = std::memchr(begin, '\n', buffer_.size() - pos_);
    }
    if (!newline) return false;
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
    if (std::memchr(begin, '"', length)) return false;
    // Counted before the carriage return is cut off, so that pos_ still moves past the whole line
    // end.
    const std::size_t consumed = length + 1;
    if (length > 0 && begin[length - 1] == '\r') --length;
    std::string_view line(begin, length);
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t end = std::min(line.find(delimiter_, start), line.size());
        // Strings from the previous record are reused to save allocations. The line a,b, gives
        // three fields, the last one empty, and a blank line gives one empty field.
        if (count < fields.size())
            fields[count].assign(line.data() + start, end - start);
        else
            fields.emplace_back(line.data() + start, end - start);
        if (end == line.size()) break;
        start = end + 1;
    }
    fields.resize(count + 1);
    pos_ += consumed;
    ++nextLine_;
    return true;
}

bool DelimitedReader::next(std::vector<std::string>& fields) {
    if (!started_) detect();
    problem_.clear();
    // False with problem_ empty means the input has ended; a malformed record also returns false
    // but sets problem_.
    if (pos_ >= buffer_.size() && !fill()) return false;
    recordLine_ = nextLine_;
    if (splitPlainLine(fields)) return true;
    fields.clear();
    fields.emplace_back();
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field began with a quote
    for (;;) {
        if (pos_ >= buffer_.size() && !fill()) {
            if (quoted) {
                problem_ =
                    "a quoted field beginning on line " + std::to_string(recordLine_) + " is not closed";
                return false;
            }
            break;
        }
        const char c = buffer_[pos_++];
        std::string& field = fields.back();
        if (quoted) {
            if (c == '"') {
                // The quote may be the last byte in the buffer, and the next one decides its
                // meaning: "a""b" reads as a"b, while a single quote closes the field.
                if (pos_ >= buffer_.size()) fill();
                if (pos_ < buffer_.size() && buffer_[pos_] == '"') {
                    field += '"';
                    ++pos_;
                } else {
                    quoted = false;
                }
            } else {
                // Line ends inside quotes belong to the field but still count, so later line
                // numbers stay right.
                if (c == '\n') ++nextLine_;
                field += c;
            }
            continue;
        }
        if (c == '\n') {
            ++nextLine_;
            break;
        }
        if (c == delimiter_) {
            fields.emplace_back();
            wasQuoted = false;
            continue;
        }
        // A quote opens a quoted field only at its very start; in a"b it is kept as an ordinary
        // character.
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
            continue;
        }
        // The carriage return of a line end is dropped and the newline ends the record on the next
        // pass. This comes before the wasQuoted test, which would otherwise reject it after a
        // closing quote.
        if (c == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') continue;
        if (wasQuoted) {
            problem_ = "line " + std::to_string(nextLine_) + ": text after the closing quote of a field";
            return false;
        }
        field += c;
    }
    return true;
}

}  // namespace karvo::table
