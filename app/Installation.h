#pragma once
// Where the files installed with the desktop program are. Run from its build
// tree, the program keeps its manual beside itself; installed, the manual
// and the example series are in the shared data folder (../share/karvo from
// the program's folder), which also marks the program as installed.

#include <QString>

namespace karvo {

/// The shared data folder of an installed program, ending with a separator,
/// or empty when `programDir` (ending with a separator) has none.
QString installedDataDir(const QString& programDir);

/// The user manual: beside the program when it is there, else the
/// installed one when that is there, else (to be reported missing by the
/// viewer) the one beside the program.
QString manualPath(const QString& programDir);

}  // namespace karvo
