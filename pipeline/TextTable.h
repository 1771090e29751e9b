/*
 * Lays out rows in two passes, the first finding each column's widest cell in bytes, the second
 * padding cells to that width.
 */
#pragma once
// Rows of cells as plain text in aligned columns, two blanks apart.

#include <algorithm>
#include <string>
#include <vector>

namespace karvo {

inline std::string alignedRows(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the longest sets the number of columns.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // A 1-byte cell in a 3-byte column gets 3 - 1 + 2 = 4 blanks.
            if (c + 1 < row.size()) line.append(widths[c] - row[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

}  // namespace karvo
