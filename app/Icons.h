#pragma once
// Tool-bar icons of the commands, drawn once: the program needs no icon theme.

#include <QIcon>
#include <QString>

namespace karvo {

/// The icon of a command or plot button by its component name ("AExec",
/// "ALoaddata", "MoveLeft", ...); a null icon for an unknown name.
QIcon commandIcon(const QString& name);

/// The program's own icon.
QIcon programIcon();

}  // namespace karvo
