#pragma once
// The about box (Tabout): icon, name, subtitle, release date, authors, the
// two link labels, "User Manual" and "Close". Created once, shown modally.

#include <QDialog>
#include <QLabel>

class QAction;

namespace karvo {

class Services;

/// A label captioned with an address that opens its hint when clicked.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& caption, const QString& hint, QWidget* parent);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class Tabout : public QDialog {
    Q_OBJECT
public:
    /// `help` is the main window's "User Manual" command.
    Tabout(Services& services, QAction* help, QWidget* parent = nullptr);

    /// Opens the address held in the link label's hint.
    void URL(const QLabel& link);

    LinkLabel* webLink() const { return web_; }
    LinkLabel* mailLink() const { return mail_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Services& services_;
    LinkLabel* web_ = nullptr;
    LinkLabel* mail_ = nullptr;
};

}  // namespace karvo
