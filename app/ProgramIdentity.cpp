#include "app/ProgramIdentity.h"

#include <QGuiApplication>

namespace karvo {

void identifyProgram() {
    QGuiApplication::setApplicationName("KARVO");
    QGuiApplication::setDesktopFileName("karvo");
}

}  // namespace karvo
