/*
 * Lays out a dialog once, in the constructor, and sizes it to its content each time `fit` is
 * called. It keeps plain pointers to the dialog, the content and the scroll area, so `fit` may be
 * called only while they exist.
 */
#include "features/shared/widgets/scrolling_dialog_frame.h"

#include "features/shared/recovery/recovery_dialog_frame.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace orvel {

ScrollingDialogFrame::ScrollingDialogFrame(QDialog *dialog, const QString &title, QWidget *content,
                                           std::initializer_list<QPushButton *> actions, QMargins margins)
    : _dialog(dialog), _content(content), _scroll(recoveryScrollArea(content)), _margins(margins)
{
    dialog->setWindowTitle(title);
    auto *heading = new QLabel(title);
    QFont large = heading->font();
    large.setPixelSize(20);
    heading->setFont(large);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(margins);
    outer->setSpacing(16);
    outer->addWidget(heading);
    outer->addWidget(_scroll, 1);
    outer->addLayout(dialogActionRow(actions));
}

void ScrollingDialogFrame::fit(QWidget *root, int width)
{
    const int shown = std::min(width, root->width());
    QLayout *layout = _content->layout();
    // Wrapped text needs more height when narrower, so the layout is asked at the width inside the
    // margins: a dialog 480 wide with 24 on both sides asks at 432.
    const int needed = layout && layout->hasHeightForWidth()
                           ? layout->heightForWidth(shown - _margins.left() - _margins.right())
                           : _content->sizeHint().height();
    // Set before the dialog's size hint is read, since it raises that hint. In a window 700 high
    // the area asks for at most 500, and content of 800 scrolls; the cap itself does not drop
    // below 120.
    _scroll->setMinimumHeight(std::min(needed, std::max(120, root->height() - 200)));
    _dialog->resize(shown, std::min(_dialog->sizeHint().height(), root->height()));
}

} // namespace orvel
