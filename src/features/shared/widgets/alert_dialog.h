#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QVBoxLayout;

namespace orvel {

// A small confirmation dialog: its title large at the top, the content below, and at the
// foot a text button that backs out beside the filled button that confirms. Neither button
// answers Enter by itself; a dialog that wants Enter says so.
class AlertDialog : public QDialog {
public:
    AlertDialog(QWidget *root, const QString &title, const QString &cancelText, const QString &confirmText);

    // Where the content goes, between the title and the buttons.
    QVBoxLayout *content() const { return _content; }
    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *confirmButton() const { return _confirm; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *_content;
    QPushButton *_cancel;
    QPushButton *_confirm;
};

} // namespace orvel
