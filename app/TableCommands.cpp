/*
 * Brings one series of a delimited file into the data editor and writes computed results to a CSV
 * or JSON file. The import dialog reads the file's first rows for its preview and column lists,
 * then opens the file anew to list the series and again to convert the chosen one, both times with
 * the choices that options() collects from the boxes. Both commands go through Services for file
 * names and errors and return silently on cancel. A folder is remembered only after its command
 * has succeeded.
 */
#include "app/TableCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>

#include "app/DialogFolders.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "app/umain.h"
#include "core/CommandFrame.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "output/ResultsWriter.h"
#include "table/DelimitedReader.h"
#include "table/EditorText.h"

namespace karvo {

namespace {

constexpr int previewRows = 20;
// First entry of the id list; options() compares with it to tell whether an id column was chosen.
const QString noColumn = "(none)";

QString qt(const std::string& text) { return QString::fromStdString(text); }

/// Puts `action` into `menu` right after the action named `after`.
void insertAfter(QMenu* menu, QAction* action, const char* after) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i]->objectName() == after) {
            // When the named action is the last one there is nothing to insert before, and a null
            // "before" makes Qt append.
            menu->insertAction(i + 1 < actions.size() ? actions[i + 1] : nullptr, action);
            return;
        }
    // No action has that name: the new one goes to the end of the menu, so it can still be
    // reached.
    menu->addAction(action);
}

// Selects the entry equal to `text`, case included. Without one the current choice stays, and the
// constructor tests for that to apply its own defaults.
void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    if (index >= 0) box->setCurrentIndex(index);
}

}  // namespace

// The boxes must be filled before listSeries() runs, because options() reads them. If the table
// gives no header row, problem_ is set and the column lists stay empty; importTable() checks
// problem() before it runs the dialog.
ImportTableDialog::ImportTableDialog(const QString& path, char dataSeparator, QWidget* parent)
    : QDialog(parent), path_(path), separator_(dataSeparator) {
    setObjectName("importTableDialog");
    setWindowTitle("Import Table");
    idColumn = new QComboBox(this);
    idColumn->setObjectName("importIdColumn");
    series = new QComboBox(this);
    series->setObjectName("importSeries");
    timeColumn = new QComboBox(this);
    timeColumn->setObjectName("importTimeColumn");
    valueColumn = new QComboBox(this);
    valueColumn->setObjectName("importValueColumn");
    unit = new QComboBox(this);
    unit->setObjectName("importUnit");
    for (const char* name : {"auto", "s", "min", "h", "d", "w"}) unit->addItem(name);
    decimalComma = new QCheckBox("Numbers with a decimal comma", this);
    decimalComma->setObjectName("importDecimalComma");
    preview = new QTableWidget(this);
    preview->setObjectName("importPreview");
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    status_ = new QLabel(this);
    status_->setWordWrap(true);

    // The preview: the header and the first rows as they stand.
    std::ifstream in(path.toStdString(), std::ios::binary);
    table::DelimitedReader reader(in, 0);
    std::vector<std::string> fields;
    if (!in || !reader.next(fields)) {
        problem_ = in ? (reader.problem().empty() ? "the table is empty" : qt(reader.problem()))
                      : "cannot be read";
    } else {
        // Tables separated by semicolons usually come with decimal commas.
        decimalComma->setChecked(reader.delimiter() == ';');
        // The first row read is the header. It fixes the number of preview columns and names the
        // entries of the column lists; `fields` is then reused for the data rows.
        QStringList header;
        for (const std::string& f : fields) header << qt(f);
        preview->setColumnCount(static_cast<int>(header.size()));
        preview->setHorizontalHeaderLabels(header);
        for (int row = 0; row < previewRows && reader.next(fields); ++row) {
            preview->insertRow(row);
            // Fields beyond the header's width are not shown, and a row shorter than the header
            // leaves its last cells empty.
            for (int col = 0; col < static_cast<int>(fields.size()) && col < header.size(); ++col)
                preview->setItem(row, col, new QTableWidgetItem(qt(fields[col])));
        }
        idColumn->addItem(noColumn);
        idColumn->addItems(header);
        timeColumn->addItems(header);
        valueColumn->addItems(header);
        choose(idColumn, "unique_id");
        choose(timeColumn, "ds");
        choose(valueColumn, "y");
        // Without a "ds" column the last but one is taken, and without "y" the last: a header of
        // id, time, value gives index 1 for the time and 2 for the value. With a single column the
        // time box keeps index 0.
        if (timeColumn->currentText() != "ds" && header.size() >= 2)
            timeColumn->setCurrentIndex(header.size() - 2);
        if (valueColumn->currentText() != "y")
            valueColumn->setCurrentIndex(static_cast<int>(header.size()) - 1);
    }
    preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* form = new QFormLayout;
    form->addRow("Series id column", idColumn);
    form->addRow("Series", series);
    form->addRow("Time column", timeColumn);
    form->addRow("Value column", valueColumn);
    form->addRow("Time unit", unit);
    form->addRow("", decimalComma);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    resize(560, 460);

    // Connected only after the lists are filled, since adding the first item already changes the
    // index and would read the table too early. The direct call then lists the series once. The
    // other boxes need no such connection: importText() reads them when it is called.
    connect(idColumn, &QComboBox::currentIndexChanged, this, [this] { listSeries(); });
    listSeries();
}

table::TableOptions ImportTableDialog::options() const {
    table::TableOptions o;
    // An empty box has an empty text, which also differs from noColumn, so the index is tested as
    // well.
    const bool withId = idColumn->currentText() != noColumn && idColumn->currentIndex() >= 0;
    o.idColumn = withId ? idColumn->currentText().toStdString() : std::string();
    o.idColumnGiven = withId;
    o.timeColumn = timeColumn->currentText().toStdString();
    o.valueColumn = valueColumn->currentText().toStdString();
    // A name that stands for no unit falls back to the automatic one.
    o.unit =
        table::timeUnitNamed(unit->currentText().toStdString()).value_or(table::TimeUnit::automatic);
    o.decimalComma = decimalComma->isChecked();
    return o;
}

void ImportTableDialog::listSeries() {
    // Cleared before anything can fail, so that ids found with an earlier id column cannot be
    // chosen after an error.
    series->clear();
    if (!problem_.isEmpty()) {
        status_->setText(problem_);
        return;
    }
    // A new table for each call, because the options are handed over when it is constructed.
    table::LongTable table(table::fileSource(path_.toStdString()),
                           QFileInfo(path_).fileName().toStdString(), options());
    if (!table.open()) {
        status_->setText(qt(table.problem()));
        return;
    }
    for (const std::string& id : table.seriesIds()) series->addItem(qt(id));
    status_->setText(QString::number(table.seriesCount()) + " series");
}

// `text` is set only on success, so callers test it and show `problem` otherwise. The table is
// read again here, with the boxes as they stand now.
ImportTableDialog::Imported ImportTableDialog::importText() const {
    Imported result;
    const std::string name = QFileInfo(path_).fileName().toStdString();
    table::LongTable table(table::fileSource(path_.toStdString()), name, options());
    const std::string wanted = series->currentText().toStdString();
    std::optional<table::TableSeries> chosen;
    // Only the series with the wanted id is kept, moved out of the callback; should an id be
    // delivered twice, the later one stays.
    if (!table.open() || !table.forEachSeries([&](table::TableSeries&& s) {
            if (s.id == wanted) chosen = std::move(s);
        })) {
        result.problem = table.problem();
        return result;
    }
    // Reading went well, yet there may be no such id, or the series may carry a problem of its
    // own. Both are reported instead of a text.
    if (!chosen)
        result.problem = name + ": no series \"" + wanted + "\"";
    else if (!chosen->problem.empty())
        result.problem = chosen->problem;
    else
        result.text = table::editorText(*chosen, name, separator_);
    return result;
}

// The window's menu bar has to be filled before this runs: the File menu is looked up by its exact
// text, and the two actions are placed by the object names of their neighbours. If no such menu is
// found, the actions belong to the window alone.
TableCommands::TableCommands(Tmain& window) : QObject(&window), window_(window) {
    setObjectName("tableCommands");
    auto* importAction = new QAction("Import Table...", &window);
    importAction->setObjectName("AImportTable");
    importAction->setToolTip("Import Table...");
    auto* exportAction = new QAction("Export Results Table...", &window);
    exportAction->setObjectName("AExportTable");
    exportAction->setToolTip("Export Results Table...");
    window.addAction(importAction);
    window.addAction(exportAction);
    connect(importAction, &QAction::triggered, this, &TableCommands::importTable);
    connect(exportAction, &QAction::triggered, this, &TableCommands::exportResults);
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->text() == "File") {
            insertAfter(menu->menu(), importAction, "ALoaddata");
            insertAfter(menu->menu(), exportAction, "ASaveresults");
        }
}

void TableCommands::importTable() {
    Services& services = window_.services();
    const FileDialogRequest request{"Import Table...", "Tables (*.csv *.tsv *.txt);;All files (*)",
                                    "csv", dialogStartFolder(tableFolder_, window_.programDir())};
    const std::optional<QString> path = services.openFileName(request);
    if (!path) return;
    ImportTableDialog dialog(*path, separatorOf(window_.currentControls().DataDecSep), &window_);
    // The constructor has already tried the table, so a failure is reported without the dialog
    // ever being shown.
    if (!dialog.problem().isEmpty()) {
        services.showError(QFileInfo(*path).fileName() + ": " + dialog.problem());
        return;
    }
    if (dialog.exec() != QDialog::Accepted) return;
    const ImportTableDialog::Imported imported = dialog.importText();
    if (!imported.text) {
        services.showError(qt(imported.problem));
        return;
    }
    tableFolder_ = QFileInfo(*path).absolutePath();
    window_.datalist->setPlainText(qt(*imported.text));
}

void TableCommands::exportResults() {
    Services& services = window_.services();
    Computation& computation = window_.computation();
    // Tested before the file dialog, so nobody picks a name for results that do not exist.
    if (!computation.state.resultsValid) {
        services.showError("There are no results to export: run the computation first.");
        return;
    }
    const FileDialogRequest request{"Export Results Table...", "CSV files (*.csv);;JSON files (*.json)",
                                    "csv", dialogStartFolder(exportFolder_, window_.programDir())};
    const std::optional<QString> path = services.saveFileName(request);
    if (!path) return;

    const Controls controls = window_.currentControls();
    output::OutputRequest wanted;
    // The interval levels of the confidence list: its item text without the "%".
    const std::string_view level = itemText(confidenceItems, controls.percents);
    // The empty text must be ruled out first, since size() - 1 would wrap around. A text of "95%"
    // loses its last character and gives the level 95; with "none" or a text that is no whole
    // number the levels stay as they were.
    if (!level.empty() && level != "none")
        if (auto percent = parseWholeNumber(level.substr(0, level.size() - 1)))
            wanted.levels = {double(*percent)};
    wanted.fitted = true;
    output::SeriesResults results;
    // Keeps the stop message instead of showing it, so that it appears through Services after the
    // frame has returned.
    struct Host : CommandHost {
        std::string stop;
        void showStopMessage(const std::string& text) override { stop = text; }
    } host;
    // The results are collected inside the frame, and `results` is used only when it returns true.
    const bool ok = runCommandFrame(computation.state, host, [&] {
        results = output::collectResults(computation.state, controls, wanted);
    });
    if (!ok) {
        services.showError(qt(host.stop));
        return;
    }
    const std::string file = path->toStdString();
    // The ending of the name decides the format, whichever filter was picked: "run.json" gives
    // JSON and any other ending CSV. The comparison is case-sensitive. The levels are those
    // requested from collectResults().
    output::ResultsWriter writer({file.ends_with(".json") ? output::Format::json : output::Format::csv,
                                  wanted.levels, true, false});
    writer.add({"series", std::nullopt, 0}, results);
    std::string reason;
    if (!writer.finish(file, reason)) {
        services.showError("Error. Results cannot be written: " + qt(reason) + ".");
        return;
    }
    exportFolder_ = QFileInfo(*path).absolutePath();
}

}  // namespace karvo
