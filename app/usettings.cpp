#include "app/usettings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace karvo {

Tsettings::Tsettings(QWidget* parent) : QDialog(parent) {
    setObjectName("settings");
    setWindowTitle(" Settings");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    where_ = new QLabel(this);
    where_->setObjectName("SettingsPath");
    where_->setWordWrap(true);
    layout->addWidget(where_);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseBut");
    close->setToolTip("Save settings and close the window");
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { CloseButClick(); });
}

void Tsettings::setSettingsPath(const QString& path, bool perUser) {
    where_->setText((perUser ? QString("The program's directory cannot be written, so the settings "
                                       "are kept in your own configuration directory:\n")
                             : QString("The settings are kept beside the program:\n")) +
                    path + "\nThey are saved when the program closes and restored at the next start.");
}

void Tsettings::load(const Controls& values) { values_ = values; }

void Tsettings::store(Controls& c) const {
    c.DataDecSep = values_.DataDecSep;
    c.ResultsDecSep = values_.ResultsDecSep;
    c.digits = values_.digits;
    c.writes = values_.writes;
    c.useformating = values_.useformating;
    c.fitplot = values_.fitplot;
    c.resultsFontName = values_.resultsFontName;
    c.resultsFontSize = values_.resultsFontSize;
    c.resultsFontColor = values_.resultsFontColor;
    c.plot = values_.plot;
}

void Tsettings::setMarginTexts(const QString& left, const QString& right, const QString& top,
                               const QString& bottom) {
    leftMargin_ = left;
    rightMargin_ = right;
    topMargin_ = top;
    bottomMargin_ = bottom;
}

void Tsettings::CloseButClick() {
    emit closedWithDigits(values_.digits);
    accept();
}

}  // namespace karvo
