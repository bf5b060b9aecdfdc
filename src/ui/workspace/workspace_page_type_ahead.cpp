#include "ui/workspace/workspace_page_type_ahead.h"

#include "editor/actions/editor_typed_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orvel {
namespace {

// A key that writes: text, or a line break or a deletion without a modifier.
bool writes(const QKeyEvent &event)
{
    if (keyTypesText(event))
        return true;
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key = event.key();
    return plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace);
}

} // namespace

void WorkspacePageTypeAhead::start(QWidget &page) { new WorkspacePageTypeAhead(page); }

WorkspacePageTypeAhead::WorkspacePageTypeAhead(QWidget &page) : QObject(&page), _page(page)
{
    page.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &WorkspacePageTypeAhead::_focusChanged);
}

bool WorkspacePageTypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    // Shortcuts and other keys go on to the window as before.
    if (watched != &_page || event->type() != QEvent::KeyPress || !writes(*static_cast<QKeyEvent *>(event)))
        return false;
    _typed.emplace_back(static_cast<QKeyEvent *>(event->clone()));
    return true;
}

void WorkspacePageTypeAhead::_focusChanged(QWidget *, QWidget *now)
{
    // The window going inactive and back leaves the keyboard where it was.
    if (!now || now == &_page)
        return;
    _page.removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    deleteLater();
    // Only a widget that takes text gets the keys; a button would take a space as a press.
    if (!_page.isAncestorOf(now) || !now->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    // At once, in order: keys typed after these are still on their way.
    const QPointer<QWidget> receiver(now);
    for (const std::unique_ptr<QKeyEvent> &typed : _typed)
        if (receiver)
            QCoreApplication::sendEvent(receiver, typed.get());
}

} // namespace orvel
