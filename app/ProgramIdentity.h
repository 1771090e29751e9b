#pragma once
// The program's name as the desktop and Qt know it.

namespace karvo {

/// Names the running QApplication "KARVO" (message boxes carry that title;
/// the per-user settings folder has that name) and gives the desktop entry.
/// No display name is set: Qt would append " — KARVO" to every caption.
void identifyProgram();

}  // namespace karvo
