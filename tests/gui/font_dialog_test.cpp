// The settings' font dialog offers exactly the allowed point sizes, so what
// is picked is what is stored; a dialog opened without a face keeps the
// editor's face unless one is picked.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/FontDialog.h"
#include "app/QtServices.h"
#include "app/usettings.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

TEST(font_dialog, TheRealDialogOffersOnlyTheAllowedSizesAndReturnsThePick) {
    QtServices services;
    QStringList offered;
    QString shownAtStart;
    // The dialog is modal: it is looked at and answered from inside its loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = items(dialog->size);
        shownAtStart = dialog->size->currentText();
        dialog->size->setCurrentText("12");
        dialog->italic->setChecked(true);
        dialog->accept();
    });
    QFont initial("DejaVu Sans", 24);  // outside the allowed sizes
    const std::optional<FontChoice> choice = services.chooseFont({initial, QColor(Qt::red)}, 8, 14);
    EXPECT_EQ(offered, (QStringList{"8", "9", "10", "11", "12", "13", "14"}));
    EXPECT_EQ(shownAtStart, "14");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->font.pointSize(), 12);
    EXPECT_EQ(choice->font.family(), "DejaVu Sans");
    EXPECT_TRUE(choice->font.italic());
    EXPECT_FALSE(choice->font.bold());
    EXPECT_EQ(choice->color, QColor(Qt::red));
}

TEST(font_dialog, WithoutAFaceNoneIsSelectedOrReturned) {
    QFont initial;
    initial.setFamily(QString());
    initial.setPointSize(10);
    FontDialog dialog({initial, QColor(Qt::black)}, 8, 14);
    EXPECT_EQ(dialog.family->currentIndex(), -1);
    EXPECT_TRUE(dialog.choice().font.family().isEmpty());
    EXPECT_EQ(dialog.choice().font.pointSize(), 10);
}

TEST_F(gui, ADataFontWithoutAFaceKeepsTheEditorsFace) {
    Tmain& w = open();
    const QString face = w.datalist->font().family();
    QFont noFace;
    noFace.setFamily(QString());
    noFace.setPointSize(13);
    services.fontAnswers.push_back(FontChoice{noFace, QColor(Qt::black)});
    w.settings->DataFontBut->click();
    EXPECT_EQ(w.datalist->font().family(), face);
    EXPECT_EQ(w.datalist->font().pointSize(), 13);
}

}  // namespace
}  // namespace karvo::testing
