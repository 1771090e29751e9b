#pragma once
// The settings dialog (Tsettings). Its controls are the store of the
// settings it gathers: decimal separators, digits, report options, the fonts
// of the two editors, the plot style with its preview, the plot size rule and
// the plot margins. The window reads them into Controls for each command; the
// settings file fills them at start and reads them at exit.

#include <QColor>
#include <QDialog>
#include <QString>

#include "core/Controls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace karvo {

class PreviewShape;
class Services;

class Tsettings : public QDialog {
    Q_OBJECT
public:
    Tsettings(Services& services, QWidget* parent = nullptr);

    /// Start: the dialog's part of the settings file; the preview follows.
    void load(const Controls& values);
    /// The dialog's part of Controls (separators, digits, report options,
    /// results font, plot style), as a command or FormClose reads it.
    void store(Controls& controls) const;

    /// The editor that "Data font" restyles.
    void setDataEditor(QPlainTextEdit* editor) { dataEditor_ = editor; }

    /// Where the settings are kept, shown to the user.
    void setSettingsPath(const QString& path, bool perUser);

    /// The Settings command fills the margin boxes before opening the dialog.
    void setMarginTexts(const QString& left, const QString& right, const QString& top,
                        const QString& bottom);

    // Handlers.
    void ActualSizeChange();
    void ForecastWidthChange();
    void IntervalWidthChange();
    void ActColButClick();
    void ForColButClick();
    void IntColButClick();
    void BackColButClick();
    void ChangeDataFont();
    void ChangeResultsFont();
    void ApplyMarginsButClick();
    void CloseButClick();

    // " General ".
    QComboBox* DataDecSep = nullptr;
    QComboBox* ResultsDecSep = nullptr;
    QSpinBox* digits = nullptr;
    QCheckBox* writes = nullptr;
    QCheckBox* useformating = nullptr;
    QCheckBox* fitplot = nullptr;
    QCheckBox* skipFailedTrials = nullptr;
    QPushButton* DataFontBut = nullptr;
    QPushButton* ResultsFontBut = nullptr;
    // " Plot style ".
    QCheckBox* PlotActual = nullptr;
    QCheckBox* PlotForecast = nullptr;
    QCheckBox* PlotInterval = nullptr;
    QSpinBox* ActualSize = nullptr;
    QSpinBox* ForecastWidth = nullptr;
    QSpinBox* IntervalWidth = nullptr;
    QPushButton* ActColBut = nullptr;
    QPushButton* ForColBut = nullptr;
    QPushButton* IntColBut = nullptr;
    QPushButton* BackColBut = nullptr;
    PreviewShape* background = nullptr;
    PreviewShape* ActualShape = nullptr;
    PreviewShape* ForecastLine = nullptr;
    PreviewShape* IntervalLine = nullptr;
    // " Plot margins ".
    QLineEdit* TopMargin = nullptr;
    QLineEdit* LeftMargin = nullptr;
    QLineEdit* RightMargin = nullptr;
    QLineEdit* BottomMargin = nullptr;
    QPushButton* ApplyMarginsBut = nullptr;
    QPushButton* CloseBut = nullptr;

signals:
    /// Close copies the digits value into resultDigits.
    void closedWithDigits(int digits);
    /// Apply with valid margins: the plot is to be drawn in them.
    void marginsApplied(double left, double right, double top, double bottom);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* createGeneral();
    QWidget* createPlotStyle();
    QWidget* createMargins();
    void chooseColour(PreviewShape* shape, bool outline);
    /// Places the preview shapes after a change of their sizes.
    void arrangePreview();

    Services& services_;
    QPlainTextEdit* dataEditor_ = nullptr;
    QLabel* where_ = nullptr;
    // The results font: used by the next report.
    QString resultsFontName_ = "Arial";
    int resultsFontSize_ = 10;
    QColor resultsFontColor_ = Qt::black;
};

}  // namespace karvo
