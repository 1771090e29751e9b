/*
 * Lets the user put together a font and a text colour from separate controls and shows each change
 * at once on a sample. The controls themselves hold the state; only the colour, which no control
 * stores, is kept in a field. choice() assembles the result from them, and showSample() draws from
 * that same result, so sample and answer agree. The caller has to heed whether the dialog was
 * accepted, since Cancel does not put the controls back.
 */
#include "app/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace karvo {

// `minSize` must not exceed `maxSize`: the size list would be empty and std::clamp has no defined
// result. A colour that is not valid starts as black.
FontDialog::FontDialog(const FontChoice& initial, int minSize, int maxSize, QWidget* parent)
    : QDialog(parent), colour_(initial.color.isValid() ? initial.color : QColor(Qt::black)) {
    setObjectName("FontDialog");
    setWindowTitle("Font");

    family = new QFontComboBox(this);
    family->setObjectName("family");
    family->setEditable(false);
    if (initial.font.family().isEmpty())
        family->setCurrentIndex(-1);
    else
        family->setCurrentFont(initial.font);

    size = new QComboBox(this);
    size->setObjectName("size");
    for (int points = minSize; points <= maxSize; ++points)
        size->addItem(QString::number(points), points);
    // Entry i stands for minSize + i points. With 8 to 20 allowed, 12 points select index 4 and 30
    // points are cut to 20, index 12; a font sized in pixels reports -1 and gets the smallest
    // size.
    size->setCurrentIndex(std::clamp(initial.font.pointSize(), minSize, maxSize) - minSize);

    auto effect = [this](const char* name, const QString& caption, bool on) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        // Ticked before it is connected: showSample uses controls and a sample label that do not
        // exist yet.
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, &FontDialog::showSample);
        return box;
    };
    bold = effect("bold", "Bold", initial.font.bold());
    italic = effect("italic", "Italic", initial.font.italic());
    underline = effect("underline", "Underline", initial.font.underline());
    strikeOut = effect("strikeOut", "Strike-out", initial.font.strikeOut());

    colourButton = new QPushButton("Colour...", this);
    colourButton->setObjectName("colour");
    connect(colourButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(colour_, this);
        // A cancelled colour dialog returns an invalid colour, and the old one stays.
        if (chosen.isValid()) colour_ = chosen;
        showSample();
    });

    sample_ = new QLabel("AaBbYyZz 12,5", this);
    sample_->setObjectName("sample");
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(260, 56);
    sample_->setFrameShape(QFrame::StyledPanel);

    connect(family, &QFontComboBox::currentFontChanged, this, &FontDialog::showSample);
    connect(size, &QComboBox::currentIndexChanged, this, &FontDialog::showSample);

    auto* form = new QFormLayout;
    form->addRow("Font:", family);
    form->addRow(QString("Size (%1 to %2 points):").arg(minSize).arg(maxSize), size);
    auto* effects = new QHBoxLayout;
    for (QWidget* box : {static_cast<QWidget*>(bold), static_cast<QWidget*>(italic),
                         static_cast<QWidget*>(underline), static_cast<QWidget*>(strikeOut)})
        effects->addWidget(box);
    effects->addStretch(1);
    form->addRow("Effects:", effects);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourButton);
    colourRow->addStretch(1);
    form->addRow("Colour:", colourRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sample_);
    layout->addWidget(buttons);
    // The first drawing; from here on every control that showSample reads exists.
    showSample();
}

FontChoice FontDialog::choice() const {
    QFont font;
    if (family->currentIndex() >= 0)
        font.setFamily(family->currentFont().family());
    else
        font.setFamily(QString());
    font.setPointSize(size->currentData().toInt());
    font.setBold(bold->isChecked());
    font.setItalic(italic->isChecked());
    font.setUnderline(underline->isChecked());
    font.setStrikeOut(strikeOut->isChecked());
    return {font, colour_};
}

void FontDialog::showSample() {
    FontChoice shown = choice();
    // Only this copy borrows the dialog's own face; choice() goes on reporting none.
    if (shown.font.family().isEmpty()) shown.font.setFamily(font().family());
    sample_->setFont(shown.font);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, shown.color);
    sample_->setPalette(palette);
    QPixmap swatch(16, 16);
    swatch.fill(shown.color);
    colourButton->setIcon(QIcon(swatch));
}

}  // namespace karvo
