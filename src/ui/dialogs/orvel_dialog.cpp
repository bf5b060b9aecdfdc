#include "ui/dialogs/orvel_dialog.h"

#include "ui/theme/orvel_theme.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QLocale>
#include <QWindow>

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

// A line along the dialog's edge, drawn above its content: a dialog in the colour of the page
// under it would otherwise have no edge (no window manager draws one). It follows the
// dialog's size and lets the pointer through.
class DialogEdge : public QWidget {
public:
    explicit DialogEdge(QDialog *dialog) : QWidget(dialog)
    {
        setObjectName(QStringLiteral("orvel-dialog-edge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(dialog->rect());
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        else if (event->type() == QEvent::Show || event->type() == QEvent::ChildAdded)
            raise();
        return QObject::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(OrvelTheme::of(palette()).colors().controlOutline);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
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
    new DialogEdge(dialog);
    // A dialog ended twice before it is deleted reports only the first ending.
    auto report = [dialog, finished = std::move(finished), spent = false]() mutable {
        if (spent)
            return;
        spent = true;
        dialog->deleteLater();
        finished();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, std::move(report));
    // Shown as the window's own dialog: transient for it, so the window system keeps it above,
    // then raised and given the keys, since without a window manager nothing else would.
    dialog->winId();
    if (QWidget *const owner = dialog->parentWidget())
        dialog->windowHandle()->setTransientParent(owner->window()->windowHandle());
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace detail
} // namespace orvel
