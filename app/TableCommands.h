#pragma once
// File > "Import Table..." and File > "Export Results Table...": a series of
// a delimited table into the data editor, in its own format, and the results
// of the last run as CSV or JSON through the batch tool's writer.

#include <QDialog>
#include <QObject>
#include <optional>
#include <string>

#include "table/LongTable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QTableWidget;
class QLabel;

namespace karvo {

class Tmain;

/// The columns, the series and the time unit of a table, with a preview of
/// its first rows.
class ImportTableDialog : public QDialog {
    Q_OBJECT
public:
    ImportTableDialog(const QString& path, char dataSeparator, QWidget* parent = nullptr);

    /// The chosen series in the data editor's format, or the problem.
    struct Imported {
        std::optional<std::string> text;
        std::string problem;
    };
    Imported importText() const;

    /// What the table could not give for a preview (empty when it could).
    const QString& problem() const { return problem_; }

    QComboBox* idColumn = nullptr;
    QComboBox* series = nullptr;
    QComboBox* timeColumn = nullptr;
    QComboBox* valueColumn = nullptr;
    QComboBox* unit = nullptr;
    QCheckBox* decimalComma = nullptr;
    QTableWidget* preview = nullptr;

private:
    table::TableOptions options() const;
    void listSeries();

    QString path_;
    char separator_;
    QString problem_;
    QLabel* status_ = nullptr;
};

class TableCommands : public QObject {
    Q_OBJECT
public:
    /// Adds both commands to the window's File menu.
    explicit TableCommands(Tmain& window);

    void importTable();
    void exportResults();

private:
    Tmain& window_;
    QString tableFolder_, exportFolder_;
};

}  // namespace karvo
