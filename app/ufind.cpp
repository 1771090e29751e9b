#include "app/ufind.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace karvo {

Tfind::Tfind(std::function<QWidget*()> activeEditor, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), activeEditor_(std::move(activeEditor)) {
    setObjectName("find");
    setWindowTitle("Find, Replace");
    setModal(false);
    auto* layout = new QGridLayout(this);
    findt = new QLineEdit(this);
    findt->setObjectName("findt");
    replt = new QLineEdit(this);
    replt->setObjectName("replt");
    layout->addWidget(new QLabel("Find :", this), 0, 0);
    layout->addWidget(findt, 0, 1);
    layout->addWidget(new QLabel("Replace with :", this), 1, 0);
    layout->addWidget(replt, 1, 1);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("ZavBut");
    layout->addWidget(close, 0, 2);
    connect(close, &QPushButton::clicked, this, [this] { ZavButClick(); });
}

void Tfind::ZavButClick() { hide(); }

}  // namespace karvo
