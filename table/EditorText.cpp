/*
 * Builds the text of one series in one string: a comment line with its source, its axis when it
 * has one and its count of missing values, then a line per point.
 */
#include "table/EditorText.h"

#include "core/NumberText.h"

namespace karvo::table {

namespace {

std::string number(double x, char separator) {
    std::string text = formatRoundTrip(x);
    // The separator is swapped in after formatting, so with a comma 1.5 becomes 1,5 and its digits
    // stay as they are.
    if (separator != '.')
        for (char& c : text)
            if (c == '.') c = separator;
    return text;
}

}  // namespace

std::string editorText(const TableSeries& series, const std::string& fileName, char separator) {
    std::string text = "/ Imported from " + fileName;
    if (!series.id.empty()) text += ", series \"" + series.id + "\"";
    if (series.axis)
        text += ": times in " + std::string(timeUnitName(series.axis->unit)) + " from " +
                formatDateTime(series.axis->origin, series.axis->form);
    if (series.missing) text += "; " + formatInteger(series.missing) + " missing values left out";
    text += '\n';
    // 24 bytes a line is an estimate; longer lines only cost a reallocation.
    text.reserve(text.size() + series.times.size() * 24);
    for (std::size_t k = 0; k < series.times.size(); ++k) {
        text += number(series.times[k], separator);
        text += '\t';
        text += number(series.values[k], separator);
        text += '\n';
    }
    return text;
}

}  // namespace karvo::table
