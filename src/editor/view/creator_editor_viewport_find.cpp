#include "editor/view/creator_editor_viewport.h"

#include "editor/actions/editor_actions.h"
#include "editor/find/editor_find_panel.h"
#include "editor/positions/editor_view_position_capture.h"
#include "editor/view/creator_editor_viewport_action_host.h"

#include <QApplication>
#include <cmath>

namespace orvel {

void CreatorEditorViewport::performClipboardAction(const QString &command)
{
    _actions->clipboard().performClipboardAction(command);
}

void CreatorEditorViewport::performTableClipboardAction(int rowKey, bool cut)
{
    _actions->clipboard().performTableClipboardAction(rowKey, cut);
}

void CreatorEditorViewport::openFind() { _actions->find().openFind(true); }

std::optional<EditorViewPosition> CreatorEditorViewport::captureViewPosition() const
{
    const bool configured = _layoutConfigured && _configuredController == _configuration.controller;
    // A row scroll to the top that a build has not finished names where the view is going.
    const std::optional<int> pendingTop =
        _scrollAlignTop ? (_pendingScrollRowKey ? _pendingScrollRowKey : _scrollingRowKey) : std::nullopt;
    return captureEditorViewPosition(
        {.controller = _configuration.controller,
         .layout = configured ? _layout.get() : nullptr,
         .scrollOffset = _scrollAttached ? std::optional(_verticalOffset) : std::nullopt,
         .pendingTopRowKey = pendingTop,
         .pendingIntraRowFraction = _scrollIntraRowFraction});
}

QList<EditorContentMatch> CreatorEditorViewport::tableFindMatches(int rowKey) const
{
    return _actions->find().tableFindMatches(rowKey);
}

std::optional<EditorContentMatch> CreatorEditorViewport::currentFindMatch() const
{
    return _actions->find().currentMatch();
}

int CreatorEditorViewport::matchRevealGeneration() const { return _actions->find().matchRevealGeneration(); }

bool CreatorEditorViewport::revealContentMatch(const EditorContentMatch &match)
{
    return _actions->find().revealContentMatch(match);
}

void CreatorEditorViewport::_buildFindPanel()
{
    delete _findPanel;
    _findPanel = new EditorFindPanel(_actions->find(), _configuration.allowReplace, _findRegion);
}

void CreatorEditorViewport::_placeFindRegion()
{
    // The build of a view shows its restored find state first.
    _actions->find().searchRestoredQuery();
    const bool open = _actions->find().isOpen();
    // Most columns never search: the panel is made the first time the find opens, not with the view.
    if (open && !_findPanel)
        _buildFindPanel();
    const int height = open ? static_cast<int>(std::floor(_findPanel->reservedHeight(this->height()))) : 0;
    if (_findPanel) {
        _findPanel->setTextScale(_effectiveTextScale());
        _findPanel->setGeometry(0, 0, width(), height);
    }
    _findRegion->setGeometry(0, 0, width(), height);
    _findRegion->setVisible(height > 0);
    _findRegion->raise();
    // The document region, its scroll bar included, starts below the panel.
    _findScrollBarSpacer->setFixedHeight(height);
    _findScrollBarSpacer->setVisible(height > 0);
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
}

bool CreatorEditorViewport::_keyBelongsToFindPanel() const
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && _findRegion->isAncestorOf(focused);
}

} // namespace orvel
