#pragma once

#include <QMargins>
#include <QString>
#include <initializer_list>

class QDialog;
class QPushButton;
class QScrollArea;
class QWidget;

namespace orvel {

// The layout of a dialog whose content scrolls: the title in the large title size, the content
// in a frameless scrolling area, and the actions right-aligned at the foot.
class ScrollingDialogFrame {
public:
    ScrollingDialogFrame(QDialog *dialog, const QString &title, QWidget *content,
                         std::initializer_list<QPushButton *> actions, QMargins margins = {24, 24, 24, 20});

    // `width` wide (at most the window's) and as tall as the content needs there, within the
    // window `root`; the content scrolls beyond that. Again when the content grew.
    void fit(QWidget *root, int width);

private:
    QDialog *_dialog;
    QWidget *_content;
    QScrollArea *_scroll;
    QMargins _margins;
};

} // namespace orvel
