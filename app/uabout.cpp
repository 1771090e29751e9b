/*
 * Builds the About box and opens its web and mail links through Services. Each link label carries
 * its target in its tool tip: a click emits clicked(), and the connected lambda has URL() open
 * that tip. The manual button only triggers the help action it was given, so the box knows nothing
 * about how help is shown.
 */
#include "app/uabout.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Services.h"
#include "core/Version.h"

namespace karvo {

namespace {

const char* const webAddress = "https://karvo.example.org/";
const char* const mailAddress = "karvo@example.org";
const char* const releaseDate = "Release date : 20. 12. 2026";
const char* const authors = "Authors : the KARVO developers";

}  // namespace

// The hint is more than a help text: Tabout opens it as the address, so it has to be a complete
// URL.
LinkLabel::LinkLabel(const QString& caption, const QString& hint, QWidget* parent)
    : QLabel(caption, parent) {
    setToolTip(hint);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    // WindowText is the colour role in which a QLabel draws plain text.
    palette.setColor(QPalette::WindowText, Qt::blue);
    setPalette(palette);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The label that was pressed also receives a release outside it, so the position is tested:
    // dragging off the link before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

// The window flags ask for a title bar without the usual buttons, which leaves the Close button
// and the Escape key to end the dialog.
Tabout::Tabout(Services& services, QAction* help, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), services_(services) {
    setObjectName("about");
    setWindowTitle(" About KARVO");
    setModal(true);
    setFixedSize(284, 174);

    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(QIcon(":/karvo/karvo.png").pixmap(32, 32));
    icon->setFixedSize(32, 32);

    auto* name = new QLabel("KARVO", this);
    name->setObjectName("ProductName");
    QFont heavy = name->font();
    heavy.setPointSize(20);
    heavy.setWeight(QFont::Black);
    name->setFont(heavy);

    auto* subtitle = new QLabel("Smoothing and forecasting of\nirregularly observed time series", this);
    subtitle->setObjectName("Subtitle");

    // The version beside the name: the box keeps its fixed size.
    auto* version = new QLabel(QString("Version ") + programVersion, this);
    version->setObjectName("VersionLabel");
    auto* nameLine = new QHBoxLayout;
    nameLine->addWidget(name);
    nameLine->addWidget(version, 1, Qt::AlignRight | Qt::AlignBottom);

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addLayout(nameLine);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);

    web_ = new LinkLabel(webAddress, webAddress, this);
    web_->setObjectName("WebLink");
    // The caption shows the bare address while the tip adds "mailto:", the scheme that marks it as
    // a mail address for openUrl().
    mail_ = new LinkLabel(mailAddress, QString("mailto:") + mailAddress, this);
    mail_->setObjectName("MailLink");
    connect(web_, &LinkLabel::clicked, this, [this] { URL(*web_); });
    connect(mail_, &LinkLabel::clicked, this, [this] { URL(*mail_); });

    auto* links = new QGridLayout;
    links->setVerticalSpacing(0);
    links->addWidget(new QLabel("URL :", this), 0, 0);
    links->addWidget(web_, 0, 1);
    links->addWidget(new QLabel("e-mail :", this), 1, 0);
    links->addWidget(mail_, 1, 1);
    links->setColumnStretch(1, 1);

    auto* manual = new QPushButton("User Manual", this);
    manual->setObjectName("ManualBut");
    // Otherwise the button would become the default one on getting the focus, and Enter would open
    // the manual instead of closing the box.
    manual->setAutoDefault(false);
    // `help` may be null; the button is then left unconnected.
    if (help) connect(manual, &QPushButton::clicked, help, &QAction::trigger);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseBut");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(manual);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    layout->addLayout(head);
    layout->addWidget(new QLabel(releaseDate, this));
    layout->addWidget(new QLabel(authors, this));
    layout->addLayout(links);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void Tabout::URL(const QLabel& link) { services_.openUrl(QUrl(link.toolTip())); }

// Half the box is subtracted from the centre of the free area: for an area of 1920 by 1040 at the
// origin, (959, 519) minus (141, 86) places the corner at (818, 433). Without a screen the
// position is left alone.
void Tabout::showEvent(QShowEvent* event) {
    // Centred on the screen, whatever the main window's position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

}  // namespace karvo
