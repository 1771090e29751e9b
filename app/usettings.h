#pragma once
// The settings dialog (Tsettings). Its controls are the store of the
// settings it gathers: decimal separators, digits, report options, results
// font, plot style, plot margins. The window reads them into Controls for each
// command and the settings file fills them at start and reads them at exit.
//
// For now the dialog keeps the values without showing controls for them; the
// values come from the settings file and go back to it unchanged.

#include <QDialog>
#include <QString>

#include "core/Controls.h"

class QLabel;

namespace karvo {

class Tsettings : public QDialog {
    Q_OBJECT
public:
    explicit Tsettings(QWidget* parent = nullptr);

    /// Start: the dialog's part of the settings file.
    void load(const Controls& values);
    /// The dialog's part of Controls (separators, digits, report options,
    /// results font, plot style), as a command or FormClose reads it.
    void store(Controls& controls) const;

    int digitsValue() const { return values_.digits; }

    /// Where the settings are kept, shown to the user.
    void setSettingsPath(const QString& path, bool perUser);

    /// The Settings command fills the margin boxes before opening the dialog.
    void setMarginTexts(const QString& left, const QString& right, const QString& top,
                        const QString& bottom);

signals:
    /// Close copies the digits value into resultDigits.
    void closedWithDigits(int digits);

private:
    void CloseButClick();

    Controls values_;
    QLabel* where_ = nullptr;
    QString leftMargin_, rightMargin_, topMargin_, bottomMargin_;
};

}  // namespace karvo
