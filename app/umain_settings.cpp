// The settings file: start reads it into the controls once, FormClose writes
// the controls back once. The key table itself is core/Settings.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include "app/PlotImage.h"
#include "app/PlotPageParts.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "app/SettingsLocation.h"
#include "app/ufind.h"
#include "app/umain.h"
#include "app/usettings.h"
#include "core/IniFile.h"
#include "core/MethodList.h"
#include "core/NumberText.h"

namespace karvo {

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

/// A window stored on a screen that is no longer there opens where it would
/// by default instead of out of sight.
QRect onSomeScreen(QRect stored) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(stored)) return stored;
    QRect fallback(120, 50, stored.width(), stored.height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        fallback.moveTopLeft(screen->availableGeometry().topLeft() + QPoint(120, 50));
    return fallback;
}

}  // namespace

void Tmain::start() {
    // Until a command sets it, the separator is the operating system's: the
    // texts read through des() show with it.
    decimalSeparator = systemDecimalSeparator();
    const SettingsLocation location = locateSettings(programDir_);
    settingsPath_ = QFile::decodeName(location.path.c_str());
    settingsPerUser_ = location.perUser;
    settings->setSettingsPath(settingsPath_, settingsPerUser_);
    IniFile ini = IniFile::load(location.readPath);
    applySettings(readSettings(ini, localPath(programDir_)));
}

void Tmain::applySettings(const Settings& s) {
    const Controls& c = s.controls;
    ComputationState& state = computation_.state;

    // The data page.
    datapage->load(c);

    // The settings dialog's part: report options, digits, plot style, results font.
    settings->load(c);

    state.plotScaleX = 1;
    state.plotOffsetX = 0;
    state.plotScaleY = 1;
    state.plotOffsetY = 0;

    setGeometry(onSomeScreen(QRect(s.window.left, s.window.top, s.window.width, s.window.height)));
    maximizeOnShow_ = s.window.maximized;

    // Each bar: the tick set to the opposite, then the click toggles it back
    // and shows or hides the bar.
    hlavtul->setChecked(!s.window.mainToolbar);
    hlavtul->trigger();
    plottul->setChecked(!s.window.plotToolbar);
    plottul->trigger();
    infoshow->setChecked(!s.window.statusBar);
    infoshow->trigger();

    pager->setCurrentWidget(datapage);
    state.resultDigits = std::uint8_t(c.digits);

    recentFiles_.clear();
    for (const std::string& file : s.recentFiles)
        if (!file.empty()) recentFiles_ << qtText(file);
    showRecentFiles();

    dataDirectory_ = qtText(s.dataDirectory);
    resultsDirectory_ = qtText(s.resultsDirectory);
    plotDirectory_ = qtText(s.plotDirectory);

    // Data font, on the whole text, nothing selected.
    QFont dataFont(qtText(s.dataFont.name), s.dataFont.size);
    dataFont.setStyleHint(QFont::TypeWriter);
    if (s.dataFont.bold) dataFont.setBold(true);
    if (s.dataFont.italic) dataFont.setItalic(true);
    datalist->setFont(dataFont);
    QPalette dataPalette = datalist->palette();
    dataPalette.setColor(QPalette::Text, qtColor(s.dataFont.color));
    datalist->setPalette(dataPalette);
    QTextCursor caret = datalist->textCursor();
    caret.clearSelection();
    datalist->setTextCursor(caret);

    // Results font: the editor's font and its default text attributes.
    QFont resultsFont(qtText(c.resultsFontName), c.resultsFontSize);
    results->setFont(resultsFont);
    results->document()->setDefaultFont(resultsFont);
    QPalette resultsPalette = results->palette();
    resultsPalette.setColor(QPalette::Text, qtColor(c.resultsFontColor));
    results->setPalette(resultsPalette);
    results->setTextColor(qtColor(c.resultsFontColor));

    pageshow();
    MetOptChange();
    UseAllClick();
    if (traitsOfCode(state.methodCode).seasons) UseHarmClick();

    plotpage->ramecek->setGeometry(QRect(plotOrigin(), QSize(s.plotWidth, s.plotHeight)));
    EndResize();

    state.plotLeft = 0;
    state.plotRight = 1;
    state.plotTop = 1;
    state.plotBottom = 0;
}

Settings Tmain::currentSettings() const {
    Settings s;
    s.controls = currentControls();
    s.controls.digits = computation_.state.resultDigits;

    s.window.maximized = isMaximized();
    s.window.mainToolbar = !tulbar1->isHidden();
    s.window.plotToolbar = !tulbar3->isHidden();
    s.window.statusBar = !statusBar()->isHidden();
    // The restored window's place and size, also when it is maximized.
    QRect normal = normalGeometry();
    if (normal.isEmpty()) normal = geometry();
    s.window.left = normal.x();
    s.window.top = normal.y();
    s.window.width = normal.width();
    s.window.height = normal.height();

    const QImage& image = plotpage->grafikus->image();
    QSize plot = image.isNull() ? plotpage->ramecek->size() : image.size();
    s.plotWidth = plot.width();
    s.plotHeight = plot.height();

    s.dataDirectory = coreText(dataDirectory_);
    s.resultsDirectory = coreText(resultsDirectory_);
    s.plotDirectory = coreText(plotDirectory_);
    for (qsizetype i = 0; i < recentFiles_.size() && i < qsizetype(s.recentFiles.size()); ++i)
        s.recentFiles[size_t(i)] = coreText(recentFiles_[i]);

    const QFont dataFont = datalist->font();
    s.dataFont.name = coreText(dataFont.family());
    s.dataFont.size = dataFont.pointSize() > 0 ? dataFont.pointSize() : 10;
    s.dataFont.bold = dataFont.bold();
    s.dataFont.italic = dataFont.italic();
    s.dataFont.color = coreColor(datalist->palette().color(QPalette::Text));
    return s;
}

void Tmain::writeSettingsFile() {
    // Keys of other programs or later versions in the file stay as they are.
    IniFile ini = IniFile::load(localPath(settingsPath_));
    writeSettings(currentSettings(), ini);
    if (settingsPerUser_) QDir().mkpath(QFileInfo(settingsPath_).absolutePath());
    std::string reason;
    if (!ini.save(localPath(settingsPath_), reason))
        services_.showError("The settings could not be saved in \"" + settingsPath_ +
                            "\": " + qtText(reason) + ".");
}

void Tmain::FormClose() {
    writeSettingsFile();
    find->close();
}

}  // namespace karvo
