/*
 * Turns the viewport's state into one frame. A build configures the layout, measures the rows in
 * the window, settles the scroll offsets, places tables, fold buttons and badge, and ends with a
 * painter value that paintEvent replays without laying anything out. The offsets are doubles in
 * canvas coordinates; the scroll bars mirror them, and child widgets and painting subtract the
 * same two values. The order matters: a layout prepared in the background goes in before
 * configuration, and the scroll ranges need the measured height. Folding and the paper switch
 * change state first and then ask for another build.
 */
#include "editor/view/creator_editor_viewport.h"

#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/layout/editor_page_plan_errors.h"
#include "editor/view/creator_editor_table_drafts.h"
#include "editor/view/creator_editor_table_host.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QIcon>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Opaque ARGB, used in place of the theme's outline colour while pages are shown.
constexpr QRgb kPaperPageBorder = 0xFFC4C8CE;
// In logical pixels. The chevron's points below are written for a 20 by 20 grid, so they must be
// redrawn if this changes.
constexpr int kFoldIconSize = 20;
constexpr double kBadgeInset = 8;
constexpr double kBadgeTop = 4;

// A chevron pointing right (a folded section) or down (an open one).
QIcon chevronIcon(bool pointsRight, const QColor &color)
{
    QPixmap pixmap(kFoldIconSize * 2, kFoldIconSize * 2);
    // Set before the painter opens, so that it draws in 20 by 20 units on the 40 by 40 pixmap; the
    // pen of width 2 then covers 4 device pixels.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color);
    pen.setWidthF(2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    // The two shapes are each other with x and y swapped: the right-hand tip (13, 10) becomes the
    // lower tip (10, 13).
    if (pointsRight) {
        path.moveTo(8, 5);
        path.lineTo(13, 10);
        path.lineTo(8, 15);
    } else {
        path.moveTo(5, 8);
        path.lineTo(10, 13);
        path.lineTo(15, 8);
    }
    painter.drawPath(path);
    return QIcon(pixmap);
}

} // namespace

// Returns early when the layout cannot be configured; by then the fallback notice is up and the
// painter is gone, so the remaining steps would have nothing to work from.
void CreatorEditorViewport::_build()
{
    _building = true;
    // Clears the flag on each way out: the normal end, the early return, and an exception that
    // _configureLayoutIfNeeded lets through.
    struct Done {
        bool &building;
        ~Done() { building = false; }
    } done{_building};

    _placeFindRegion();
    const double regionWidth = std::max<double>(width(), 0);
    const double scale = _effectiveTextScale();
    // May exchange _layout for the prepared pages, so the mode is read only after it.
    _pollEntryPreparation(scale, regionWidth);
    const bool paper = isPaperMode();
    // Pages use the same style that _entryKeyFor records. If the two differed, pages just swapped
    // in would count as changed and be laid out again in this build.
    EditorTextStyle style = paper ? EditorPagedViewportLayout::documentTextStyle() : _configuration.textStyle;
    // The strip's ink is the theme's; a document's own colours still win over it.
    if (!paper && !style.color && _configuration.colors.text.isValid())
        style.color = _configuration.colors.text.rgba();
    // Must agree with the body width in _startEntryPreparation. The later check compares the
    // region's width, not this one, so a difference between the two formulas would go unnoticed.
    double canvasWidth = std::max(regionWidth - kScrollBarReserve, 1.0);
    if (paper)
        canvasWidth = std::max(canvasWidth, EditorPageGeometry::a4().pageWidth());
    const double viewHeight = std::max<double>(viewport()->height(), 0);
    // Stored before the first use of _layoutCanvasHeight, which reads it.
    _viewHeight = viewHeight;
    _canvasWidth = canvasWidth;

    // Nothing below may run on a layout that failed.
    if (!_configureLayoutIfNeeded(regionWidth, style, scale, canvasWidth))
        return;
    _showPaperLayoutFallback(false);

    // Each call makes a new list instead of changing the old one, because the previous painter
    // still shares that one.
    const auto measure = [&] {
        _visibleRows =
            std::make_shared<const QList<EditorRowLayout>>(_layout->measureRange(_verticalOffset, viewHeight));
    };
    measure();
    // Laying the window out can shorten the document below the offset; the window follows.
    const double maxOffset = _layoutCanvasHeight() - viewHeight;
    // With a canvas of 1200 and a view of 500 the limit is 700, so an offset of 900 drops to 700
    // and the rows there are measured instead. The limit cannot be negative, since the canvas is
    // at least as high as the view.
    if (_verticalOffset > maxOffset) {
        _verticalOffset = maxOffset;
        measure();
    }
    _scheduleContinuousWarmup(_verticalOffset, viewHeight);

    bool scrolledToRow = false;
    // The request is used up even when its row no longer exists, so a key that finds nothing does
    // not linger into later builds.
    if (_pendingScrollRowKey) {
        const int index = _rowIndexForKey(*_pendingScrollRowKey);
        const int key = *_pendingScrollRowKey;
        _pendingScrollRowKey.reset();
        if (index >= 0 && index < _layout->rows().size()) {
            // The target may lie outside the measured window, so it is laid out on its own before
            // the scroll is scheduled.
            _layout->layoutRow(index);
            _scrollingRowKey = key;
            _scheduleScrollToRowCallback();
            scrolledToRow = true;
        }
    }

    // Stays empty for a range or an invalid selection; the painter then gets no caret rectangle.
    std::optional<QRectF> caretRect;
    const EditorTextSelection &selection = _controller().value().selection;
    if (selection.isValid() && selection.isCollapsed())
        caretRect = _layout->getCaretRect({selection.extentOffset, selection.affinity});

    // An explicit scroll or a caret reveal decides the position itself. Restoring the anchor as
    // well would pull the window back to the old text, so the anchor is dropped.
    if (scrolledToRow || _caretRevealScheduled) {
        _anchorRowKey.reset();
        _anchorDelta.reset();
    } else {
        _restoreAnchorIfNeeded();
    }

    // Read only now, because laying out the target row or restoring the anchor may have changed
    // the total height since the first reading.
    _canvasHeight = _layoutCanvasHeight();
    _updateScrollRanges(canvasWidth, _canvasHeight);
    // Comes after the scroll ranges, which may have clamped the horizontal offset that the tables
    // are placed by.
    if (_tableHost) {
        _tableHost->placeTables({.layout = *_layout,
                                 .rows = *_visibleRows,
                                 .viewport = viewport(),
                                 .scrollTop = _verticalOffset,
                                 .horizontalOffset = _horizontalOffset,
                                 .viewHeight = viewHeight,
                                 .canvasWidth = canvasWidth,
                                 .revealedMatch = _actions->find().revealedContentMatch(),
                                 .matchRevealGeneration = _actions->find().matchRevealGeneration()});
    }
    _scheduleInitialPosition();
    _updateFoldButtons();
    _updateBadge();
    // Last, so that the painter captures the offsets, rows and canvas as the steps above left
    // them.
    _updatePainter(caretRect);
}

// A short document still fills the view: 200 of content in a view of 600, with a small gap, gives
// 600 and therefore no scrolling.
double CreatorEditorViewport::_layoutCanvasHeight() const
{
    return std::max(_viewHeight, _layout->totalHeight() + kCanvasBottomGap);
}

// Returns whether the layout can be shown. Unchanged inputs skip the work; otherwise the layout is
// configured and the inputs are recorded for the next comparison. A page failure clears
// _layoutConfigured, so the next build tries again in full.
bool CreatorEditorViewport::_configureLayoutIfNeeded(double width, const EditorTextStyle &style, double scale,
                                                     double canvasWidth)
{
    const EditorDocumentController &controller = _controller();
    if (_layoutConfigured && _configuredController == &controller && _configuredRevision == controller.revision() &&
        _configuredFoldingVersion == _folding->version() && _configuredWidth == width &&
        _configuredTextStyle == style && _configuredTextScale == scale)
        return !_showingPaperFallback;
    // Warm-up steps still queued hold row indexes of the configuration about to be replaced.
    _cancelWarmup();
    // Taken while the old layout can still say which text is at the top. Before the first
    // configuration there is no position to keep.
    if (_layoutConfigured)
        _captureAnchor();
    // Null for the continuous layout. It decides both which inputs are set and whether a
    // StateError counts as a page failure.
    auto *paged = dynamic_cast<EditorPagedViewportLayout *>(_layout.get());
    try {
        // Given before configure, in keeping with _startEntryPreparation, so that pages laid out
        // here and pages prepared in the background use the same table geometry and measurement
        // cache.
        if (paged) {
            paged->setMeasurementCache(_memory().measurementCache);
            paged->setTableGeometryOverrides(
                creatorEditorTableGeometryOverrides(_ownedPendingTableDrafts(), controller.rows()));
            paged->setMeasurementContext(&controller, controller.revision());
        }
        _layout->configure({.rows = controller.rowList(),
                            .lineStarts = controller.lineStartList(),
                            .baseStyle = style,
                            .textScale = scale,
                            .width = canvasWidth,
                            .foldableHeadingKeys = _folding->headingKeys(),
                            .hiddenRowKeys = _folding->hiddenRowKeys()});
    } catch (const EditorPagePlanInputException &) {
        _paperLayoutFailure();
        return false;
    } catch (const EditorUnsplittableSegmentException &) {
        _paperLayoutFailure();
        return false;
    } catch (const StateError &) {
        // On the continuous strip there is no page layout to blame and no fallback to show, so the
        // error goes on to the caller.
        if (!paged)
            throw;
        _paperLayoutFailure();
        return false;
    }
    // Recorded only once configure has returned, so inputs that threw are never taken for the ones
    // in effect.
    _layoutConfigured = true;
    _configuredController = &controller;
    _configuredRevision = controller.revision();
    _configuredFoldingVersion = _folding->version();
    _configuredWidth = width;
    _configuredTextStyle = style;
    _configuredTextScale = scale;
    return true;
}

// Derives both limits from the canvas and passes them to the bars. A limit of 900.4 becomes a bar
// range of 0 to 901, so rounding does not cut off the last fraction.
void CreatorEditorViewport::_updateScrollRanges(double canvasWidth, double canvasHeight)
{
    _scrollAttached = true;
    _maxVerticalOffset = std::max(0.0, canvasHeight - _viewHeight);
    // The strip never scrolls sideways; its limit of 0 also makes the clamp below undo a shift
    // left over from a wide page.
    _maxHorizontalOffset = isPaperMode() ? std::max(0.0, canvasWidth - viewport()->width()) : 0.0;
    _horizontalOffset = std::clamp(_horizontalOffset, 0.0, _maxHorizontalOffset);
    // Narrowing a range can change a bar's value, which makes Qt call scrollContentsBy. The flag
    // keeps that from being taken for a user's scroll and written back into the offsets.
    _syncingScrollBars = true;
    verticalScrollBar()->setRange(0, static_cast<int>(std::ceil(_maxVerticalOffset)));
    verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(_viewHeight)));
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, static_cast<int>(std::ceil(_maxHorizontalOffset)));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(20);
    _syncingScrollBars = false;
    // Comes after the ranges because a bar clamps its value to them. It raises and clears the
    // guard flag on its own.
    _syncScrollBars();
}

void CreatorEditorViewport::_syncScrollBars()
{
    // The offsets are the truth; the bars show them in whole pixels without calling back.
    _syncingScrollBars = true;
    verticalScrollBar()->setValue(static_cast<int>(std::lround(_verticalOffset)));
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(_horizontalOffset)));
    _syncingScrollBars = false;
}

// The deltas are ignored: nothing is shifted on screen here, and the new position is read from the
// bars themselves.
void CreatorEditorViewport::scrollContentsBy(int, int)
{
    if (_syncingScrollBars)
        return;
    // The bars hold whole pixels; the offsets move only when the user moved a bar.
    const double vertical = verticalScrollBar()->value();
    // An offset of 100.4 shows as 100. When only the other bar moved, this one still reads 100 and
    // the fraction survives; a reading of 101 replaces the offset.
    if (vertical != std::lround(_verticalOffset))
        _verticalOffset = vertical;
    const double horizontal = horizontalScrollBar()->value();
    if (horizontal != std::lround(_horizontalOffset))
        _horizontalOffset = horizontal;
    _handleScrollChanged();
}

// Matches the buttons to the headings in the visible rows: missing ones are created, existing ones
// restyled and moved, and those whose row left the window removed. Row keys identify them, so rows
// inserted above do not mix them up.
void CreatorEditorViewport::_updateFoldButtons()
{
    QSet<int> shown;
    // toggleSection refuses during a composition, so the buttons are disabled to match.
    const bool composing = hasActiveComposition();
    const QSet<int> collapsed = _folding->collapsedKeys();
    for (const EditorRowLayout &row : *_visibleRows) {
        if (!row.foldButtonRect)
            continue;
        const int key = row.row.key();
        shown.insert(key);
        QToolButton *button = _foldButtonFor(key);
        const bool folded = collapsed.contains(key);
        if (folded) {
            const EditorHeadingSection section = _folding->sections().value(key);
            // The end index is exclusive: a heading at 4 with an end of 10 hides rows 5 to 9, and
            // 10 - 4 - 1 gives 5.
            button->setToolTip(u"Bölümü aç · %1 satır gizli"_s.arg(section.endIndex - section.headingIndex - 1));
        } else {
            button->setToolTip(u"Başlık altındaki bölümü daralt"_s);
        }
        // The theme's colour for an open section is meant for its own strip; the page is white.
        const QColor open = isPaperMode() ? QColor::fromRgba(kCreatorPaperInk) : _configuration.colors.onSurfaceVariant;
        const QColor color = folded ? _configuration.colors.primary : open;
        // The look last drawn is kept as properties on the button, which spares drawing a pixmap
        // on each build. A new button has neither property, so its first icon is drawn.
        if (button->property("folded") != folded || button->property("chevronColor").value<QColor>() != color) {
            button->setIcon(chevronIcon(folded, color));
            button->setProperty("folded", folded);
            button->setProperty("chevronColor", color);
        }
        button->setEnabled(!composing);
        // From canvas to viewport coordinates: a rectangle at 1030 with an offset of 1000 lands at
        // 30. Rounding outwards keeps the whole rectangle covered.
        button->setGeometry(
            row.foldButtonRect->translated(-_horizontalOffset, -_verticalOffset).toAlignedRect());
        button->show();
    }
    for (auto it = _foldButtons.begin(); it != _foldButtons.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, since a button may still be handling its own click.
        it.value()->deleteLater();
        // erase returns the next entry, so the loop must not advance a second time.
        it = _foldButtons.erase(it);
    }
}

// Finds the row's button or creates it. The viewport owns it as its parent; the hash holds plain
// pointers, so an entry must leave the hash when its button is deleted.
QToolButton *CreatorEditorViewport::_foldButtonFor(int rowKey)
{
    if (QToolButton *button = _foldButtons.value(rowKey))
        return button;
    auto *button = new QToolButton(viewport());
    button->setObjectName(u"creator-fold-section-%1"_s.arg(rowKey));
    button->setAutoRaise(true);
    // A click must not take the keyboard focus from the editor, which draws its caret only while
    // focused.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kFoldIconSize, kFoldIconSize));
    button->setCursor(Qt::ArrowCursor);
    // Only the chevron shows: a theme's filled tool buttons would be squares on the white page.
    button->setStyleSheet(u"QToolButton { padding: 0; border: none; background: transparent; }"_s);
    // Captures the key and not the row index, which edits can shift while the button lives.
    connect(button, &QToolButton::clicked, this, [this, rowKey] { toggleSection(rowKey); });
    _foldButtons.insert(rowKey, button);
    return button;
}

void CreatorEditorViewport::_styleBadge()
{
    const CreatorEditorViewportColors &colors = _configuration.colors;
    // HexArgb writes the alpha first, so a translucent theme colour stays translucent.
    _badge->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 4px; padding: 4px; }"_s.arg(
        colors.surface.name(QColor::HexArgb), colors.onSurface.name(QColor::HexArgb)));
    QFont font = _badge->font();
    font.setPixelSize(11);
    _badge->setFont(font);
}

// Shows the badge only while paper is asked for but the strip is still on screen. A remembered
// failure changes the text from being prepared to could not be prepared; both say that the text
// can still be edited.
void CreatorEditorViewport::_updateBadge()
{
    if (!_effectivePaperMode || isPaperMode()) {
        _badge->hide();
        return;
    }
    _badge->setText(_failedEntryKey ? u"A4 hazırlanamadı · metin düzenlenebilir"_s
                                    : u"A4 hazırlanıyor · metin düzenlenebilir"_s);
    // The new text needs its new size first, because the position is worked out from the
    // right-hand edge.
    _badge->adjustSize();
    // A canvas of 800, a badge 200 wide and no offset give 800 - 8 - 200 = 592.
    const double left = _canvasWidth - kBadgeInset - _badge->width() - _horizontalOffset;
    _badge->move(static_cast<int>(std::lround(left)), static_cast<int>(kBadgeTop));
    _badge->show();
    _badge->raise();
}

// Showing the notice also removes what was placed from the failed layout. Hiding it restores
// nothing, since the build that hides it goes on to make rows, buttons and painter anew.
void CreatorEditorViewport::_showPaperLayoutFallback(bool shown)
{
    _showingPaperFallback = shown;
    if (!shown) {
        _fallbackNotice->hide();
        return;
    }
    // Without a previous painter the next successful build repaints the whole viewport.
    _painter.reset();
    // An empty list and not a null pointer, because the users of _visibleRows dereference it
    // unchecked.
    _visibleRows = std::make_shared<const QList<EditorRowLayout>>();
    for (QToolButton *button : std::as_const(_foldButtons))
        button->deleteLater();
    _foldButtons.clear();
    _badge->hide();
    _fallbackNotice->setGeometry(viewport()->rect());
    _fallbackNotice->show();
    viewport()->update();
}

// Builds the painter for the current state, compares it with the last one and invalidates just the
// band that differs.
void CreatorEditorViewport::_updatePainter(std::optional<QRectF> caretRect)
{
    const bool paper = isPaperMode();
    const CreatorEditorViewportColors &colors = _configuration.colors;
    std::shared_ptr<const QList<EditorTextMatch>> matches = _captionFindMatches();
    // An equal match list keeps its object, which is what the painter compares.
    if (_painter && *_painter->fields().findMatches == *matches)
        matches = _painter->fields().findMatches;
    // On paper the caret and selection colours stay unset, which keeps the light-page drawing
    // whatever the theme is.
    detail::CreatorEditorPainter painter({.controller = &_controller(),
                                          .layout = _layout.get(),
                                          .pageColor = paper ? QColor(Qt::white) : colors.surfaceContainerLow,
                                          .pageBorderColor = paper ? QColor::fromRgba(kPaperPageBorder)
                                                                   : colors.outlineVariant,
                                          .caretColor = paper ? QColor() : colors.caret,
                                          .selectionColor = paper ? QColor() : colors.selection,
                                          .rows = _visibleRows,
                                          .showCaret = hasFocus() && _caretBlinkOn,
                                          .viewportHeight = _viewHeight,
                                          .viewportTop = _verticalOffset,
                                          .viewportLeft = _horizontalOffset,
                                          .caretRect = caretRect,
                                          .findMatches = std::move(matches),
                                          .currentMatchIndex = _activeCaptionFindMatch()});
    const detail::CreatorEditorRepaint repaint =
        _painter ? painter.repaintAfter(*_painter) : detail::CreatorEditorRepaint{.everything = true};
    // Replaced only after the comparison, which reads the old painter.
    _painter.emplace(std::move(painter));
    if (repaint.everything) {
        viewport()->update();
    } else if (!repaint.isEmpty()) {
        // Rounded outwards to whole pixels: a band from 1010.4 to 1030.2 at offset 1000 gives top
        // 10 and bottom 31, a strip 21 pixels high.
        const int top = static_cast<int>(std::floor(repaint.top - _verticalOffset));
        const int bottom = static_cast<int>(std::ceil(repaint.bottom - _verticalOffset));
        viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
    }
}

// Uses only what the last build left behind. Before the first painter, or under the fallback
// notice, it fills the background and stops.
void CreatorEditorViewport::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const CreatorEditorViewportColors &colors = _configuration.colors;
    painter.fillRect(event->rect(), isPaperMode() ? colors.background : colors.surface);
    if (!_painter || _showingPaperFallback)
        return;
    // The painter draws in canvas coordinates, so the origin moves back by the offsets and the
    // exposed rectangle moves forward by them.
    painter.translate(-_horizontalOffset, -_verticalOffset);
    _painter->paint(painter, QSizeF(_canvasWidth, _canvasHeight),
                    QRectF(event->rect()).translated(_horizontalOffset, _verticalOffset));
}

// Gives the matches as document offsets for the painter. The result is never null, only empty when
// the find panel is closed, and _updatePainter relies on that.
std::shared_ptr<const QList<EditorTextMatch>> CreatorEditorViewport::_captionFindMatches() const
{
    auto matches = std::make_shared<QList<EditorTextMatch>>();
    const EditorFindState &find = _actions->find();
    if (!find.isOpen())
        return matches;
    // Rows and line starts run in parallel by index; the hash saves a search through the rows for
    // each match.
    QHash<int, int> lineStarts;
    const EditorRowList &rows = _controller().rows();
    for (int i = 0; i < rows.size(); ++i)
        lineStarts.insert(rows[i].key(), _controller().lineStarts()[i]);
    for (const EditorContentMatch &match : find.matches()) {
        const auto start = lineStarts.constFind(match.rowKey);
        // Matches in table cells and those whose row is gone are left out.
        if (match.cellId || start == lineStarts.cend())
            continue;
        // Match positions count from the row's start: 3 to 7 in a row starting at 120 becomes 123
        // to 127.
        matches->append({*start + match.start, *start + match.end});
    }
    return matches;
}

// Converts the active index from the full match list to one that skips cell matches. With text,
// cell, text, text and index 3 active, two text matches come before it, so the answer is 2. A
// closed panel, an index out of range or an active cell match gives -1.
int CreatorEditorViewport::_activeCaptionFindMatch() const
{
    const EditorFindState &find = _actions->find();
    const QList<EditorContentMatch> &matches = find.matches();
    const int active = find.activeMatch();
    if (!find.isOpen() || active < 0 || active >= matches.size() || matches[active].cellId)
        return -1;
    return static_cast<int>(std::count_if(matches.cbegin(), matches.cbegin() + active,
                                          [](const EditorContentMatch &match) { return !match.cellId; }));
}

// First and last row touched, both inclusive; the selection must be valid. Its end is exclusive:
// with rows starting at 0 and 10, a selection of 3 to 10 looks up offset 9 and stays in the first
// row. A caret skips the subtraction, which could land it in the previous row.
std::pair<int, int> CreatorEditorViewport::_selectedRows(const EditorTextSelection &selection) const
{
    const EditorDocumentController &controller = _controller();
    const int first = controller.rowAtOffset(selection.start());
    const int last = selection.isCollapsed() ? first : controller.rowAtOffset(selection.end() - 1);
    return {first, last};
}

void CreatorEditorViewport::toggleSection(int rowKey)
{
    if (!_configuration.foldingEnabled || hasActiveComposition() || !_folding->sections().contains(rowKey))
        return;
    // Drops scrolls that aimed at positions the fold is about to change. With no row scroll or
    // caret reveal pending, the next build restores the anchor instead.
    _pendingScrollRowKey.reset();
    _scrollingRowKey.reset();
    ++_scrollGeneration;
    _caretRevealScheduled = false;
    const EditorHeadingSection section = _folding->sections().value(rowKey);
    const EditorTextSelection selection = _controller().value().selection;
    if (!_folding->collapsedKeys().contains(rowKey) && selection.isValid()) {
        // A caret or selection the fold would hide moves to the end of the heading.
        const auto [first, last] = _selectedRows(selection);
        // True when the selection touches a hidden row. For a heading at 4 and an end of 10, rows
        // 2 to 5 qualify; the heading row alone does not, nor does a selection starting at row 10.
        if (first < section.endIndex && last > section.headingIndex) {
            const EditorRow &heading = _controller().rows()[section.headingIndex];
            _controller().setSelection(EditorTextSelection::collapsed(
                _controller().lineStarts()[section.headingIndex] + static_cast<int>(heading.title().size())));
        }
    }
    // Comes after the selection has moved, so the caret is not left in a row that is now hidden.
    _folding->toggle(rowKey);
    _markNeedsBuild();
    _scheduleGeometry();
}

// Turning paper on only records the wish: the strip stays until _pollEntryPreparation has pages to
// swap in. Turning it off replaces the layout at once.
void CreatorEditorViewport::_switchPaperMode(bool paperMode)
{
    if (_inputSuspended() || paperMode == _effectivePaperMode)
        return;
    // Open table edits must be settled first. If they cannot be, the mode stays as it is and the
    // user is told.
    if (hasPendingTableChanges() && !(_tableHost && _tableHost->flushTables())) {
        _addPostFrameCallback(
            [this] { _showMessage(u"Tablo değişikliği henüz çözümlenmedi. Görünüm değişikliği bekletildi."_s); });
        return;
    }
    _cancelEntryPreparation();
    _cancelWarmup();
    // Forgetting the failure lets the same document be tried again after switching off and on.
    _failedEntryKey.reset();
    _effectivePaperMode = paperMode;
    if (!paperMode) {
        // Taken before the pages go, so the strip can open at the same text.
        _captureAnchor(true);
        _replaceLayout(std::make_unique<EditorViewportLayout>(0));
        // The new layout is still empty; the next build must not take the recorded inputs for its
        // own.
        _layoutConfigured = false;
        _configuredRevision.reset();
        // Lets a page failure be reported again the next time paper is used.
        _paperLayoutFailureReported = false;
        if (_tableHost)
            _tableHost->forgetPagedTables();
    }
    _markNeedsBuild();
    _scheduleGeometry();
}

// Harmless when nothing is under way, as on most builds of the plain strip. It keeps
// _failedEntryKey, so cancelling alone does not bring a retry with the same inputs.
void CreatorEditorViewport::_cancelEntryPreparation()
{
    // The member is emptied before cancel is called, and the ticket goes before the preparation
    // its step points to. The cancel handler may clear _entryPreparation itself; the next block
    // then finds nothing to do.
    if (EditorPreparationTicketHandle ticket = std::exchange(_entryTicket, nullptr))
        ticket->cancel();
    if (std::unique_ptr<EditorPagedViewportPreparation> preparation = std::move(_entryPreparation))
        preparation->cancel();
    if (std::unique_ptr<EditorPagedViewportLayout> prepared = std::move(_preparedPagedLayout))
        prepared->dispose();
    _entryKey.reset();
}

} // namespace orvel
