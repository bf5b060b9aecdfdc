/*
 * Keeps the continuous strip editable while the A4 layout is prepared in steps, then exchanges the
 * two. Each build polls: it takes a key of the current inputs, drops work begun for another key,
 * and either starts a preparation or swaps in a finished one. The scheduled callbacks check that
 * their work is still the current one before they change the view. The same scheduler runs the
 * strip's warm-up, which caches rows before they are needed.
 */
#include "editor/view/creator_editor_viewport.h"

#include "core/errors/errors.h"
#include "core/utils/fault_point.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/layout/editor_font_metrics_epoch.h"
#include "editor/layout/editor_page_plan_errors.h"
#include "editor/preparation/editor_frame_preparation.h"
#include "editor/view/creator_editor_table_drafts.h"
#include "editor/view/creator_editor_table_host.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QLoggingCategory>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The local diagnostics take the toolkit's critical messages under their category.
Q_LOGGING_CATEGORY(editorPaperEntryLog, "editor-a4-preparation")
Q_LOGGING_CATEGORY(editorWarmupLog, "editor-warmup")

// Pagination refusals and state errors are how a document says it does not fit A4; the
// badge tells the user, and nothing else needs to know.
bool isExpectedPreparationError(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr; the pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const EditorUnsplittableSegmentException &) {
        return true;
    } catch (const EditorPagePlanInputException &) {
        return true;
    } catch (const StateError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// A snapshot of what the pages depend on, so that equal keys mean a prepared layout still fits.
// The width is the region's, as in _configuredWidth, and not the canvas width derived from it.
CreatorEditorViewportEntryKey CreatorEditorViewport::_entryKeyFor(double scale, double width) const
{
    const EditorDocumentController &controller = _controller();
    return {.controller = &controller,
            .revision = controller.revision(),
            .inputGeneration = controller.inputGeneration(),
            .rows = controller.rowList(),
            .lineStarts = controller.lineStartList(),
            .width = width,
            .textScale = scale,
            .style = EditorPagedViewportLayout::documentTextStyle(),
            .fontMetricsEpoch = editorDocumentFontMetricsEpoch(),
            .folding = _folding.get(),
            .foldingVersion = _folding->version(),
            .memory = _configuration.viewportMemory,
            .drafts = _ownedPendingTableDrafts(),
            .pendingDraftRevision = _pendingDraftRevision};
}

// Runs once per build and moves the preparation at most one stage on: cancel, wait after a
// failure, swap, or start. One that is still running under the same key is left alone.
void CreatorEditorViewport::_pollEntryPreparation(double scale, double width)
{
    if (!_effectivePaperMode || isPaperMode() || _inputSuspended() || !_active) {
        _cancelEntryPreparation();
        return;
    }
    const CreatorEditorViewportEntryKey key = _entryKeyFor(scale, width);
    // Cancelling clears _entryKey too, so the checks below fall through and a new preparation
    // starts in this same call.
    if (_entryKey && *_entryKey != key)
        _cancelEntryPreparation();
    // A failed preparation is tried again only once one of its inputs has changed.
    if (_failedEntryKey == key)
        return;
    // If the user is busy the finished layout is kept, and a later build asks again.
    if (_entryKey == key && _preparedPagedLayout) {
        if (_swapIsQuiet())
            _swapInPreparedLayout(key, scale);
        return;
    }
    if (!_entryPreparation)
        _startEntryPreparation(key, scale);
}

bool CreatorEditorViewport::_swapIsQuiet() const
{
    // Exchanging the layouts under a held pointer, a composition or a cell edit would move
    // what the user is working on.
    return !hasActiveComposition() && !hasPendingTableChanges() && !(_tableHost && _tableHost->hasFocusedCell()) &&
           !_pointerDownPosition && !_mouseDragging && !_longPressOrigin;
}

// Puts the prepared pages in place and records their inputs as configured, so
// _configureLayoutIfNeeded finds nothing changed later in the same build.
void CreatorEditorViewport::_swapInPreparedLayout(const CreatorEditorViewportEntryKey &key, double scale)
{
    std::unique_ptr<EditorPagedViewportLayout> prepared = std::move(_preparedPagedLayout);
    // The warm-up's steps hold a plain pointer to the strip's layout, which is about to be
    // replaced.
    _cancelWarmup();
    // The first pages scroll to the text that was at the top.
    _captureAnchor(true);
    // Taken before the pointer is given away, because prepared is empty once it has been moved.
    EditorPagedViewportLayout &paged = *prepared;
    _replaceLayout(std::move(prepared));
    paged.publishMeasurements();
    _layoutConfigured = true;
    _configuredController = key.controller;
    _configuredRevision = key.revision;
    _configuredFoldingVersion = key.foldingVersion;
    _configuredWidth = key.width;
    _configuredTextStyle = key.style;
    _configuredTextScale = scale;
    _entryKey.reset();
    _scheduleGeometry();
}

// Prepares a separate layout that is not shown, so the strip stays usable until the result is
// swapped in.
void CreatorEditorViewport::_startEntryPreparation(const CreatorEditorViewportEntryKey &key, double scale)
{
    // Set before scheduling, because the callbacks compare their own key with it.
    _entryKey = key;
    _failedEntryKey.reset();
    EditorDocumentController &controller = _controller();
    auto staging = std::make_unique<EditorPagedViewportLayout>(EditorPageGeometry::a4(), _memory().measurementCache);
    staging->setMeasurementContext(&controller, key.revision);
    staging->setTableGeometryOverrides(creatorEditorTableGeometryOverrides(_ownedPendingTableDrafts(), *key.rows));
    // The same result as the canvas width in _build: never narrower than an A4 page, even for a
    // region of width 0.
    const double bodyWidth = std::max({1.0, key.width - kScrollBarReserve, EditorPageGeometry::a4().pageWidth()});
    _entryPreparation = EditorPagedViewportLayout::beginPreparation(
        std::move(staging), {.rows = key.rows,
                             .lineStarts = key.lineStarts,
                             .baseStyle = key.style,
                             .textScale = scale,
                             .width = bodyWidth,
                             .foldableHeadingKeys = _folding->headingKeys(),
                             .hiddenRowKeys = _folding->hiddenRowKeys()});
    // A plain pointer that serves the step and also tells the handlers whether their preparation
    // is still the current one. The ticket must therefore be cancelled before the preparation is
    // destroyed.
    EditorPagedViewportPreparation *preparation = _entryPreparation.get();
    const EditorInputCapability capability = controller.captureInputCapability();
    _entryTicket = editorFramePreparation().schedule({
        .isCurrent = [this, key, capability] { return _entryIsCurrent(key, capability); },
        .step =
            [preparation] {
                faultPoint("editor.a4-preparation.step");
                return preparation->step();
            },
        .onComplete =
            [this, key, capability, preparation] {
                if (_entryPreparation.get() != preparation)
                    return;
                // Ownership is taken before the check, so an outdated result is dropped on return
                // and leaves no finished ticket behind.
                std::unique_ptr<EditorPagedViewportPreparation> finished = std::move(_entryPreparation);
                _entryTicket.reset();
                if (!_entryIsCurrent(key, capability))
                    return;
                // Only stored here. The swap waits for a build, where _pollEntryPreparation also
                // checks that the user is not in the middle of something.
                _preparedPagedLayout = finished->takeResult();
                _markNeedsBuild();
            },
        .onCancel =
            [this, preparation] {
                if (_entryPreparation.get() != preparation)
                    return;
                _entryPreparation->cancel();
                _entryPreparation.reset();
            },
        .onError =
            [this, key](std::exception_ptr error) {
                // An error from a preparation that has since been replaced must not mark the new
                // one as failed.
                if (_entryKey != key)
                    return;
                _entryTicket.reset();
                _entryPreparation.reset();
                // Without this, the build requested below would start the same failing preparation
                // again, over and over.
                _failedEntryKey = key;
                if (!isExpectedPreparationError(error))
                    qCCritical(editorPaperEntryLog).noquote() << describeError(error);
                _markNeedsBuild();
            },
    });
}

// The check made between builds, on live values. Width, text scale and the draft revision are not
// looked at here; the full key comparison in _pollEntryPreparation catches them at the next build.
bool CreatorEditorViewport::_entryIsCurrent(const CreatorEditorViewportEntryKey &key,
                                            const EditorInputCapability &capability) const
{
    const EditorDocumentController &controller = _controller();
    return _active && _effectivePaperMode && !isPaperMode() && !_inputSuspended() && _entryKey == key &&
           key.controller == &controller && key.memory == _configuration.viewportMemory &&
           key.drafts == _ownedPendingTableDrafts() && key.revision == controller.revision() &&
           capability.isCurrentFor(controller) && key.foldingVersion == _folding->version() &&
           key.fontMetricsEpoch == editorDocumentFontMetricsEpoch();
}

// Queues rows near the window, and those a caret jump would show, to be cached one per step. A
// warm-up still active is left to finish, so scrolling does not restart it each time.
void CreatorEditorViewport::_scheduleContinuousWarmup(double offset, double height)
{
    auto *continuous = dynamic_cast<EditorViewportLayout *>(_layout.get());
    if (!continuous || _inputSuspended() || !_active || (_warmupTicket && _warmupTicket->active()))
        return;
    QList<int> rows = continuous->warmupRows(offset, height);
    // Appended after the window's own rows, which are therefore cached first; a row in both lists
    // is done once.
    for (const int row : _caretJumpWarmupRows(*continuous, offset, height))
        if (!rows.contains(row))
            rows.append(row);
    // Needed as well as cheap: the step reads a row before it tests for the end, so the list must
    // not be empty.
    if (rows.isEmpty())
        return;
    const EditorDocumentController &controller = _controller();
    struct Context {
        int revision;
        EditorInputCapability capability;
        int foldingVersion;
        int fontMetricsEpoch;
        std::optional<double> width;
        std::optional<EditorTextStyle> style;
        std::optional<double> scale;
    };
    const Context context{controller.revision(),
                          controller.captureInputCapability(),
                          _folding->version(),
                          editorDocumentFontMetricsEpoch(),
                          _configuredWidth,
                          _configuredTextStyle,
                          _configuredTextScale};
    // Shared, so that copies of the step callback advance one common position.
    auto next = std::make_shared<int>(0);
    _warmupTicket = editorFramePreparation().schedule({
        .isCurrent =
            [this, continuous, context, controller = &controller] {
                // The layout is compared by address, so the step's plain pointer is not used after
                // a replacement. The controller's address is compared before its revision is read.
                return _active && !_inputSuspended() && _layout.get() == continuous &&
                       _configuration.controller == controller && controller->revision() == context.revision &&
                       context.capability.isCurrent() && _folding->version() == context.foldingVersion &&
                       editorDocumentFontMetricsEpoch() == context.fontMetricsEpoch &&
                       _configuredWidth == context.width && _configuredTextStyle == context.style &&
                       _configuredTextScale == context.scale;
            },
        .step =
            [continuous, rows, next] {
                // One row per call; true means finished. Three rows give false, false, true.
                continuous->precacheRow(rows[(*next)++]);
                return *next >= rows.size();
            },
        .onComplete = [this] { _warmupTicket.reset(); },
        .onCancel = [] {},
        .onError =
            [this](std::exception_ptr error) {
                _warmupTicket.reset();
                qCCritical(editorWarmupLog).noquote() << describeError(error);
            },
    });
}

// Typing brings an off-screen caret back into view, so the rows of that future window are cached
// ahead.
QList<int> CreatorEditorViewport::_caretJumpWarmupRows(const EditorViewportLayout &layout, double offset,
                                                       double height) const
{
    // Only the focused column types at its caret; a caret the window shows needs no jump.
    const EditorTextSelection &selection = _controller().value().selection;
    if (!hasFocus() || !selection.isValid() || layout.rows().isEmpty())
        return {};
    const int row = layout.rowIndexForTextOffset(selection.extentOffset);
    const double top = layout.rowTop(row);
    // The last row has no successor, so the document's total height is its bottom.
    const double bottom = row + 1 < layout.rows().size() ? layout.rowTop(row + 1) : layout.totalHeight();
    // The window the reveal will put there, by the heights as they stand: the caret's row at
    // the bottom edge when it lies below, at the top when above.
    if (top >= offset + height)
        return layout.windowRowsToBuild(bottom + kRevealMargin - height, height);
    // For a window from 1000 to 1500, a row from 700 to 1000 counts as above. One from 1400 to
    // 1600 is partly shown and gives no rows.
    if (bottom <= offset)
        return layout.windowRowsToBuild(top - kRevealMargin, height);
    return {};
}

// The member is emptied first, so it never holds a ticket that is being cancelled.
void CreatorEditorViewport::_cancelWarmup()
{
    if (EditorPreparationTicketHandle ticket = std::exchange(_warmupTicket, nullptr))
        ticket->cancel();
}

// Shows the notice on each failure but reports only the first, until a switch back to the strip
// clears the flag.
void CreatorEditorViewport::_paperLayoutFailure()
{
    _layoutConfigured = false;
    _showPaperLayoutFallback(true);
    if (_paperLayoutFailureReported)
        return;
    _paperLayoutFailureReported = true;
    _addPostFrameCallback([this] {
        // Checked again because the mode may have changed before the frame ended.
        if (isPaperMode() && _configuration.onPaperLayoutError)
            _configuration.onPaperLayoutError(u"Bu belge henüz A4 görünümünde düzenlenemiyor. Kesintisiz görünüm korundu."_s);
    });
}

// Losing focus in a table cell can be what a finished layout was waiting for, so a build is
// requested to poll again. The flag merges several focus changes in one frame into one build.
void CreatorEditorViewport::_entryFocusChanged()
{
    if (!_effectivePaperMode || isPaperMode() || _entryFocusRebuildScheduled)
        return;
    _entryFocusRebuildScheduled = true;
    _addPostFrameCallback([this] {
        _entryFocusRebuildScheduled = false;
        _markNeedsBuild();
    });
}

} // namespace orvel
