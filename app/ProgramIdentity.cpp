/*
 * Sets the process-wide Qt properties for name, desktop file and version, which later code reads.
 */
#include "app/ProgramIdentity.h"

#include <QGuiApplication>

#include "core/Version.h"

namespace karvo {

void identifyProgram() {
    QGuiApplication::setApplicationName("KARVO");
    QGuiApplication::setDesktopFileName("karvo");
    QGuiApplication::setApplicationVersion(programVersion);
}

}  // namespace karvo
