#pragma once
// The page "Data, method" (`datapage`): the data editor and the method
// panel, which it owns under the program's names; the enabled states of the
// method controls; the part of Controls the page holds.

#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "core/Controls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace karvo {

class Tdatapage : public QWidget {
    Q_OBJECT
public:
    explicit Tdatapage(QWidget* parent = nullptr);

    /// The enabled states of the method controls for the chosen method (the
    /// pure rule of input/MethodSettings); `methodCode` is kept when no
    /// method is chosen and becomes the chosen one's. HarmNum follows
    /// UseHarm only with `includeHarmNum`, else the seasonality's state.
    void applyMethodStates(std::uint8_t& methodCode, bool includeHarmNum);
    void UseAllClick();
    void UseHarmClick();

    /// The page's part of the settings read at start (the enabled states
    /// follow with MetOptChange).
    void load(const Controls& c);
    /// The page's part of what a command reads: lists, texts, ticks and
    /// their enabled states.
    void readControls(Controls& c) const;

    QPlainTextEdit* datalist = nullptr;
    QComboBox* method = nullptr;
    QComboBox* transformation = nullptr;
    QComboBox* criterion = nullptr;
    QLabel* LabCrit = nullptr;
    QLineEdit* alfat = nullptr;
    QLineEdit* gamat = nullptr;
    QLineEdit* dampt = nullptr;
    QLineEdit* deltat = nullptr;
    QCheckBox* optalfa = nullptr;
    QCheckBox* optgama = nullptr;
    QCheckBox* optdamp = nullptr;
    QCheckBox* optdelta = nullptr;
    QLabel* LabGama = nullptr;
    QLabel* LabDamp = nullptr;
    QLabel* LabDelta = nullptr;
    QGroupBox* SeasLab = nullptr;
    QLabel* PerLab = nullptr;
    QComboBox* periodt = nullptr;
    QRadioButton* UseInd = nullptr;
    QRadioButton* UseHarm = nullptr;
    QSpinBox* HarmNum = nullptr;
    QRadioButton* UseAdit = nullptr;
    QRadioButton* UseMult = nullptr;
    QLineEdit* initcount = nullptr;
    QCheckBox* UseAll = nullptr;
    QLineEdit* horizt = nullptr;
    QLineEdit* stept = nullptr;
    QComboBox* percents = nullptr;

signals:
    /// The method or an "optimize" box changed: MetOptChange is due.
    void methodOptionsChanged();
    /// The context menu of an edit box, at `position` in its coordinates.
    void editMenuRequested(QWidget* box, QPoint position);

private:
    QWidget* createMethodPanel();
};

}  // namespace karvo
