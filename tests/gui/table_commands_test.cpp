// File > "Import Table..." and "Export Results Table..." in the window.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "app/TableCommands.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Seven data rows with two series interleaved: lab-7 has four rows by date, one of them NA, and
// sensor-1 has three with a time of day. An import has to pick out the rows of one series and
// cannot rely on their being adjacent.
const QByteArray table =
    "unique_id,ds,y\n"
    "lab-7,2026-01-05,4.9\n"
    "sensor-1,2026-03-01T08:00:00,18.25\n"
    "lab-7,2026-01-19,NA\n"
    "sensor-1,2026-03-01T09:30:00,18.9\n"
    "sensor-1,2026-03-01T11:15:00,19.4\n"
    "lab-7,2026-01-26,5.1\n"
    "lab-7,2026-02-16,5.6\n";

/// Accepts the modal dialog that the next command opens, after `adjust`.
void acceptNextDialog(const std::function<void(ImportTableDialog&)>& adjust) {
    // Call this before triggering the command. The modal dialog blocks the trigger until it is
    // closed, and the zero timer fires inside the dialog's own event loop. The lambda holds a copy
    // of `adjust`, because this function has returned by then.
    QTimer::singleShot(0, [adjust] {
        auto* dialog = qobject_cast<ImportTableDialog*>(QApplication::activeModalWidget());
        // A failure leaves only the lambda, before the null pointer is used; the test that called
        // the command goes on.
        ASSERT_NE(dialog, nullptr);
        adjust(*dialog);
        dialog->accept();
    });
}

// Separators are listed too, as empty texts, so positions in this list are positions in the menu.
QStringList fileMenu(Tmain& w) {
    QStringList items;
    for (QAction* menu : w.menuBar()->actions())
        if (menu->text() == "File")
            for (QAction* item : menu->menu()->actions()) items << item->text();
    return items;
}

}  // namespace

TEST_F(gui, TableCommandsStandInTheFileMenu) {
    Tmain& w = open();
    const QStringList items = fileMenu(w);
    // A difference of one means directly below, with no separator between. If the import entry is
    // absent, its index is -1, which no position plus one can equal.
    EXPECT_EQ(items.indexOf("Import Table..."), items.indexOf("Load Data...") + 1);
    EXPECT_EQ(items.indexOf("Export Results Table..."), items.indexOf("Save Results...") + 1);
}

TEST_F(gui, ImportTableFillsTheDataEditorInItsOwnFormat) {
    Tmain& w = open();
    writeFile("readings.csv", table);
    // The answer to the file question is queued before the command runs, as is the handler for the
    // import dialog that follows.
    services.openAnswers.push_back(path("readings.csv"));
    acceptNextDialog([](ImportTableDialog& d) {
        EXPECT_EQ(d.idColumn->currentText(), "unique_id");
        EXPECT_EQ(d.timeColumn->currentText(), "ds");
        EXPECT_EQ(d.valueColumn->currentText(), "y");
        EXPECT_EQ(d.preview->rowCount(), 7);
        // The header is not counted as a row: row 1, column 2 is the value of the second data row,
        // from sensor-1.
        EXPECT_EQ(d.preview->item(1, 2)->text(), "18.25");
        ASSERT_EQ(d.series->count(), 2);
        d.series->setCurrentText("lab-7");
        d.unit->setCurrentText("w");
    });
    action("AImportTable")->trigger();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join("\n").toStdString();
    // Times count from the series' first date in the chosen unit, here weeks: 2026-01-26 is 21
    // days after 2026-01-05 and gives 3, 2026-02-16 is 42 days after and gives 6. The NA of
    // 2026-01-19 would be at 2; it is dropped and counted in the first line.
    EXPECT_EQ(w.datalist->toPlainText(),
              "/ Imported from readings.csv, series \"lab-7\": times in w from 2026-01-05; 1 missing "
              "values left out\n"
              "0\t4.9\n"
              "3\t5.1\n"
              "6\t5.6\n");
    // The text runs as it is.
    action("AExec")->trigger();
    // The line starting with a slash does not disturb the run and is not counted as an
    // observation, which leaves three.
    EXPECT_TRUE(w.computation().state.resultsValid);
    EXPECT_EQ(w.computation().state.obsCount, 3);
}

TEST_F(gui, ImportTableWithoutAnIdColumnTakesTheWholeTable) {
    Tmain& w = open();
    // With semicolons between fields, "1,5" is one number and not two fields. The rows are also
    // out of order, so the result must be sorted by time: 1 with 2, then 3 with 1.5.
    writeFile("plain.csv", "when;level\n3;1,5\n1;2\n");
    services.openAnswers.push_back(path("plain.csv"));
    acceptNextDialog([](ImportTableDialog& d) {
        EXPECT_EQ(d.idColumn->currentText(), "(none)");
        EXPECT_EQ(d.timeColumn->currentText(), "when");
        EXPECT_EQ(d.valueColumn->currentText(), "level");
        EXPECT_EQ(d.series->count(), 1);
        EXPECT_TRUE(d.decimalComma->isChecked());  // guessed from the semicolons
    });
    action("AImportTable")->trigger();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join("\n").toStdString();
    // In time order, with the data editor's decimal point.
    EXPECT_EQ(w.datalist->toPlainText(), "/ Imported from plain.csv\n1\t2\n3\t1.5\n");
}

TEST_F(gui, ImportTableNamesWhatIsWrong) {
    open();
    writeFile("bad.csv", "unique_id,ds,y\na,1,2\na,1,3\n");
    services.openAnswers.push_back(path("bad.csv"));
    acceptNextDialog([](ImportTableDialog&) {});
    action("AImportTable")->trigger();
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(services.errors[0], "bad.csv:3: series \"a\": the time \"1\" is also on line 2");
    writeFile("quote.csv", "ds,y\n1,\"2\n");
    services.openAnswers.push_back(path("quote.csv"));
    acceptNextDialog([](ImportTableDialog&) {});
    action("AImportTable")->trigger();
    // Errors pile up in the list, so the second message is expected at index 1.
    ASSERT_EQ(services.errors.size(), 2);
    EXPECT_EQ(services.errors[1], "quote.csv: a quoted field beginning on line 2 is not closed");
}

TEST_F(gui, ExportResultsTableWritesTheLastRun) {
    Tmain& w = open();
    // The first trigger finds no results and is refused with an error; the file is written by the
    // second one, after the run.
    services.saveAnswers.push_back(path("out.json"));
    action("AExportTable")->trigger();
    EXPECT_EQ(services.errors.size(), 1);  // nothing run yet
    // The times have gaps (3, 6 and 9 are absent), so the third fitted entry must carry the time
    // 4; a plain row number would give 3.
    w.datalist->setPlainText("1\t10\n2\t12\n4\t11\n5\t13\n7\t14\n8\t13.5\n10\t15\n");
    action("AExec")->trigger();
    ASSERT_TRUE(w.computation().state.resultsValid);
    action("AExportTable")->trigger();
    // Still the one error from the refused first attempt: the export itself added none.
    EXPECT_EQ(services.errors.size(), 1);
    const auto document = nlohmann::json::parse(readFile("out.json").toStdString());
    EXPECT_EQ(document["params"][0]["status"], "ok");
    EXPECT_EQ(document["fitted"].size(), 7u);
    EXPECT_EQ(document["fitted"][2]["ds"], 4);
    EXPECT_FALSE(document["forecasts"].empty());
}

}  // namespace karvo::testing
