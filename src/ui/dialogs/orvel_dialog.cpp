#include "ui/dialogs/orvel_dialog.h"

#include "ui/theme/orvel_theme.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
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

// Return and Enter press the dialog's button that has the focus, as on the desktops the program
// runs on. The dialogs' actions are no auto-default buttons, so without this a focused one would
// let Return through to the dialog's default button, or to nothing. With the focus anywhere else
// the keys reach the dialog, which presses its default button.
class FocusedButtonAnswersReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto *button = qobject_cast<QPushButton *>(static_cast<QWidget *>(watched)->focusWidget());
        if (!returnKey || modifiers != Qt::NoModifier || !button || !button->isVisible() || !button->isEnabled())
            return QObject::eventFilter(watched, event);
        button->click();
        return true;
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
    dialog->installEventFilter(new FocusedButtonAnswersReturn(dialog));
    // A button made the default before it was placed in the dialog is not the dialog's default
    // yet, and a dialog without one makes its first plain button the default when it opens.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isDefault()) {
            button->setDefault(false);
            button->setDefault(true);
            break;
        }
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
    // Shown as the window's own dialog: Qt makes it transient for the window it was opened
    // over when it makes its native window, so the window system keeps it above; raised and
    // given the keys, since without a window manager nothing else would. Its native window is
    // never asked for before that (winId()): that would mark it a native widget, and Qt then
    // gives the widgets of the dialog it was opened over native windows of their own. On X11
    // such a window takes every click over it, whatever the widget lets through, so the edge
    // drawn over that dialog would take them all.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace detail
} // namespace orvel
