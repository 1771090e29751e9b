#pragma once
// The main window's commands as typed members: the menus, the tool bars and
// the handlers reach each action here instead of looking its name up. Each
// action's objectName is its member's name.

class QAction;

namespace karvo {

struct TmainActions {
    // File
    QAction* ALoaddata = nullptr;
    QAction* ASaveresults = nullptr;
    QAction* APrintresults = nullptr;
    QAction* ASaveplot = nullptr;
    QAction* ACopyplot = nullptr;
    QAction* AClose = nullptr;
    // Edit
    QAction* AUndo = nullptr;
    QAction* ACut = nullptr;
    QAction* ACopy = nullptr;
    QAction* APaste = nullptr;
    QAction* ASelall = nullptr;
    QAction* AFind = nullptr;
    // Action
    QAction* AExec = nullptr;
    QAction* AResults = nullptr;
    QAction* APlot = nullptr;
    QAction* ASettings = nullptr;
    // Help
    QAction* AHelp = nullptr;
    QAction* AAbout = nullptr;
    // The plot tool bar
    QAction* MoveLeft = nullptr;
    QAction* MoveRight = nullptr;
    QAction* MoveDown = nullptr;
    QAction* MoveUp = nullptr;
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* horizontal = nullptr;
    QAction* vertical = nullptr;
    QAction* MoveSel = nullptr;
    QAction* MoveAdjust = nullptr;
    QAction* CombPlot = nullptr;
};

}  // namespace karvo
