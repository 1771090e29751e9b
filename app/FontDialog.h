#pragma once
// The font dialog of the settings: a face, one of the allowed point sizes,
// bold, italic, underline, strike-out and the text colour, with a sample.
// Qt's own font dialog offers every size from 6 to 72 points and cannot be
// narrowed, so a size outside the allowed ones could be picked and then
// silently changed.

#include <QDialog>

#include "app/Services.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

namespace karvo {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    /// An initial font without a family opens with no face selected; the
    /// choice then has none either unless one is picked.
    FontDialog(const FontChoice& initial, int minSize, int maxSize, QWidget* parent = nullptr);

    FontChoice choice() const;

    QFontComboBox* family = nullptr;
    QComboBox* size = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    QCheckBox* underline = nullptr;
    QCheckBox* strikeOut = nullptr;
    QPushButton* colourButton = nullptr;

private:
    void showSample();

    QColor colour_;
    QLabel* sample_ = nullptr;
};

}  // namespace karvo
