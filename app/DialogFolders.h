#pragma once
// Where the file dialogs open.

#include <QString>

namespace karvo {

/// The folder a file dialog opens in for its stored start folder `folder`:
/// the folder itself when it exists; for the data folder beside an installed
/// program, the installed example data folder; a default folder for saving beside the
/// program ("results", "plots"), made on first use when the program's folder
/// can be written and is not an installed one; otherwise the user's documents
/// folder (home without one).
/// `programDir` ends with a separator.
QString dialogStartFolder(const QString& folder, const QString& programDir);

}  // namespace karvo
