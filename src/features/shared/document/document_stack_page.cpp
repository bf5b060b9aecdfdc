/*
 * Gives document pages their shared life in a workspace stack: showing one settles its
 * dependencies before refreshing what it shows, and closing one asks the subclass for permission.
 * The keyboard goes to the active column's editor once on opening and again on request, each time
 * only if no unrelated widget holds it.
 */
#include "features/shared/document/document_stack_page.h"

#include "core/platform/platform_editor_clipboard.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_membership.h"
#include "ui/platform/desktop_url_launcher.h"
#include "ui/platform/qt_editor_clipboard.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace orvel {

DocumentStackPage::DocumentStackPage(QWidget *parent)
    : QWidget(parent), _clipboardChannel(std::make_unique<QtEditorClipboard>()),
      _clipboard(std::make_unique<PlatformEditorClipboard>(*_clipboardChannel, *_clipboardChannel)),
      _linkLauncher(std::make_unique<DesktopUrlLauncher>())
{
}

// Defined here because the unique_ptr members need the complete clipboard and launcher types,
// which the header only declares.
DocumentStackPage::~DocumentStackPage() = default;

void DocumentStackPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is only read here, so dependenciesChanged() runs again on each show until something
    // sets it.
    if (!_dependenciesKnown)
        dependenciesChanged();
    refreshShownState();
}

void DocumentStackPage::closeEvent(QCloseEvent *event)
{
    if (requestPop())
        event->accept();
    else
        event->ignore();
}

DocumentStackPage *DocumentStackPage::nearest(const QWidget *widget)
{
    // The search starts at the parent, so a page passed in does not find itself.
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget())
        if (auto *page = dynamic_cast<DocumentStackPage *>(at))
            return page;
    return nullptr;
}

void DocumentStackPage::editorShown(const CreatorNativeDocumentEditor &editor)
{
    if (_openedWithKeyboard || &editor != activeEditor())
        return;
    // Set before the keyboard check: the opening gets one attempt, and an editor shown later does
    // not take focus even if the keyboard was busy this time.
    _openedWithKeyboard = true;
    if (editor.surface() && _keyboardIsFree())
        editor.surface()->requestKeyboardWhenPositioned();
}

void DocumentStackPage::handKeyboardToActiveEditor()
{
    const CreatorNativeDocumentEditor *editor = activeEditor();
    if (editor && editor->isVisible() && editor->surface() && _keyboardIsFree())
        editor->surface()->requestKeyboard();
}

bool DocumentStackPage::_keyboardIsFree() const
{
    const QWidget *focus = window()->focusWidget();
    // A focused child of this page counts as busy, since only the page itself or one of its
    // ancestors passes.
    return !focus || focus == this || focus->isAncestorOf(this);
}

QPushButton *DocumentStackPage::makeBackButton(const QString &objectName)
{
    auto *back = new QPushButton(u"←"_s, this);
    back->setObjectName(objectName);
    back->setFlat(true);
    back->setToolTip(u"Geri"_s);
    back->setAccessibleName(u"Geri"_s);
    // The stack is looked up at the click, because the button can be built before the page is in
    // one; without a stack the click does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this))
            stack->maybePop();
    });
    return back;
}

void leaveEditorTransitions(std::shared_ptr<EditorTransitionCoordinator> &coordinator, int listener,
                            std::unique_ptr<EditorTransitionMembership> &membership)
{
    // Either pointer may be null, and both end up null, so a second call does nothing.
    if (coordinator)
        coordinator->removeListener(listener);
    if (membership)
        membership->dispose();
    membership.reset();
    coordinator.reset();
}

} // namespace orvel
