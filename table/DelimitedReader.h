#pragma once
// Records of a delimited text (comma, semicolon or tab) with RFC 4180
// quoting: a field in double quotes may hold delimiters, line breaks and
// doubled quotes. A UTF-8 byte order mark is skipped; CRLF ends a record
// like LF.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::table {

/// The delimiter of a header line: the one of ',', ';' and tab that occurs
/// most often outside quotes (comma when none does).
char detectDelimiter(std::string_view headerLine);

class DelimitedReader {
public:
    /// `delimiter` 0: detected from the first line.
    DelimitedReader(std::istream& in, char delimiter);

    /// The next record into `fields` (its strings reused); false at the end of the input or on a
    /// malformed record (then problem() is not empty). line() is the line
    /// the record began on, from 1.
    bool next(std::vector<std::string>& fields);

    std::int64_t line() const { return recordLine_; }
    const std::string& problem() const { return problem_; }
    char delimiter() const { return delimiter_; }

private:
    bool fill();
    bool splitPlainLine(std::vector<std::string>& fields);
    bool detect();

    std::istream& in_;
    char delimiter_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    bool started_ = false;
    std::int64_t nextLine_ = 1;
    std::int64_t recordLine_ = 0;
    std::string problem_;
};

}  // namespace karvo::table
