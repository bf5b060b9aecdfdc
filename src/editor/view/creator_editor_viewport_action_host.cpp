/*
 * Lets editor actions and the find panel work on one view by forwarding their calls to it.
 * Configuration and view state are read at the moment of each call, so a changed configuration
 * takes effect at once. The only state held here besides the view reference is _attached, which
 * detach() clears; showMessage tests it itself, while work that runs later has to ask isAttached()
 * before it uses the other calls.
 */
#include "editor/view/creator_editor_viewport_action_host.h"

#include "editor/find/editor_replace_all_dialog.h"
#include "editor/view/creator_editor_viewport.h"

namespace orvel {

EditorDocumentController *CreatorEditorViewportActionHost::controller() const
{
    return _view._configuration.controller;
}

bool CreatorEditorViewportActionHost::richText() const { return _view._configuration.richText; }

bool CreatorEditorViewportActionHost::foldingEnabled() const { return _view._configuration.foldingEnabled; }

bool CreatorEditorViewportActionHost::allowReplace() const { return _view._configuration.allowReplace; }

QString CreatorEditorViewportActionHost::findScopeLabel() const { return _view._configuration.findScopeLabel; }

PlatformEditorClipboard *CreatorEditorViewportActionHost::clipboard() { return _view._configuration.clipboard; }

bool CreatorEditorViewportActionHost::hasActiveComposition() const { return _view.hasActiveComposition(); }

bool CreatorEditorViewportActionHost::inputSuspended() const { return _view._inputSuspended(); }

bool CreatorEditorViewportActionHost::hasPendingTableChanges() const { return _view.hasPendingTableChanges(); }

// Handed out by reference, so _folding must exist before an action asks for it; the same holds for
// _layout below.
EditorSectionFolding &CreatorEditorViewportActionHost::folding() { return *_view._folding; }

EditorCanvasLayout &CreatorEditorViewportActionHost::layout() { return *_view._layout; }

double CreatorEditorViewportActionHost::viewportHeight() const { return _view._viewHeight; }

std::optional<double> CreatorEditorViewportActionHost::scrollOffset() const
{
    // No value while no scroll position is attached, which callers can tell apart from a view
    // scrolled to 0.
    return _view._scrollAttached ? std::optional(_view._verticalOffset) : std::nullopt;
}

// Work put off to a later frame can note this number and compare it then, as
// _restoreAnchorIfNeeded does in the view, to notice that another scroll was asked for meanwhile.
int CreatorEditorViewportActionHost::scrollGeneration() const { return _view._scrollGeneration; }

void CreatorEditorViewportActionHost::rebuild() { _view._markNeedsBuild(); }

void CreatorEditorViewportActionHost::scheduleGeometry() { _view._scheduleGeometry(); }

void CreatorEditorViewportActionHost::ensureCaretVisible(bool animate) { _view._ensureCaretVisible(animate); }

void CreatorEditorViewportActionHost::jumpTo(double offset) { _view._jumpTo(offset); }

void CreatorEditorViewportActionHost::scrollToRow(int rowIndex, bool alignTop)
{
    _view.scrollToRow(rowIndex, alignTop);
}

void CreatorEditorViewportActionHost::revealSourceOffset(int offset) { _view._revealSourceOffset(offset); }

void CreatorEditorViewportActionHost::afterFrame(std::function<void()> callback)
{
    // The callback runs later, when text, layout or controller may have changed, so it should
    // check again whatever it captured.
    _view._addPostFrameCallback(std::move(callback));
}

void CreatorEditorViewportActionHost::showMessage(const QString &message)
{
    // A message can come from work that outlasts the view; once detached it is dropped without
    // touching the view.
    if (_attached)
        _view._showMessage(message);
}

void CreatorEditorViewportActionHost::requestKeyboard() { _view.requestKeyboard(); }

void CreatorEditorViewportActionHost::confirmReplaceAll(const EditorReplaceAllConfirmation &confirmation,
                                                        std::function<void(bool confirmed)> answer)
{
    // The decision arrives through answer and not as a return value, so the caller has to continue
    // inside that callback.
    presentEditorReplaceAllDialog(&_view, confirmation, std::move(answer));
}

void CreatorEditorViewportActionHost::requestLink()
{
    // The handler is optional; without one the request does nothing.
    if (_view._configuration.onRequestLink)
        _view._configuration.onRequestLink();
}

void CreatorEditorViewportActionHost::showShortcuts()
{
    if (_view._configuration.onShowShortcuts)
        _view._configuration.onShowShortcuts();
}

} // namespace orvel
