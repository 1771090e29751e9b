#pragma once
// A series of a table in the data editor's own format: a comment line saying
// where it came from and what its times count, then time<TAB>value lines.

#include <string>

#include "table/LongTable.h"

namespace karvo::table {

/// `separator` is the data decimal separator of the settings; every number
/// reads back exactly as it stands in `series`.
std::string editorText(const TableSeries& series, const std::string& fileName, char separator);

}  // namespace karvo::table
