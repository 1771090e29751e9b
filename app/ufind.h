#pragma once
// The find and replace window (Tfind): a small tool window above the main
// window that works on the active editor. Created once, only shown and hidden.

#include <QDialog>
#include <functional>

class QLineEdit;

namespace karvo {

class Tfind : public QDialog {
    Q_OBJECT
public:
    /// `activeEditor` names the editor searched at every button press.
    Tfind(std::function<QWidget*()> activeEditor, QWidget* parent = nullptr);

private:
    void ZavButClick();

    std::function<QWidget*()> activeEditor_;
    QLineEdit* findt = nullptr;
    QLineEdit* replt = nullptr;
};

}  // namespace karvo
