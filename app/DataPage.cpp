/*
 * Builds the page once in its constructor, the data editor on the left and a scrolling column of
 * method controls on the right, and afterwards moves the controls' contents to and from a Controls
 * record. load writes a record into the controls and readControls collects one from them; the
 * editor's text is not part of either. A change of method or of an "optimize" box is only
 * signalled from here, and the enabled states follow when applyMethodStates is called, which reads
 * the page back through readControls and applies the rule's answer. "Use all" and "Harmonics"
 * switch their dependent box directly.
 */
#include "app/DataPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/QtText.h"
#include "core/Lists.h"
#include "input/MethodSettings.h"

namespace karvo {

namespace {

// Entries keep the order of the array, so a list's current index is also the index into that
// array; load and readControls rely on this when they exchange plain indices. Entries are
// appended, so a second call on the same list would double them.
template <std::size_t N>
void fillList(QComboBox* list, const std::array<std::string_view, N>& items) {
    for (std::string_view item : items) list->addItem(qtText(item));
}

// Hands back the same pointer in its own type, so that a control can be made, named and stored in
// its member in one expression. Without a hint the control gets no tooltip.
template <class Widget>
Widget* named(Widget* widget, const char* name, const char* hint = nullptr) {
    widget->setObjectName(name);
    if (hint) widget->setToolTip(hint);
    return widget;
}

/// The panel stands beside the data editor: little room to spare.
void compact(QLayout* layout) {
    layout->setContentsMargins(6, 2, 6, 3);
    layout->setSpacing(2);
    // setSpacing on a grid sets both directions, so the wider gap between columns has to be set
    // after it or it would go back to 2.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) grid->setHorizontalSpacing(6);
}

// A name is given to the captions that applyMethodStates greys and that are therefore kept as
// members; the other captions stay anonymous.
QLabel* label(const char* text, QWidget* parent, const char* name = nullptr) {
    auto* caption = new QLabel(text, parent);
    if (name) caption->setObjectName(name);
    return caption;
}

}  // namespace

Tdatapage::Tdatapage(QWidget* parent) : QWidget(parent) {
    setObjectName("datapage");
    QWidget* page = this;

    datalist = named(new QPlainTextEdit(page), "datalist");
    // One line of data stays one row on the screen, however long it is.
    datalist->setLineWrapMode(QPlainTextEdit::NoWrap);
    datalist->setTabChangesFocus(false);  // tabs separate time and value
    QFont fixed("Courier New", 10);
    // Where Courier New is not installed, the hint makes Qt look for another typewriter face, so
    // that columns still line up.
    fixed.setStyleHint(QFont::TypeWriter);
    datalist->setFont(fixed);

    auto* panel = new QScrollArea(page);
    panel->setObjectName("methodpanel");
    panel->setFrameShape(QFrame::NoFrame);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is stretched to the width of the scroll area. With the horizontal bar switched
    // off, anything wider could not be reached, hence the fixed width below.
    panel->setWidgetResizable(true);
    QWidget* controls = createMethodPanel();
    panel->setWidget(controls);
    // Equal minimum and maximum fix the width: a hint of 300 pixels gives 318. The hint is only
    // right once the panel is filled, so createMethodPanel must have run before.
    panel->setMinimumWidth(controls->sizeHint().width() + 18);
    panel->setMaximumWidth(controls->sizeHint().width() + 18);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // Stretch 1 against 0: when the window grows, the editor takes all the extra width.
    layout->addWidget(datalist, 1);
    layout->addWidget(panel, 0);
}

// The panel is made without a parent; setWidget in the constructor hands it to the scroll area,
// which then owns it with everything inside.
QWidget* Tdatapage::createMethodPanel() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 2, 0);
    column->setSpacing(2);

    // The boxes start as children of the panel. Adding one to the layout of a group box makes that
    // group its parent, so it is then shown, disabled and deleted with the group.
    auto editBox = [panel](const char* name, const char* hint) {
        auto* box = named(new QLineEdit(panel), name, hint);
        box->setFixedWidth(64);
        return box;
    };
    auto optimize = [panel](const char* name) {
        return named(new QCheckBox("optimize", panel), name, "Choose value of parameter optimaly");
    };

    // Method, transformation, criterion: each caption above its list.
    method = named(new QComboBox(panel), "method", "Smoothing and forecasting method");
    fillList(method, methodItems);
    transformation =
        named(new QComboBox(panel), "transformation", "Transformation used before method itself");
    fillList(transformation, transformationItems);
    criterion = named(new QComboBox(panel), "criterion", "Criterion for optimal parameters selection");
    fillList(criterion, criterionItems);
    LabCrit = label("Optimization criterion :", panel, "LabCrit");
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(label("Method :", panel));
    methodRow->addWidget(method, 1);
    column->addLayout(methodRow);
    auto* lists = new QGridLayout;
    lists->setVerticalSpacing(0);
    lists->addWidget(label("Transformation :", panel), 0, 0);
    lists->addWidget(LabCrit, 0, 1);
    lists->addWidget(transformation, 1, 0);
    lists->addWidget(criterion, 1, 1);
    column->addLayout(lists);

    // " Parameters ": the four constants with their "optimize" boxes.
    auto* parameters = new QGroupBox(" Parameters ", panel);
    auto* grid = new QGridLayout(parameters);
    compact(grid);
    alfat = editBox("alfat", "Specified alpha value");
    gamat = editBox("gamat", "Specified gamma value");
    dampt = editBox("dampt", "Specified damping constant value");
    deltat = editBox("deltat", "Specified delta value");
    optalfa = optimize("optalfa");
    optgama = optimize("optgama");
    optdamp = optimize("optdamp");
    optdelta = optimize("optdelta");
    LabGama = label("Gamma smoothing constant :", parameters, "LabGama");
    LabDamp = label("Damping constant :", parameters, "LabDamp");
    LabDelta = label("Delta smoothing constant :", parameters, "LabDelta");
    // One row for each constant: caption, value, "optimize" box, placed in the grid at the same
    // row and column as here. The alpha caption has no member because its state is never changed.
    QWidget* rows[4][3] = {{label("Alpha smoothing constant :", parameters), alfat, optalfa},
                           {LabGama, gamat, optgama},
                           {LabDamp, dampt, optdamp},
                           {LabDelta, deltat, optdelta}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) grid->addWidget(rows[r][c], r, c);
    column->addWidget(parameters);

    // " Seasonality ".
    SeasLab = named(new QGroupBox(" Seasonality ", panel), "SeasLab");
    auto* seasons = new QGridLayout(SeasLab);
    compact(seasons);
    PerLab = label("Period length :", SeasLab, "PerLab");
    periodt = named(new QComboBox(SeasLab), "periodt", "Length of the period");
    periodt->setEditable(true);
    // The user may type a period that is not in the list, and Enter does not add it there. The
    // text is therefore what counts, not the index: load uses setEditText and readControls uses
    // currentText.
    periodt->setInsertPolicy(QComboBox::NoInsert);
    fillList(periodt, periodItems);
    periodt->setFixedWidth(64);
    UseInd = named(new QRadioButton("Seasonal indeces", SeasLab), "UseInd", "How to model seasonality");
    UseHarm = named(new QRadioButton("Harmonics :", SeasLab), "UseHarm", "How to model seasonality");
    HarmNum = named(new QSpinBox(SeasLab), "HarmNum", "Number of full harmonics used");
    // The spin box forces values into this range, also those set by load: 0 becomes 1 and 25
    // becomes 20.
    HarmNum->setRange(1, 20);
    HarmNum->findChild<QLineEdit*>()->setReadOnly(true);  // changed by its arrows only
    UseAdit = named(new QRadioButton("Additive", SeasLab), "UseAdit",
                    "Use aditive or multiplicative seasonality");
    UseMult = named(new QRadioButton("Multiplicative", SeasLab), "UseMult",
                    "Use aditive or multiplicative seasonality");
    // Radio buttons with the same parent exclude each other, and all four here belong to SeasLab.
    // Two groups split them into independent pairs; without them, choosing "Additive" would clear
    // "Seasonal indeces".
    auto* form = new QButtonGroup(SeasLab);
    form->addButton(UseInd);
    form->addButton(UseHarm);
    auto* kind = new QButtonGroup(SeasLab);
    kind->addButton(UseAdit);
    kind->addButton(UseMult);
    UseInd->setChecked(true);
    UseAdit->setChecked(true);
    seasons->addWidget(PerLab, 0, 0);
    seasons->addWidget(periodt, 0, 1);
    seasons->addWidget(UseInd, 1, 0);
    auto* harmonics = new QHBoxLayout;
    harmonics->addWidget(UseHarm);
    harmonics->addWidget(HarmNum);
    seasons->addLayout(harmonics, 1, 1);
    seasons->addWidget(UseAdit, 2, 0);
    seasons->addWidget(UseMult, 2, 1);
    column->addWidget(SeasLab);

    // " Initialization ".
    auto* initialization = new QGroupBox(" Initialization ", panel);
    auto* init = new QHBoxLayout(initialization);
    compact(init);
    initcount = editBox("initcount", "Number of observations used for initialization");
    initcount->setText("10");
    UseAll = named(new QCheckBox("Use all", initialization), "UseAll",
                   "Use all available observations for initialization");
    init->addWidget(label("Number of observations used :", initialization));
    init->addWidget(initcount);
    init->addWidget(UseAll);
    column->addWidget(initialization);

    // " Forecasts parametrs ".
    auto* forecasts = new QGroupBox(" Forecasts parametrs ", panel);
    auto* fore = new QGridLayout(forecasts);
    compact(fore);
    horizt = editBox("horizt", "Time horizon for future forecasts");
    stept = editBox("stept", "Time step for future forecasts");
    percents = named(new QComboBox(forecasts), "percents", "Confidence level of prediction intervals");
    fillList(percents, confidenceItems);
    // The fifth entry of confidenceItems, until load sets the stored index.
    percents->setCurrentIndex(4);
    fore->addWidget(label("Forecasting horizon :", forecasts), 0, 0);
    fore->addWidget(horizt, 0, 1);
    fore->addWidget(label("Forecasting step :", forecasts), 1, 0);
    fore->addWidget(stept, 1, 1);
    fore->addWidget(label("Prediction intervals :", forecasts), 2, 0);
    fore->addWidget(percents, 2, 1);
    // Column 2 holds no control; it takes the spare width, so captions and boxes stay together on
    // the left.
    fore->setColumnStretch(2, 1);
    column->addWidget(forecasts);
    // Spare height gathers below the last group instead of spreading the groups apart.
    column->addStretch(1);

    // Design-time texts; the settings file replaces them at start.
    alfat->setText("0,2");
    gamat->setText("0,2");
    deltat->setText("0,2");
    dampt->setText("1");
    horizt->setText("10");
    stept->setText("1");

    for (QLineEdit* box : {alfat, gamat, dampt, deltat, initcount, horizt, stept}) {
        // This policy replaces Qt's own edit menu with a signal. The lambda copies the pointer
        // `box`, so each connection goes on reporting its own box after the loop has moved on.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { emit editMenuRequested(box, at); });
    }
    // The connections come last, so filling the lists and setting the first values above triggers
    // none of them. These signals also fire for changes made in code, not only for the user's
    // clicks.
    connect(method, &QComboBox::currentIndexChanged, this, &Tdatapage::methodOptionsChanged);
    for (QCheckBox* box : {optalfa, optgama, optdamp, optdelta})
        connect(box, &QCheckBox::toggled, this, &Tdatapage::methodOptionsChanged);
    connect(UseAll, &QCheckBox::toggled, this, [this] { UseAllClick(); });
    connect(UseHarm, &QRadioButton::toggled, this, [this] { UseHarmClick(); });

    return panel;
}

// --- Enabled states -------------------------------------------------------------

void Tdatapage::applyMethodStates(std::uint8_t& methodCode, bool includeHarmNum) {
    // The record carries the present enabled states as well as texts and ticks, so the rule is
    // given the state left by the previous call. Fields that readControls does not fill keep the
    // defaults of Controls.
    Controls controls;
    readControls(controls);
    const MethodControlStates s = methodControlStates(controls, methodCode);
    methodCode = s.methodCode;
    // In the alpha row only the value box is switched; its caption and its "optimize" box are left
    // as they are.
    alfat->setEnabled(s.alfat);
    LabGama->setEnabled(s.LabGama);
    optgama->setEnabled(s.optgama);
    gamat->setEnabled(s.gamat);
    LabDamp->setEnabled(s.LabDamp);
    optdamp->setEnabled(s.optdamp);
    dampt->setEnabled(s.dampt);
    LabDelta->setEnabled(s.LabDelta);
    optdelta->setEnabled(s.optdelta);
    deltat->setEnabled(s.deltat);
    // Disabling the group box alone would already disable what it contains; setting each control
    // too keeps its own flag in step. The list type is spelled out because pointers to different
    // widget classes give no common type to deduce.
    for (QWidget* seasonal :
         std::initializer_list<QWidget*>{SeasLab, PerLab, periodt, UseHarm, UseInd, UseAdit, UseMult})
        seasonal->setEnabled(s.seasonality);
    // With seasonality on and "Seasonal indeces" chosen, the short form leaves HarmNum enabled,
    // while the full one takes the rule's separate answer for it. A later toggle of UseHarm
    // overrides either through UseHarmClick.
    if (includeHarmNum)
        HarmNum->setEnabled(s.HarmNum);
    else
        HarmNum->setEnabled(s.seasonality);
    LabCrit->setEnabled(s.LabCrit);
    criterion->setEnabled(s.LabCrit);
    // Black when enabled, grey when not, in every state of the list.
    QPalette palette = criterion->palette();
    const QColor colour = qtColor(s.criterionColor);
    // Which of the two roles paints the text of a list depends on the widget style, so both get
    // the colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    criterion->setPalette(palette);
    initcount->setEnabled(s.initcount);
}

// Only the access is blocked: the number in the box stays, and readControls still returns it while
// "Use all" is ticked.
void Tdatapage::UseAllClick() { initcount->setEnabled(!UseAll->isChecked()); }

// Choosing "Seasonal indeces" arrives here too, because the button group then unticks UseHarm and
// its toggled signal fires. While SeasLab is disabled the spin box stays disabled, whatever is set
// here.
void Tdatapage::UseHarmClick() { HarmNum->setEnabled(UseHarm->isChecked()); }

// --- The settings read at start -----------------------------------------------------

void Tdatapage::load(const Controls& c) {
    // Each value that really changes sends its signal at once, so a directly connected listener of
    // methodOptionsChanged may run several times during load and find the later controls still
    // holding their old contents. The states need one more applyMethodStates after load has ended.
    method->setCurrentIndex(c.method);
    criterion->setCurrentIndex(c.criterion);
    alfat->setText(qtText(c.alfat));
    gamat->setText(qtText(c.gamat));
    dampt->setText(qtText(c.dampt));
    deltat->setText(qtText(c.deltat));
    // Only the text is set, so a stored period that the list does not offer is kept.
    periodt->setEditText(qtText(c.periodt));
    (c.UseMult ? UseMult : UseAdit)->setChecked(true);
    (c.UseHarm ? UseHarm : UseInd)->setChecked(true);
    HarmNum->setValue(c.HarmNum);
    optalfa->setChecked(c.optalfa);
    optgama->setChecked(c.optgama);
    optdamp->setChecked(c.optdamp);
    optdelta->setChecked(c.optdelta);
    transformation->setCurrentIndex(c.transformation);
    initcount->setText(qtText(c.initcount));
    UseAll->setChecked(c.UseAll);
    horizt->setText(qtText(c.horizt));
    stept->setText(qtText(c.stept));
    percents->setCurrentIndex(c.percents);
}

// --- What a command reads --------------------------------------------------------------

void Tdatapage::readControls(Controls& c) const {
    // An index is -1 while nothing is chosen in a list.
    c.method = method->currentIndex();
    c.transformation = transformation->currentIndex();
    c.criterion = criterion->currentIndex();
    // isEnabled gives the effective state, which is false as well when a parent is disabled. Read
    // while the whole page is disabled, every one of these flags would be false, so the page must
    // be enabled when its states matter.
    c.criterionEnabled = criterion->isEnabled();
    // Numbers leave the page as the text the user typed; nothing is parsed or checked here.
    c.alfat = coreText(alfat->text());
    c.gamat = coreText(gamat->text());
    c.dampt = coreText(dampt->text());
    c.deltat = coreText(deltat->text());
    c.alfatEnabled = alfat->isEnabled();
    c.gamatEnabled = gamat->isEnabled();
    c.damptEnabled = dampt->isEnabled();
    c.deltatEnabled = deltat->isEnabled();
    c.optalfa = optalfa->isChecked();
    c.optgama = optgama->isChecked();
    c.optdamp = optdamp->isChecked();
    c.optdelta = optdelta->isChecked();
    c.optalfaEnabled = optalfa->isEnabled();
    c.optgamaEnabled = optgama->isEnabled();
    c.optdampEnabled = optdamp->isEnabled();
    c.optdeltaEnabled = optdelta->isEnabled();
    c.periodt = coreText(periodt->currentText());
    c.UseHarm = UseHarm->isChecked();
    c.UseMult = UseMult->isChecked();
    c.HarmNum = HarmNum->value();
    c.initcount = coreText(initcount->text());
    c.UseAll = UseAll->isChecked();
    c.horizt = coreText(horizt->text());
    c.stept = coreText(stept->text());
    c.percents = percents->currentIndex();
}

}  // namespace karvo
