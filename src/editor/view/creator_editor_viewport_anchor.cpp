/*
 * Keeps the reader's place while the layout changes, restores a saved place, scrolls to rows and
 * opens folds that hide the selection or a change. _captureAnchor notes what stands at the top
 * edge before a layout change, and _restoreAnchorIfNeeded turns that note into a new scroll offset
 * afterwards. Scrolls are put off to post-frame callbacks, which check the state they rely on
 * again before acting. Rows are remembered by key, because their indexes shift when rows come and
 * go.
 */
#include "editor/view/creator_editor_viewport.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_text_algorithms.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/positions/editor_position_resolution.h"

#include <algorithm>

namespace orvel {
namespace {

// 84 px right of the page origin lies inside an A4 page's printable body (its left margin
// is 68 px), so the probe finds text in both layouts.
constexpr double kAnchorProbeX = 84;

} // namespace

int CreatorEditorViewport::_rowIndexForKey(int rowKey) const
{
    // -1 stands for a key that no row carries any more; callers must test for it before using the
    // index.
    return editorRowIndexOfKey(_controller().rows(), rowKey).value_or(-1);
}

void CreatorEditorViewport::_captureAnchor(bool preserveSourcePosition)
{
    // Cleared first, so that the early return below leaves no old anchor behind for a later
    // restore.
    _anchorRowKey.reset();
    _anchorDelta.reset();
    _anchorSourceOffset.reset();
    if (!_layoutConfigured || !_scrollAttached || _layout->rows().isEmpty())
        return;
    const double y = _verticalOffset;
    const int row = _layout->indexAtY(y);
    _anchorRowKey = _layout->rows()[row].key();
    if (preserveSourcePosition || isPaperMode()) {
        // Here the anchor is a character, not the row's top, since a long row can wrap differently
        // afterwards. The offset is kept relative to the row's start, so edits in earlier rows do
        // not shift it. With a row starting at 1200, a hit at 1260 stores 60; with y 5000 and that
        // caret's top at 4980, the delta is 20.
        const EditorTextPosition position =
            _layout->getPositionForOffset(QPointF(_layout->pageOriginX() + kAnchorProbeX, y));
        _anchorSourceOffset = position.offset - _layout->lineStarts()[row];
        _anchorDelta = y - _layout->getCaretRect(position).top();
    } else {
        _anchorDelta = y - _layout->rowTop(row);
    }
}

void CreatorEditorViewport::_restoreAnchorIfNeeded()
{
    // Taking the values out empties the fields, so an anchor is used at most once even if the
    // restore stops early.
    const std::optional<int> rowKey = std::exchange(_anchorRowKey, std::nullopt);
    const std::optional<double> delta = std::exchange(_anchorDelta, std::nullopt);
    const std::optional<int> sourceOffset = std::exchange(_anchorSourceOffset, std::nullopt);
    if (!rowKey || !delta || !_scrollAttached)
        return;
    const EditorRowList &rows = _layout->rows();
    const auto found =
        std::find_if(rows.cbegin(), rows.cend(), [&](const EditorRow &row) { return row.key() == *rowKey; });
    if (found == rows.cend())
        return;
    const int row = static_cast<int>(found - rows.cbegin());
    double y = 0;
    if (sourceOffset) {
        // The row may have become shorter: a stored 60 in a title of 45 characters is limited to
        // 45, which keeps the offset inside the row.
        const int offset =
            _layout->lineStarts()[row] + std::clamp(*sourceOffset, 0, static_cast<int>(found->title().size()));
        y = _layout->getCaretRect({offset}).top() + *delta;
    } else {
        y = _layout->rowTop(row) + *delta;
    }
    // y holds only for this text and this folding. The callback compares all of these values and
    // drops the jump if one has changed.
    const EditorDocumentController *controller = &_controller();
    const int revision = controller->revision();
    const int foldingVersion = _folding->version();
    const int generation = _scrollGeneration;
    _addPostFrameCallback([this, controller, revision, foldingVersion, generation, y] {
        // A row scroll or a caret reveal asked for meanwhile wins.
        if (&_controller() == controller && controller->revision() == revision &&
            _folding->version() == foldingVersion && _scrollGeneration == generation)
            _jumpTo(y);
    });
}

void CreatorEditorViewport::_scheduleInitialPosition()
{
    // The first flag ends the restore for good, the second keeps a single callback waiting. The
    // callback clears the second at once, so leaving without setting the first allows another
    // attempt.
    if (_initialPositionDone || _initialPositionScheduled || !_configuration.initialPosition)
        return;
    _initialPositionScheduled = true;
    const EditorDocumentController *controller = &_controller();
    const EditorEditingValue value = controller->value();
    const int revision = controller->revision();
    _addPostFrameCallback([this, controller, value, revision] {
        _initialPositionScheduled = false;
        // Another controller: the next build tries again.
        if (_initialPositionDone || &_controller() != controller)
            return;
        // The user was quicker.
        if (controller->value() != value || controller->revision() != revision || hasActiveComposition() ||
            (hasFocus() && _focusedByUser)) {
            _finishInitialPosition();
            return;
        }
        // Nothing is marked as done here, so a later call can schedule the restore again once the
        // layout is ready.
        if (!_layoutMatchesController() || !_scrollAttached)
            return;
        // Set before the selection and scroll change, so that nothing they trigger can schedule a
        // second restore.
        _initialPositionDone = true;
        const EditorViewPosition position = *_configuration.initialPosition;
        if (_configuration.restoreSelection) {
            if (const auto selection = resolveEditorViewSelection(_controller(), position))
                _controller().setSelection(*selection);
        }
        // Before the scroll below: the focus arriving after it would cancel the scroll.
        _finishInitialPosition();
        if (!position.top)
            return;
        const std::optional<int> row = editorTextAnchorRowIndex(_controller(), *position.top);
        if (!row)
            return;
        scrollToRow(*row, true, position.intraRowFraction);
        // Asks whether a row scroll is still outstanding, either waiting for a build or for its
        // callback.
        _restoringPosition = _pendingScrollRowKey || _scrollingRowKey;
        // A long row is positioned at the saved text, not at its top.
        if (position.top->offset() >= 1) {
            if (const auto offset = resolveEditorTextAnchor(_controller(), *position.top))
                _revealSourceOffset(*offset, true);
        }
    });
}

void CreatorEditorViewport::_scheduleScrollToRowCallback()
{
    // Several requests before the next frame share one callback. It reads _scrollingRowKey only
    // when it runs, so the latest key wins.
    if (_scrollToRowScheduled)
        return;
    _scrollToRowScheduled = true;
    _addPostFrameCallback([this] {
        _scrollToRowScheduled = false;
        const std::optional<int> key = std::exchange(_scrollingRowKey, std::nullopt);
        if (!key)
            return;
        // The key becomes an index only now, as rows may have moved since the request; a row that
        // is gone ends it.
        const int row = _rowIndexForKey(*key);
        if (row < 0)
            return;
        if (_layoutMatchesController() && _scrollAttached) {
            _scrollToRowNow(row);
            return;
        }
        // The layout is not ready, so the key is kept as pending and a build is requested instead
        // of losing the scroll.
        _pendingScrollRowKey = key;
        _markNeedsBuild();
    });
}

void CreatorEditorViewport::_revealSelection()
{
    if (!_configuration.foldingEnabled)
        return;
    const EditorEditingValue &value = _controller().value();
    if (value.selection.isValid()) {
        const auto [first, last] = _selectedRows(value.selection);
        _folding->revealRows(first, last);
        // The extent's row is opened separately, so the caret's own row is visible whatever rows
        // _selectedRows counts.
        const int extent = _controller().rowAtOffset(value.selection.extentOffset);
        _folding->revealRows(extent, extent);
    }
    // The composing end is exclusive, so end - 1 is the last composed character; for 10 to 12 that
    // is 11, which keeps a following row out.
    if (value.isComposing())
        _folding->revealRows(_controller().rowAtOffset(value.composing.start),
                             _controller().rowAtOffset(value.composing.end - 1));
}

bool CreatorEditorViewport::_revealChangedText(const QString &oldText, const QString &newText)
{
    if (!_configuration.foldingEnabled || _folding->collapsedKeys().isEmpty())
        return false;
    // The changed part of the old text lies between the common prefix and suffix, and the line
    // breaks before each edge give its rows. From "a\nb\nc" to "a\nX\nc" the prefix is 2 and the
    // suffix 2, so changedEnd is 3 and both edges have one break before them: only row 1 is
    // opened.
    const int prefix = commonPrefixLength(oldText, newText);
    const int changedEnd = static_cast<int>(oldText.size()) - commonSuffixLength(oldText, newText, prefix);
    const int startRow = static_cast<int>(QStringView(oldText).first(prefix).count(u'\n'));
    const int endRow = static_cast<int>(QStringView(oldText).first(changedEnd).count(u'\n'));
    return _folding->revealRows(startRow, endRow);
}

} // namespace orvel
