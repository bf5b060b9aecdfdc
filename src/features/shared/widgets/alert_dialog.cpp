#include "features/shared/widgets/alert_dialog.h"

#include "ui/widgets/dialog_button_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {
namespace {

constexpr int kWidth = 420;
constexpr int kAlertDialogTitlePixelSize = 20;

} // namespace

AlertDialog::AlertDialog(QWidget *root, const QString &title, const QString &cancelText, const QString &confirmText)
    : QDialog(root), _content(new QVBoxLayout), _cancel(new QPushButton(cancelText)),
      _confirm(new QPushButton(confirmText))
{
    setWindowTitle(title);
    auto *heading = new QLabel(title);
    heading->setWordWrap(true);
    QFont large = heading->font();
    large.setPixelSize(kAlertDialogTitlePixelSize);
    heading->setFont(large);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(8);

    styleTextDialogAction(*_cancel);
    styleFilledDialogAction(*_confirm, false);
    QHBoxLayout *buttons = dialogActionRow({_cancel, _confirm});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addLayout(_content);
    column->addSpacing(4);
    column->addLayout(buttons);
    setFixedWidth(kWidth);
}

void AlertDialog::showEvent(QShowEvent *event)
{
    // A window's minimum size knows nothing of wrapped text: at the fixed width the content's
    // lines need this height, with the fonts and texts the dialog is finally shown with.
    setMinimumHeight(layout()->totalHeightForWidth(kWidth));
    QDialog::showEvent(event);
}

} // namespace orvel
