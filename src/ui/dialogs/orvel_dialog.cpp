#include "ui/dialogs/orvel_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>

namespace orvel {
namespace {

// Keeps a dialog that must close itself from being dismissed by Escape or its window's close.
class DismissalGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace detail {

QWidget *orvelDialogRoot(QWidget *context) { return context->window(); }

void presentOrvelDialog(QWidget *context, QDialog *dialog, const OrvelDialogOptions &options,
                        std::function<void()> finished)
{
    // What the place it was opened from looks like, unless the dialog chose its own.
    if (!dialog->testAttribute(Qt::WA_SetPalette))
        dialog->setPalette(context->palette());
    if (!dialog->testAttribute(Qt::WA_SetFont))
        dialog->setFont(context->font());
    if (!dialog->testAttribute(Qt::WA_SetLocale))
        dialog->setLocale(context->locale());
    if (!options.routeName.isEmpty())
        dialog->setObjectName(options.routeName);
    if (!options.barrierDismissible)
        dialog->installEventFilter(new DismissalGuard(dialog));
    // A dialog ended twice before it is deleted reports only the first ending.
    auto report = [dialog, finished = std::move(finished), spent = false]() mutable {
        if (spent)
            return;
        spent = true;
        dialog->deleteLater();
        finished();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, std::move(report));
    dialog->open();
}

} // namespace detail
} // namespace orvel
