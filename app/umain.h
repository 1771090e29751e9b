#pragma once
// The main window `main` (Tmain): the three pages, the commands with their
// menus, tool bars and context menus, the status bar, and the settings file
// read at start and written at close. The computation itself lives in a
// karvo::Computation; the window fills Controls from its widgets for each
// command and shows what the commands produce.

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/DataPage.h"
#include "app/PlotPage.h"
#include "app/TmainActions.h"
#include "core/Controls.h"
#include "core/Settings.h"
#include "pipeline/Computation.h"

class QAction;
class QImage;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QShortcut;
class QSpinBox;
class QTabWidget;
class QTextDocument;
class QTextEdit;
class QTimer;
class QToolBar;

namespace karvo {

class BackgroundCommand;
class DocumentDisposer;
class DataTextCache;
class ImageCanvas;
class InvertedOutline;
class PlotImage;
class PlotSurface;
class ResizeHandle;
class Services;
class Tabout;
class Tfind;
class Tsettings;
class LinesView;
class ReportLines;
class DataLines;
class TmainHost;

class Tmain : public QMainWindow {
    Q_OBJECT
public:
    /// `programDir` is the directory of settings.ini, manual.pdf and the
    /// default data, results and plot directories.
    Tmain(const QString& programDir, Services& services, QWidget* parent = nullptr);
    ~Tmain() override;

    /// Reads settings.ini into the controls and prepares the window; run once
    /// before the window is first shown.
    void start();

    // --- Computing commands -------------------------------------------------
    void Execute();
    void AResultsExecute();
    void APlotExecute();
    /// Runs `command` unless a computing command is running already: presses
    /// of F9 (or any computing command) made meanwhile are dropped, not queued.
    void runComputingCommand(const std::function<void()>& command);
    bool computing() const { return computing_; }
    /// Stops the computing command that runs (Esc, the status bar's "Stop"):
    /// the report, the plot and the results stay as they were before it.
    void stopComputing();

    // --- File, edit, help commands -------------------------------------------
    void ALoaddataExecute();
    void ASaveresultsExecute();
    void APrintresultsExecute();
    void savebmp();
    void ACopyplotExecute();
    void ACloseExecute();
    void AUndoExecute();
    void ACutExecute();
    void ACopyExecute();
    void APasteExecute();
    void ASelallExecute();
    void findreplace();
    void ASettingsExecute();
    void AhelpExecute();
    void AAboutExecute();

    // --- View and layout -----------------------------------------------------
    void hlavtulClick();
    void plottulClick();
    void infoshowClick();
    void vypln();
    void pageshow();
    void posun();
    void obrinfo();

    // --- Data page -----------------------------------------------------------
    void MetOptChange();
    void UseAllClick();
    void UseHarmClick();
    void alfatContextPopup(QWidget* box, const QPoint& position);

    // --- Plot page -----------------------------------------------------------
    /// The eight push buttons of the plot tool bar, told apart by the fifth
    /// letter of their names.
    void PlotMove(QAction* button);
    /// A press on the plot image at `point` (image coordinates).
    void grafikusMouseDown(Qt::MouseButton button, QPoint point);
    /// A mouse movement over the plot page or the image; `point` is in the
    /// coordinates of `sender`.
    void pozice(QWidget* sender, Qt::MouseButtons buttons, QPoint point);
    /// Press, move and release on a resize handle; `screen` is the mouse's
    /// position on the screen.
    void BeginResize(ResizeHandle* handle, Qt::MouseButton button, QPoint screen);
    void MouseMove(ResizeHandle* handle, QPoint point, QPoint screen);
    void MouseUp(Qt::MouseButton button);
    void EndResize();
    void FormResize();
    /// The selection rectangle in image coordinates; shown or not.
    QRect selectionOnImage() const;
    bool selectionShown() const;
    /// The top-left corner of the plot page's inner area, where the frame sits.
    static QPoint plotOrigin();

    /// What a command reads: the data page, the settings dialog, the plot tool bar.
    Controls currentControls() const;
    /// What FormClose writes.
    Settings currentSettings() const;

    Computation& computation() { return computation_; }
    Services& services() { return services_; }
    const QString& programDir() const { return programDir_; }
    /// The settings file written at close (the rule is core/SettingsLocation's).
    const QString& settingsPath() const { return settingsPath_; }
    bool settingsPerUser() const { return settingsPerUser_; }
    /// The data editor's text as the next command reads it.
    std::shared_ptr<const std::string> dataText() const;
    /// The editor printing, find and replace and the status bar refer to.
    QWidget* activeEditorWidget() const;

    // Shown by the computing commands (through the pipeline host).
    void renderResults(const ReportDocument& report);
    /// Shows the window's own report document; a long one passes into its
    /// view, leaving `report` empty (the view alone gives it back).
    void adoptReport(ReportDocument& report);
    /// The report as Save Results writes it: the editor's content as it
    /// stands, or the long report its view shows.
    ReportDocument shownReport(std::uint32_t fontColor) const;
    /// The long report's view when it shows the report (else the editor does).
    LinesView* shownReportView() const;
    /// Reports of more paragraphs than this are shown by the view that lays
    /// out only what it shows.
    std::size_t longReportParagraphs = 20000;
    /// Data files of more lines than this load into the view that lays out
    /// only what it shows; the editor takes the text at the first edit.
    std::size_t longDataLines = 300000;
    /// The view of a long data file when it shows the data (else the editor does).
    LinesView* shownDataView() const;
    void showEditors();
    void setElapsedText(const QString& text);
    bool plotPageActive() const;

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void showEvent(QShowEvent* event) override;    // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // Construction (umain.cpp, umain_datapage.cpp).
    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createPages();
    Tdatapage* createDataPage();
    Tplotpage* createPlotPage();
    LinesView* createLinesView(QWidget* editor, const char* name, Editor kind);
    void createReportView();
    /// The long report `build` makes shown by its view, what was shown let go first.
    void showLongReport(const std::function<std::shared_ptr<const ReportLines>()>& build);
    // The data page's view of long files (umain_datapage.cpp).
    void showDataLines(std::shared_ptr<const DataLines> lines, std::shared_ptr<const std::string> text);
    void dropDataLines();
    /// The data editor holding the view's text, for an edit; null when the
    /// user cancelled making it.
    QWidget* editableData();
    void printData(QPrinter& printer);
    // Printing the report shown (umain_report.cpp).
    void printReport(QPrinter& printer);
    QAction* command(const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void connectEditor(QWidget* editor);
    void editCommand(void (*onLine)(QLineEdit*), void (*onPlain)(QPlainTextEdit*),
                     void (*onRich)(QTextEdit*));

    /// The status bar's row, column and character of the long report's caret.
    void showPositionOf(const LinesView& view);
    /// Text of a status-bar panel, widening the panel when it would not fit.
    void showInPanel(int panel, const QString& text);

    // Computing off the window's thread (umain_run.cpp).
    using BackgroundWork = std::function<void(Computation&, PipelineHost&, Canvas*)>;
    /// The runner, the status bar's progress and "Stop" button, and Esc.
    void createCommandStatus();
    /// From the data (a new run: the series and engine arrays are not
    /// copied) or from the last run's results.
    enum class RunFrom { data, lastRun };
    /// Runs `work` on a copy of the computation (and, when `draws`, of the
    /// plot image) on the worker thread while the window goes on; the copy
    /// becomes the window's when it ends, and is dropped when it was
    /// stopped. False when stopped.
    bool runInBackground(const QString& name, RunFrom from, bool draws, const BackgroundWork& work);
    void showCommandProgress();
    /// The results of a command that ended become the window's.
    void adoptResults(Computation& done, bool withReport, const ImageCanvas* drawing);

    // Settings (umain_settings.cpp).
    void applySettings(const Settings& settings);
    void applyMethodStates(bool includeHarmNum);
    void writeSettingsFile();
    void FormClose();

    // Plot (umain_plot.cpp).
    void showPlotImage();
    /// What Save Plot and Copy Plot take: the plot the last command finished.
    const QImage& finishedPlotImage() const;
    bool plotMouseEvent(QObject* watched, QEvent* event);
    void hideSelection();
    /// Clears and, after a completed run, draws the plot with the margins as
    /// they are; a failure is reported to the user and the image keeps what
    /// was drawn.
    void redrawWithReport();
    void redrawPlotImage();
    void applyMargins(double left, double right, double top, double bottom);
    Canvas* plotCanvas();

    /// A loaded document becomes the data editor's, caret at the start.
    void showDataDocument(QTextDocument* document);
    /// Loads `name` into the data editor (an existing file); false when it
    /// could not be read (the user was told) or the load was cancelled.
    bool loadDataFile(const QString& name);

    // File > Recent Files (umain_files.cpp): a missing file chosen there is
    // removed from the list with a message.
    void openRecentFile(const QString& name);
    void rememberRecentFile(const QString& name);
    void showRecentFiles();

    QString programDir_;
    QString settingsPath_;
    bool settingsPerUser_ = false;
    Services& services_;
    Computation computation_;
    std::unique_ptr<TmainHost> host_;
    std::unique_ptr<PlotSurface> plotSurface_;
    std::unique_ptr<DocumentDisposer> disposer_;
    std::unique_ptr<DataTextCache> dataText_;        // what F9 reads of the data editor
    std::shared_ptr<const ReportLines> longReport_;  // what reportView shows
    std::shared_ptr<const DataLines> longData_;      // what dataView shows
    bool takingData_ = false;                        // the editor's text changes for the view
    bool maximizeOnShow_ = false;
    bool shownOnce_ = false;
    bool closed_ = false;
    bool computing_ = false;
    QTimer* progressTimer_ = nullptr;
    QShortcut* stopShortcut_ = nullptr;
    /// Last of the members: a command still running stops and its thread is
    /// joined before anything it uses goes.
    std::unique_ptr<BackgroundCommand> runner_;

    // Start directories of the three file dialogs.
    QString dataDirectory_, resultsDirectory_, plotDirectory_;
    /// Recent Files, newest first.
    QStringList recentFiles_;

public:
    // Components, by their names (each widget's objectName is the same).
    QTabWidget* pager = nullptr;
    Tdatapage* datapage = nullptr;  // owns the method panel's widgets
    QWidget* resultspage = nullptr;
    Tplotpage* plotpage = nullptr;  // owns the image, its frame, selection and handles
    QPlainTextEdit* datalist = nullptr;
    QTextEdit* results = nullptr;
    LinesView* reportView = nullptr;  // over `results`, for long reports
    LinesView* dataView = nullptr;    // over `datalist`, for long files
    QToolBar* tulbar1 = nullptr;
    QToolBar* tulbar3 = nullptr;
    QLabel* infoPanels[4] = {};
    QPushButton* commandStop = nullptr;  // shown while a computing command runs

    TmainActions actions;
    QMenu* recentMenu = nullptr;  // File > Recent Files
    QMenu* editor = nullptr;      // context menu of the editors and edit boxes
    QMenu* plotmenu = nullptr;    // context menu of the plot page and image
    QAction* hlavtul = nullptr;
    QAction* plottul = nullptr;
    QAction* infoshow = nullptr;

    Tabout* about = nullptr;
    Tfind* find = nullptr;
    Tsettings* settings = nullptr;
};

}  // namespace karvo
