/*
 * Builds the fixed-size modal dialog for report options, plot style and plot margins, and moves
 * its values between the widgets and a Controls record. There is no separate model: load() fills
 * the widgets, store() reads them back, the plot colours live in the preview shapes, and the
 * results font waits in three members. A change of size or width resizes its preview shape and
 * then lays out the preview again. Margins and the digit count leave the dialog as signals, while
 * the data font is applied straight to the data editor.
 */
#include "app/usettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/PreviewShape.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

// Hands back the pointer it was given, with its own type, so a widget can be created, named and
// assigned in one expression. Ownership stays with the parent passed to the widget's constructor.
template <class Widget>
Widget* named(Widget* widget, const char* name, const char* hint) {
    widget->setObjectName(name);
    widget->setToolTip(hint);
    return widget;
}

// The range goes in before the value because a spin box clamps setValue to its current range. The
// caller connects valueChanged afterwards, so the initial value triggers no handler.
QSpinBox* spinEdit(QWidget* parent, const char* name, const char* hint, int low, int high, int value) {
    auto* spin = named(new QSpinBox(parent), name, hint);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// The order of separatorItems matters: load() and store() exchange the position in this list, not
// its text.
QComboBox* separatorList(QWidget* parent, const char* name, const char* hint) {
    auto* list = named(new QComboBox(parent), name, hint);
    for (std::string_view item : separatorItems) list->addItem(qtText(item));
    return list;
}

void compact(QLayout* layout) {
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
}

// Rows of the preview: actuals, forecasts, intervals.
constexpr int previewWidth = 32, previewHeight = 72, previewRow = 24, barWidth = 23;

}  // namespace

// The three create functions have to run before the Change calls at the end, since those use the
// spin boxes and preview shapes made there. The widgets belong to the dialog through their Qt
// parents, so nothing is deleted by hand.
Tsettings::Tsettings(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("settings");
    setWindowTitle(" Settings");
    setModal(true);
    // A fixed border with only a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    CloseBut = named(new QPushButton("Close", this), "CloseBut", "Save settings and close the window");
    // As the default button it also answers Enter, so the keyboard takes the same route as a
    // click, through CloseButClick().
    CloseBut->setDefault(true);
    connect(CloseBut, &QPushButton::clicked, this, [this] { CloseButClick(); });
    where_ = new QLabel(this);
    where_->setObjectName("SettingsPath");
    where_->setWordWrap(true);
    QFont small = where_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    where_->setFont(small);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(createGeneral());
    // The stretch gives the path label the height left under the General group, room for a long
    // path to wrap into several lines.
    left->addWidget(where_, 1, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(createPlotStyle());
    right->addWidget(createMargins());
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(CloseBut);
    right->addLayout(closeRow);
    // Constructed with the dialog as parent, this becomes its top-level layout. Spare width goes
    // to the left column, stretch 1, while the plot column keeps its own width.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(6);
    columns->addLayout(left, 1);
    columns->addLayout(right, 0);

    // The spin boxes got their initial values before their signals were connected, so no handler
    // has run yet. These calls give the preview shapes their first size and place.
    ActualSizeChange();
    ForecastWidthChange();
    IntervalWidthChange();
    // Comes last because sizeHint() has to count all the content. The hint may grow beyond 480 by
    // 299 with larger fonts or longer labels, but the dialog is not made smaller than that.
    setFixedSize(sizeHint().expandedTo(QSize(480, 299)));
}

QWidget* Tsettings::createGeneral() {
    auto* group = new QGroupBox(" General ", this);
    auto* grid = new QGridLayout(group);
    compact(grid);
    DataDecSep = separatorList(group, "DataDecSep", "Decimal separator used in data");
    ResultsDecSep = separatorList(group, "ResultsDecSep", "Decimal separator used in results");
    digits = spinEdit(group, "digits", "Nubmer of digits used in results", 2, 14, 6);
    digits->findChild<QLineEdit*>()->setReadOnly(true);  // changed by its arrows only
    writes = named(new QCheckBox("Write out historical values and forecasts", group), "writes",
                   "Write out all actuals, forecasts and smoothed values");
    useformating = named(new QCheckBox("Use text formatting in results", group), "useformating",
                         "Use text formatting in results");
    useformating->setChecked(true);
    fitplot = named(new QCheckBox("Fit plot to window", group), "fitplot",
                    "Adjust plot size to window size automaticly");
    skipFailedTrials =
        named(new QCheckBox("Optimization skips constants that fail", group), "skipFailedTrials",
              "When optimizing, constants whose computation fails count as the worst "
              "choice instead of stopping the computation");
    DataFontBut = named(new QPushButton("Data font", group), "DataFontBut", "Set font used for data");
    ResultsFontBut =
        named(new QPushButton("Results font", group), "ResultsFontBut", "Set font used for results");
    connect(DataFontBut, &QPushButton::clicked, this, [this] { ChangeDataFont(); });
    connect(ResultsFontBut, &QPushButton::clicked, this, [this] { ChangeResultsFont(); });

    grid->addWidget(new QLabel("Data decimal separator :", group), 0, 0);
    grid->addWidget(DataDecSep, 0, 1);
    grid->addWidget(new QLabel("Results decimal separator :", group), 1, 0);
    grid->addWidget(ResultsDecSep, 1, 1);
    grid->addWidget(new QLabel("Number of digits in results :", group), 2, 0);
    grid->addWidget(digits, 2, 1, Qt::AlignLeft);
    grid->addWidget(writes, 3, 0, 1, 2);
    grid->addWidget(useformating, 4, 0, 1, 2);
    grid->addWidget(fitplot, 5, 0, 1, 2);
    grid->addWidget(skipFailedTrials, 6, 0, 1, 2);
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(DataFontBut);
    fonts->addWidget(ResultsFontBut);
    grid->addLayout(fonts, 7, 0, 1, 2);
    return group;
}

QWidget* Tsettings::createPlotStyle() {
    auto* group = new QGroupBox(" Plot style ", this);
    auto* grid = new QGridLayout(group);
    compact(grid);
    PlotActual = named(new QCheckBox("Actuals", group), "PlotActual", "Plot actuals");
    PlotForecast =
        named(new QCheckBox("Forecasts", group), "PlotForecast", "Plot forecasts and smoothed values");
    PlotInterval = named(new QCheckBox("Intervals", group), "PlotInterval", "Plot prediction intervals");
    for (QCheckBox* box : {PlotActual, PlotForecast, PlotInterval}) box->setChecked(true);
    ActualSize = spinEdit(group, "ActualSize", "Diametr of actuals circles", 3, 15, 6);
    ForecastWidth = spinEdit(group, "ForecastWidth", "Width of forecasts line", 1, 5, 1);
    IntervalWidth = spinEdit(group, "IntervalWidth", "Width of prediction intervals lines", 1, 5, 1);
    // Connected only after spinEdit() has set the starting values: the handlers use shapes that
    // are created further down, and an earlier signal would reach pointers not yet set.
    connect(ActualSize, &QSpinBox::valueChanged, this, [this] { ActualSizeChange(); });
    connect(ForecastWidth, &QSpinBox::valueChanged, this, [this] { ForecastWidthChange(); });
    connect(IntervalWidth, &QSpinBox::valueChanged, this, [this] { IntervalWidthChange(); });
    ActColBut = named(new QPushButton("color", group), "ActColBut", "Set color of actuals");
    ForColBut = named(new QPushButton("color", group), "ForColBut",
                      "Set color of forecasts and smoothed values");
    IntColBut = named(new QPushButton("color", group), "IntColBut", "Set color of prediction intervals");
    BackColBut = named(new QPushButton("color", group), "BackColBut", "Set color of plot background");
    connect(ActColBut, &QPushButton::clicked, this, [this] { ActColButClick(); });
    connect(ForColBut, &QPushButton::clicked, this, [this] { ForColButClick(); });
    connect(IntColBut, &QPushButton::clicked, this, [this] { IntColButClick(); });
    connect(BackColBut, &QPushButton::clicked, this, [this] { BackColButClick(); });

    // This shape is both the swatch for the background colour and the parent of the other three,
    // so their positions in arrangePreview() count from its top left corner.
    background = named(new PreviewShape("background", PreviewShape::Kind::rectangle, group),
                       "background", "Plot style preview");
    // The height of 72 is three rows of 24, one for each kind of series. arrangePreview() relies
    // on that split.
    background->setFixedSize(previewWidth, previewHeight);
    background->setBrush(Qt::white);
    background->setPen(Qt::black, 1);
    ActualShape = new PreviewShape("ActualShape", PreviewShape::Kind::circle, background);
    ForecastLine = new PreviewShape("ForecastLine", PreviewShape::Kind::rectangle, background);
    IntervalLine = new PreviewShape("IntervalLine", PreviewShape::Kind::rectangle, background);
    for (PreviewShape* shape : {ActualShape, ForecastLine, IntervalLine}) shape->setToolTip("Preview");
    // The circle shows its colour in the outline, the bars in their fill. load(), store() and
    // chooseColour() follow the same split, so a change here has to be made there too.
    ActualShape->setPen(Qt::blue, 1);
    ForecastLine->setPen(Qt::black, 0);
    ForecastLine->setBrush(Qt::red);
    IntervalLine->setPen(Qt::black, 0);
    IntervalLine->setBrush(QColor(0, 193, 0));

    auto* sizes = new QLabel("size/width", group);
    grid->addWidget(sizes, 0, 1, Qt::AlignCenter);
    // One line per table row, in the order checkbox or label, size, colour button. The background
    // has no size, and its null entry leaves that cell empty.
    QWidget* rows[4][3] = {{PlotActual, ActualSize, ActColBut},
                           {PlotForecast, ForecastWidth, ForColBut},
                           {PlotInterval, IntervalWidth, IntColBut},
                           {new QLabel("Background", group), nullptr, BackColBut}};
    // Shifted down by one because row 0 of the grid holds the "size/width" heading.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (rows[r][c]) grid->addWidget(rows[r][c], r + 1, c);
    for (QPushButton* button : {ActColBut, ForColBut, IntColBut, BackColBut})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance("color") + 20);
    // Spans grid rows 1 to 3, beside the three series it previews; the Background row below stays
    // outside it.
    grid->addWidget(background, 1, 3, 3, 1, Qt::AlignCenter);
    return group;
}

QWidget* Tsettings::createMargins() {
    auto* group = new QGroupBox(" Plot margins ", this);
    auto* grid = new QGridLayout(group);
    compact(grid);
    // The boxes take any text; it is parsed and checked only when Apply is pressed.
    auto edit = [group](const char* name, const char* hint) {
        auto* box = named(new QLineEdit(group), name, hint);
        box->setFixedWidth(70);
        return box;
    };
    TopMargin = edit("TopMargin", "Top");
    LeftMargin = edit("LeftMargin", "Left");
    RightMargin = edit("RightMargin", "Right");
    BottomMargin = edit("BottomMargin", "Bottom");
    ApplyMarginsBut =
        named(new QPushButton("Apply", group), "ApplyMarginsBut", "Replot with actual margin values");
    ApplyMarginsBut->setFixedWidth(70);
    connect(ApplyMarginsBut, &QPushButton::clicked, this, [this] { ApplyMarginsButClick(); });
    // The boxes stand around Apply as the margins stand around the plot: top above, left and right
    // beside, bottom below.
    grid->addWidget(TopMargin, 0, 1);
    grid->addWidget(LeftMargin, 1, 0);
    grid->addWidget(ApplyMarginsBut, 1, 1);
    grid->addWidget(RightMargin, 1, 2);
    grid->addWidget(BottomMargin, 2, 1);
    return group;
}

void Tsettings::setSettingsPath(const QString& path, bool perUser) {
    where_->setText((perUser ? QString("The settings are kept in your configuration directory:\n")
                             : QString("The settings are kept beside the program:\n")) +
                    path + "\nThey are saved when the program closes.");
    where_->setToolTip(path);
}

// --- Values -------------------------------------------------------------------------

void Tsettings::load(const Controls& c) {
    // An index from outside is forced onto the first two items: 5 becomes 1 and -1 becomes 0.
    // Unclamped, -1 would leave the list with no selection.
    DataDecSep->setCurrentIndex(std::clamp(c.DataDecSep, 0, 1));
    ResultsDecSep->setCurrentIndex(std::clamp(c.ResultsDecSep, 0, 1));
    // The spin box clamps to its range of 2 to 14, so a value of 20 shows as 14, and store() then
    // returns 14.
    digits->setValue(c.digits);
    writes->setChecked(c.writes);
    useformating->setChecked(c.useformating);
    fitplot->setChecked(c.fitplot);
    skipFailedTrials->setChecked(c.skipFailedTrials);
    // No widget shows the results font, so it is kept in members until store() hands it on or
    // ChangeResultsFont() replaces it.
    resultsFontName_ = qtText(c.resultsFontName);
    resultsFontSize_ = c.resultsFontSize;
    resultsFontColor_ = qtColor(c.resultsFontColor);

    const PlotStyle& p = c.plot;
    PlotActual->setChecked(p.PlotActual);
    PlotForecast->setChecked(p.PlotForecast);
    PlotInterval->setChecked(p.PlotInterval);
    ActualSize->setValue(p.ActualSize);
    ForecastWidth->setValue(p.ForecastWidth);
    IntervalWidth->setValue(p.IntervalWidth);
    // The preview always matches the values, also when a value did not change.
    ActualSizeChange();
    ForecastWidthChange();
    IntervalWidthChange();
    // Runs after ActualSizeChange(), which sets the outline width for the new size; only the
    // colour is replaced here and that width is passed back unchanged.
    ActualShape->setPen(qtColor(p.actualColor), ActualShape->penWidth());
    ForecastLine->setBrush(qtColor(p.forecastColor));
    IntervalLine->setBrush(qtColor(p.intervalColor));
    background->setBrush(qtColor(p.backgroundColor));
}

// Overwrites only the fields this dialog edits and leaves the rest of the record as the caller
// filled it. It can be called at any time, whether or not the dialog is open.
void Tsettings::store(Controls& c) const {
    c.DataDecSep = DataDecSep->currentIndex();
    c.ResultsDecSep = ResultsDecSep->currentIndex();
    c.digits = digits->value();
    c.writes = writes->isChecked();
    c.useformating = useformating->isChecked();
    c.fitplot = fitplot->isChecked();
    c.skipFailedTrials = skipFailedTrials->isChecked();
    c.resultsFontName = coreText(resultsFontName_);
    c.resultsFontSize = resultsFontSize_;
    c.resultsFontColor = coreColor(resultsFontColor_);

    PlotStyle& p = c.plot;
    p.PlotActual = PlotActual->isChecked();
    p.PlotForecast = PlotForecast->isChecked();
    p.PlotInterval = PlotInterval->isChecked();
    p.ActualSize = ActualSize->value();
    p.ForecastWidth = ForecastWidth->value();
    p.IntervalWidth = IntervalWidth->value();
    // The preview shapes are the only place where the chosen colours are kept: the pen for
    // actuals, the brush for the other three.
    p.actualColor = coreColor(ActualShape->penColor());
    p.forecastColor = coreColor(ForecastLine->brushColor());
    p.intervalColor = coreColor(IntervalLine->brushColor());
    p.backgroundColor = coreColor(background->brushColor());
}

// Shows the texts exactly as given. They need the decimal separator that will be in force at
// Apply, since parseEditReal() reads them back then.
void Tsettings::setMarginTexts(const QString& left, const QString& right, const QString& top,
                               const QString& bottom) {
    LeftMargin->setText(left);
    RightMargin->setText(right);
    TopMargin->setText(top);
    BottomMargin->setText(bottom);
}

// --- Preview ------------------------------------------------------------------------

void Tsettings::arrangePreview() {
    // Centres each shape in its own row from its current size, so it has to run after every
    // resize. With a circle of 6, x is (32 - 6) / 2 = 13 and y is (24 - 6) / 2 = 9.
    const int d = ActualShape->width();
    ActualShape->move((previewWidth - d) / 2, (previewRow - d) / 2);
    // Integer division puts the 23-wide bar at x = 4. A bar 2 high in the second row lands at y =
    // 24 + (24 - 2) / 2 = 35.
    ForecastLine->move((previewWidth - barWidth) / 2,
                       previewRow + (previewRow - ForecastLine->height()) / 2);
    // The third row starts at 2 * 24 = 48, so a bar 2 high lands at y = 59.
    IntervalLine->move((previewWidth - barWidth) / 2,
                       2 * previewRow + (previewRow - IntervalLine->height()) / 2);
}

// The outline width depends on the diameter, so both change together; the colour is read back from
// the shape because setPen() takes the two at once. The largest diameter, 15, still fits the row
// of 24.
void Tsettings::ActualSizeChange() {
    const int d = ActualSize->value();
    ActualShape->setFixedSize(d, d);
    ActualShape->setPen(ActualShape->penColor(), actualsOutlineWidth(d));
    arrangePreview();
}

void Tsettings::ForecastWidthChange() {
    // The bar is one pixel higher than the chosen width: 1 gives 2 and 5 gives 6.
    ForecastLine->setFixedSize(barWidth, ForecastWidth->value() + 1);
    arrangePreview();
}

void Tsettings::IntervalWidthChange() {
    IntervalLine->setFixedSize(barWidth, IntervalWidth->value() + 1);
    arrangePreview();
}

// Recolours one preview shape, which is also where store() will read the colour. The outline flag
// picks the pen or the brush, and must match the one store() reads for that shape. When the colour
// dialog returns nothing, the shape keeps its colour.
void Tsettings::chooseColour(PreviewShape* shape, bool outline) {
    const QColor current = outline ? shape->penColor() : shape->brushColor();
    if (std::optional<QColor> chosen = services_.chooseColor(current)) {
        if (outline)
            shape->setPen(*chosen, shape->penWidth());
        else
            shape->setBrush(*chosen);
    }
}

// True because the circle carries its colour in the pen; the bars and the background below use the
// brush.
void Tsettings::ActColButClick() { chooseColour(ActualShape, true); }
void Tsettings::ForColButClick() { chooseColour(ForecastLine, false); }
void Tsettings::IntColButClick() { chooseColour(IntervalLine, false); }
void Tsettings::BackColButClick() { chooseColour(background, false); }

// --- Fonts --------------------------------------------------------------------------

void Tsettings::ChangeDataFont() {
    // Without a data editor there is no font to start from and nothing to apply the choice to.
    if (!dataEditor_) return;
    // The dialog opens with no face preselected; size and style are the editor's.
    QFont initial = dataEditor_->font();
    initial.setFamily(QString());
    const QColor colour = dataEditor_->palette().color(QPalette::Text);
    std::optional<FontChoice> choice = services_.chooseFont({initial, colour}, 8, 14);
    if (!choice) return;
    // One font for the whole text; the caret stays, nothing is left selected.
    QFont font = choice->font;
    // The dialog was opened with an empty family, so an empty one coming back means that only
    // size, style or colour was chosen; the editor's present face is kept.
    if (font.family().isEmpty()) font.setFamily(dataEditor_->font().family());  // no face picked
    // If the chosen face is missing on this system, the hint steers Qt to a fixed-pitch
    // substitute, which keeps columns of data aligned.
    font.setStyleHint(QFont::TypeWriter);
    dataEditor_->setFont(font);
    // Changes a copy of the palette and sets it back, so the editor's other colours survive.
    QPalette palette = dataEditor_->palette();
    palette.setColor(QPalette::Text, choice->color);
    dataEditor_->setPalette(palette);
    // textCursor() returns a copy, so clearing its selection has no effect on the editor until
    // setTextCursor() puts it back.
    QTextCursor caret = dataEditor_->textCursor();
    caret.clearSelection();
    dataEditor_->setTextCursor(caret);
}

// Changes only the dialog's members, not a text on screen: the new font reaches others through
// store(). Cancelling leaves all three members as they were.
void Tsettings::ChangeResultsFont() {
    const FontChoice initial{QFont(resultsFontName_, resultsFontSize_), resultsFontColor_};
    std::optional<FontChoice> choice = services_.chooseFont(initial, 8, 14);
    if (!choice) return;
    resultsFontName_ = choice->font.family();
    // pointSize() is -1 for a font whose size was given in pixels; the earlier size is kept then.
    resultsFontSize_ = choice->font.pointSize() > 0 ? choice->font.pointSize() : resultsFontSize_;
    resultsFontColor_ = choice->color;
}

// --- Margins and closing --------------------------------------------------------------

void Tsettings::ApplyMarginsButClick() {
    // With the decimal separator that opening the dialog set: the results one.
    auto read = [](const QLineEdit* box) { return parseEditReal(coreText(box->text())); };
    // Each box gives no value when its text does not parse as a number, so an unreadable entry
    // stays distinct from a zero.
    const std::optional<double> left = read(LeftMargin), right = read(RightMargin),
                                top = read(TopMargin), bottom = read(BottomMargin);
    // The presence tests come first, so no empty optional is dereferenced. Both orders are strict:
    // left 5 with right 5 is refused, while left 0, right 1, bottom 0, top 1 passes. Written as a
    // negated "less than", the test also refuses NaN, which "greater or equal" would let through.
    if (!left || !right || !top || !bottom || !(*left < *right) || !(*bottom < *top)) {
        services_.beep();
        services_.showError("Invalid plot margins values.");
        return;
    }
    // Sent only with four usable values, in the order left, right, top, bottom; after an error the
    // texts stay in the boxes to be corrected.
    emit marginsApplied(*left, *right, *top, *bottom);
}

// The signal goes out before accept(), so directly connected receivers have the digits while the
// dialog is still open.
void Tsettings::CloseButClick() {
    emit closedWithDigits(digits->value());
    accept();
}

void Tsettings::keyPressEvent(QKeyEvent* event) {
    // Esc presses Close, which copies the digits; the close box does not.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Esc with reject(), closing without the signal; clicking the button
        // and returning keeps that from happening.
        CloseBut->click();
        return;
    }
    // Other keys keep the standard dialog behaviour, including Enter for the default button.
    QDialog::keyPressEvent(event);
}

}  // namespace karvo
