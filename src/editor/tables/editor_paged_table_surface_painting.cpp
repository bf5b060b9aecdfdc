/*
 * Chooses which bands of a paged table are in view, keeps a text layout for each cell in them and
 * paints them. _rebuild is the hub: after a change it refreshes the layouts, the draft bar and the
 * mask, then requests a repaint of only what looks different from the last time. paintEvent later
 * draws from the cached layouts without creating new ones. Bands are cached per measured layout
 * and page plan, and the _shown fields remember what the last repaint request was based on, so the
 * next one can be compared with it.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/tables/editor_paged_table_band_painter.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The bar runs from the active cell's left edge towards the right edge of the canvas, up to the
// maximum width. With less than the minimum left it is hidden, not squeezed.
constexpr double kDraftBarMaximumWidth = 380;
constexpr double kDraftBarMinimumWidth = 220;
constexpr int kDraftBarIconSize = 18;

} // namespace

// The measured cell is compared by pointer, so a fresh measurement makes the record outdated even
// when text, format and scale are the same.
bool EditorPagedTableSurface::CellPainterRecord::matches(const std::shared_ptr<const EditorTableCellLayout> &cell,
                                                         const QString &otherText,
                                                         const DocumentTextFormat &otherFormat,
                                                         double otherScale) const
{
    return cellLayout == cell && text == otherText && format == otherFormat && textScale == otherScale;
}

EditorTableColors EditorPagedTableSurface::_colors() const
{
    // Colors set in the configuration win over those taken from the widget's palette.
    return _configuration.colors.value_or(EditorTableColors::fromPalette(palette()));
}

// --- Bands -------------------------------------------------------------------------------------

const QList<EditorTablePageBandFragment> &EditorPagedTableSurface::_allBands() const
{
    return _bandsFor(_configuration);
}

// The cache holds a single pair of layout and plan, and the result refers straight to it. A call
// with another configuration replaces the list that an earlier caller may still be reading.
const QList<EditorTablePageBandFragment> &
EditorPagedTableSurface::_bandsFor(const EditorPagedTableSurfaceConfiguration &configuration) const
{
    if (_bandsLayout != configuration.tableLayout || _bandsPlan != configuration.pagePlan) {
        // The pair is stored before the bands are computed, so a plan that throws leaves an empty
        // list and is not tried again until the layout or the plan changes.
        _bandsLayout = configuration.tableLayout;
        _bandsPlan = configuration.pagePlan;
        _bands.clear();
        // A plan that does not hold this table yet shows nothing until the view measures again.
        if (_bandsLayout && _bandsPlan) {
            try {
                _bands = _bandsLayout->pageBandFragments(*_bandsPlan);
            } catch (const ArgumentError &) {
            }
        }
    }
    return _bands;
}

bool EditorPagedTableSurface::_bandVisible(const EditorTablePageBandFragment &band) const
{
    return _bandVisibleIn(band, _configuration);
}

bool EditorPagedTableSurface::_bandVisibleIn(const EditorTablePageBandFragment &band,
                                            const EditorPagedTableSurfaceConfiguration &configuration)
{
    // An unusable top or height counts as 0. With both at 0 only a band that crosses the line at 0
    // passes: one from 0 to 40 fails, because its top is not less than 0.
    const double top = std::isfinite(configuration.visibleTop) ? configuration.visibleTop : 0;
    const double height = std::isfinite(configuration.visibleHeight) && configuration.visibleHeight > 0
                              ? configuration.visibleHeight
                              : 0;
    // Both comparisons are strict, so touching an edge is not enough. For a view from 100 to 150,
    // a band from 50 to 100 is out and one from 149 to 200 is in.
    return band.rect.bottom() > top && band.rect.top() < top + height;
}

QList<EditorTablePageBandFragment> EditorPagedTableSurface::_visibleBands() const
{
    return _visibleBandsFor(_configuration);
}

QList<EditorTablePageBandFragment>
EditorPagedTableSurface::_visibleBandsFor(const EditorPagedTableSurfaceConfiguration &configuration) const
{
    // Holds copies in the order of the cache, so the list stays usable when the cache is filled
    // again.
    QList<EditorTablePageBandFragment> visible;
    for (const EditorTablePageBandFragment &band : _bandsFor(configuration)) {
        if (_bandVisibleIn(band, configuration))
            visible.append(band);
    }
    return visible;
}

// Whether two bands are the same piece of the same measured table at the same place.
bool EditorPagedTableSurface::_samePlace(const EditorTablePageBandFragment &a, const EditorTablePageBandFragment &b)
{
    return a.fragment.pageIndex == b.fragment.pageIndex && a.fragment.canvasRect == b.fragment.canvasRect &&
           a.fragment.sourceTop == b.fragment.sourceTop && a.fragment.sourceBottom == b.fragment.sourceBottom &&
           a.top == b.top && a.bottom == b.bottom && a.rect == b.rect && a.origin == b.origin;
}

// Whether `bands` are the bands in view when the surface last asked for a repaint.
bool EditorPagedTableSurface::_sameBandPlaces(const QList<EditorTablePageBandFragment> &bands) const
{
    // The four-iterator form also compares the lengths, so a band that was added or dropped counts
    // as a difference. Text and layouts are not compared here.
    return std::equal(bands.begin(), bands.end(), _shownBands.begin(), _shownBands.end(),
                      [](const auto &band, const ShownBand &shown) { return _samePlace(band, shown.band); });
}

// Searches the whole measured table and returns the first fragment's cell. The result is null
// without a measured table, or when the cell is not in it, as with a row added since the last
// measurement.
std::shared_ptr<const EditorTableCellLayout> EditorPagedTableSurface::_cellLayout(const QString &cellId) const
{
    if (!_configuration.tableLayout)
        return nullptr;
    for (const EditorMeasuredTableSection &section : _configuration.tableLayout->sections()) {
        for (const EditorTableRowLayout &row : section.rows) {
            for (const EditorTableBandLayout &band : row.bands) {
                for (const EditorTableCellBandFragment &fragment : band.cells) {
                    if (fragment.cell->cell.id() == cellId)
                        return fragment.cell;
                }
            }
        }
    }
    return nullptr;
}

// --- The painter cache --------------------------------------------------------------------------

DocumentTextFormat EditorPagedTableSurface::_formatForPainter(const EditorTableCellLayout &cellLayout,
                                                             const QString &cellId, const QString &text) const
{
    if (_pendingCandidateTable) {
        const DocumentTableCell *candidate = findEditorTableCell(*_pendingCandidateTable, cellId);
        // A format describes a particular text, so the draft's format is used only when its text
        // is exactly the one to be drawn.
        if (candidate && candidate->text() == text)
            return candidate->format();
    }
    const DocumentTableCell *cell = findEditorTableCell(*_latestTable, cellId);
    if (!cell)
        return cellLayout.cell.format();
    // When the text to draw differs from the stored one, as during typing, the stored format is
    // rebased onto it.
    return cell->text() == text ? cell->format() : cell->format().rebaseText(cell->text(), text);
}

// Returns the cached record if it still fits and otherwise builds a new one in its place. The
// reference points into _cellPainters and should be used up before the cache changes again.
const EditorPagedTableSurface::CellPainterRecord &
EditorPagedTableSurface::_painterFor(const std::shared_ptr<const EditorTableCellLayout> &cellLayout,
                                     const QString &cellId) const
{
    // The active cell is laid out with what is being typed; other cells show their measured text.
    const QString text = _activeCellId == cellId ? _editingValue.text : cellLayout->cell.text();
    const DocumentTextFormat format = _formatForPainter(*cellLayout, cellId, text);
    const auto cached = _cellPainters.constFind(cellId);
    if (cached != _cellPainters.cend() && cached->matches(cellLayout, text, format, _configuration.textScale))
        return *cached;
    const bool stored = text == cellLayout->cell.text() && format == cellLayout->cell.format();
    // The measured span is reused while text and format are unchanged. Any difference needs a span
    // built from the current text.
    const EditorTextSpan span = stored ? cellLayout->textSpan : editorCellTextSpan(text, format, cellLayout->style);
    // The width comes from the last measurement, so text being typed wraps in the existing column
    // until the table is measured again. Hanging list prefixes are for cells without a list style
    // of their own.
    auto layout = std::make_shared<const EditorCellTextLayout>(EditorCellTextLayout::Arguments{
        .hangingListPrefixes = format.style().block().list() == DocumentListStyle::none,
        .style = cellLayout->style,
        .text = text,
        .textAlign = cellLayout->textAlign,
        .textScale = _configuration.textScale,
        .textSpan = span,
        .width = cellLayout->textWidth});
    // A painter that still holds the old layout keeps it alive until it is done with it.
    return *_cellPainters.insert(cellId, {cellLayout, text, format, _configuration.textScale, std::move(layout)});
}

// Null means the cell has no measured layout. Otherwise the lookup may build and cache a record,
// even for a cell out of view.
const EditorPagedTableSurface::CellPainterRecord *EditorPagedTableSurface::_recordFor(const QString &cellId) const
{
    const std::shared_ptr<const EditorTableCellLayout> cellLayout = _cellLayout(cellId);
    return cellLayout ? &_painterFor(cellLayout, cellId) : nullptr;
}

void EditorPagedTableSurface::_syncVisiblePainters(const QList<EditorTablePageBandFragment> &visible)
{
    // Keyed by cell id, so a cell cut across several bands is listed once.
    QHash<QString, std::shared_ptr<const EditorTableCellLayout>> wanted;
    for (const EditorTablePageBandFragment &band : visible) {
        for (const EditorTableCellBandFragment &fragment : band.band.cells)
            wanted.insert(fragment.cell->cell.id(), fragment.cell);
    }
    // The input side measures with the active cell's layout while none of its bands shows.
    if (_activeCellId) {
        if (const std::shared_ptr<const EditorTableCellLayout> active = _cellLayout(*_activeCellId))
            wanted.insert(*_activeCellId, active);
    }
    // Drops the layouts of cells that went out of view, which keeps the cache as small as the
    // visible part of the table plus the active cell.
    _cellPainters.removeIf([&](const auto &entry) { return !wanted.contains(entry.key()); });
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        _painterFor(it.value(), it.key());
}

// --- Build ---------------------------------------------------------------------------------------

void EditorPagedTableSurface::_rebuild()
{
    if (_disposed)
        return;
    setObjectName(_activeCellId ? u"creator-paged-table-cell-editor-"_s + *_activeCellId
                                : u"creator-paged-table-surface-"_s + _configuration.canonicalTable().id());
    setAccessibleName(_activeCellId ? _editingValue.text : QString());
    // Rounded up so that a fractional edge still fits: a width of 600.2 gives 601 pixels.
    const QSize canvas(static_cast<int>(std::ceil(_configuration.canvasWidth)),
                       static_cast<int>(std::ceil(_configuration.canvasHeight)));
    if (size() != canvas)
        resize(canvas);
    _shownSuspended = _inputSuspended();
    const QList<EditorTablePageBandFragment> visible = _visibleBands();
    // The order matters from here on. The band comparison reads the layouts that the painter sync
    // prepares, and the mask needs the draft bar's final place and visibility.
    _syncVisiblePainters(visible);
    _updatePendingDraftBar(visible);
    _updateMask(visible);
    _updateChangedBands(visible);
}

// Gathers the state that can affect any band, so a difference in it repaints the whole surface.
// Something new that changes how bands are painted has to be added here or to ShownBand, or old
// pixels stay on screen.
EditorPagedTableSurface::ShownLook EditorPagedTableSurface::_look() const
{
    return {.activeCellId = _activeCellId,
            .focused = hasFocus(),
            .editRejected = _editRejected,
            .findMatches = _configuration.findMatches,
            .currentMatch = _configuration.currentMatch,
            .colors = _colors(),
            .pageOriginX = _configuration.pageOriginX,
            .textScale = _configuration.textScale};
}

QList<EditorPagedTableSurface::ShownBand>
EditorPagedTableSurface::_shownBandsOf(const QList<EditorTablePageBandFragment> &visible) const
{
    QList<ShownBand> shown;
    for (const EditorTablePageBandFragment &band : visible) {
        ShownBand entry{.band = band, .layouts = {}, .holdsActiveCell = false};
        for (const EditorTableCellBandFragment &fragment : band.band.cells) {
            const auto painter = _cellPainters.constFind(fragment.cell->cell.id());
            // The bare pointer serves only to tell one layout from another later. A cell without a
            // painter is entered as null, so the list keeps one entry per cell.
            entry.layouts.append(painter != _cellPainters.cend() ? painter->layout.get() : nullptr);
            // An unset _activeCellId equals no id, so without an active cell this stays false.
            entry.holdsActiveCell = entry.holdsActiveCell || fragment.cell->cell.id() == _activeCellId;
        }
        shown.append(std::move(entry));
    }
    return shown;
}

// A keystroke in a cell changes that cell's layout and the bands below it only when its row
// grows: the rest of a table spread over the pages in view is not painted again.
void EditorPagedTableSurface::_updateChangedBands(const QList<EditorTablePageBandFragment> &visible)
{
    const ShownLook look = _look();
    QList<ShownBand> shown = _shownBandsOf(visible);
    const bool everything = !_shownLook || !(*_shownLook == look);
    // A caret or selection move leaves the layouts as they are, so the bands with the active cell
    // have to be marked through the editing value.
    const bool editingMoved = !(_shownEditingValue == _editingValue);
    QRegion changed;
    if (!everything) {
        const auto alike = [editingMoved](const ShownBand &a, const ShownBand &b) {
            return _samePlace(a.band, b.band) && a.layouts == b.layouts && !(editingMoved && a.holdsActiveCell);
        };
        const auto addUnmatched = [&](const QList<ShownBand> &bands, const QList<ShownBand> &others) {
            for (const ShownBand &band : bands) {
                // The rectangle grows to whole pixels and then by two on each side: an edge pair
                // of 10.4 and 30.2 becomes 10 and 31, then 8 and 33. Using the present page origin
                // for old bands works because a changed origin repaints everything.
                if (std::none_of(others.begin(), others.end(), [&](const ShownBand &other) { return alike(band, other); }))
                    changed += band.band.rect.translated(_configuration.pageOriginX, 0).toAlignedRect().adjusted(-2, -2, 2, 2);
            }
        };
        // Both directions are needed. The first finds bands that are new or altered, the second
        // the places old bands have left. If a row grows from 0-40 to 0-60 and pushes the next
        // from 40-80 to 60-100, all four areas are repainted.
        addUnmatched(shown, _shownBands);
        addUnmatched(_shownBands, shown);
    }
    _shownLook = look;
    _shownBands = std::move(shown);
    _shownEditingValue = _editingValue;
    if (everything)
        update();
    else if (!changed.isEmpty())
        update(changed);
}

// Gives the part of the active cell in the first visible band that holds it, as tall as that band
// and not the whole cell. With a band at 20, a page origin of 100 and the cell 50 into the band,
// the left edge is 170.
std::optional<QRectF>
EditorPagedTableSurface::_activeVisibleCellRect(const QList<EditorTablePageBandFragment> &visible) const
{
    if (!_activeCellId)
        return std::nullopt;
    for (const EditorTablePageBandFragment &band : visible) {
        for (const EditorTableCellBandFragment &fragment : band.band.cells) {
            if (fragment.cell->cell.id() == *_activeCellId)
                return QRectF(band.rect.left() + _configuration.pageOriginX + fragment.cell->left, band.rect.top(),
                              fragment.cell->width, band.rect.height());
        }
    }
    return std::nullopt;
}

void EditorPagedTableSurface::_updatePendingDraftBar(const QList<EditorTablePageBandFragment> &visible)
{
    const std::optional<QRectF> cell = _showsDraftActions ? _activeVisibleCellRect(visible) : std::nullopt;
    // std::clamp needs its lower bound not to exceed the upper one, so the canvas width must not
    // be negative.
    const double left = cell ? std::clamp(cell->left(), 0.0, _configuration.canvasWidth) : 0;
    // On a canvas 600 wide, a cell at 100 leaves 500 and the bar gets 380; a cell at 300 gives
    // 300; a cell at 450 leaves 150, which is too narrow, and the bar is hidden.
    const double width = std::clamp(_configuration.canvasWidth - left, 0.0, kDraftBarMaximumWidth);
    if (!cell || width < kDraftBarMinimumWidth) {
        if (_draftBar)
            _draftBar->hide();
        return;
    }
    // Built at the first need and kept for later. The surface is its parent and so deletes it.
    if (!_draftBar) {
        _draftBar = new QFrame(this);
        _draftBar->setObjectName(u"creator-paged-table-pending-draft"_s);
        _draftBar->setFrameShape(QFrame::StyledPanel);
        _draftBar->setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(_draftBar);
        layout->setContentsMargins(10, 2, 4, 2);
        layout->setSpacing(2);
        auto *label = new QLabel(u"Değişiklik bekliyor"_s, _draftBar);
        label->setObjectName(u"creator-paged-table-pending-draft-label"_s);
        // Ignoring the label's own width lets it shrink with the bar, so the buttons keep their
        // room.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, 1);
        // The key becomes the last part of the button's object name, and the recoloring loop below
        // reads it back to choose the icon. A new key must contain no hyphen and needs its own
        // branch there, or it gets the close icon.
        const struct {
            const char16_t *key;
            const char16_t *tooltip;
            EditorTableIcon icon;
            std::function<void()> action;
        } buttons[] = {
            {u"copy", u"Kopyala", EditorTableIcon::cellCopy, [this] { copyActiveCellDraft(); }},
            {u"retry", u"Yeniden dene", EditorTableIcon::retry, [this] { retryActiveCellDraft(); }},
            {u"discard", u"Vazgeç", EditorTableIcon::cellClose, [this] { discardActiveCellDraft(); }},
        };
        for (const auto &entry : buttons) {
            auto *button = new QToolButton(_draftBar);
            button->setObjectName(u"creator-paged-table-pending-draft-"_s + QString::fromUtf16(entry.key));
            button->setToolTip(QString::fromUtf16(entry.tooltip));
            button->setAccessibleName(QString::fromUtf16(entry.tooltip));
            button->setAutoRaise(true);
            button->setIconSize(QSize(kDraftBarIconSize, kDraftBarIconSize));
            connect(button, &QToolButton::clicked, this, entry.action);
            layout->addWidget(button);
        }
    }
    // Colors and icons are set on each pass and not only at creation, because the palette or the
    // configuration may have changed since.
    const EditorTableColors colors = _colors();
    QPalette palette = _draftBar->palette();
    palette.setColor(QPalette::Window, colors.errorContainer);
    palette.setColor(QPalette::WindowText, colors.onErrorContainer);
    _draftBar->setPalette(palette);
    for (QToolButton *button : _draftBar->findChildren<QToolButton *>()) {
        const QString key = button->objectName().section(u'-', -1);
        const EditorTableIcon icon = key == u"copy"_s    ? EditorTableIcon::cellCopy
                                     : key == u"retry"_s ? EditorTableIcon::retry
                                                         : EditorTableIcon::cellClose;
        button->setIcon(editorTableIcon(icon, colors.onErrorContainer, kDraftBarIconSize));
    }
    // The document's reason for refusing the edit, for whoever asks the bar.
    _draftBar->setToolTip(_refusal.value_or(QString()));
    _draftBar->setGeometry(QRectF(left, cell->top(), width, _draftBar->sizeHint().height()).toAlignedRect());
    _draftBar->show();
    // Raised so that the bar lies above any sibling widgets in the surface.
    _draftBar->raise();
}

void EditorPagedTableSurface::_updateMask(const QList<EditorTablePageBandFragment> &visible)
{
    // Qt shows a masked widget, and gives it mouse events, only inside the mask. The gaps between
    // bands therefore belong to whatever lies behind the surface.
    QRegion region;
    for (const EditorTablePageBandFragment &band : visible)
        region += band.rect.translated(_configuration.pageOriginX, 0).toAlignedRect();
    if (_draftBar && _draftBar->isVisible())
        region += _draftBar->geometry();
    // An empty mask would show the whole widget: a point off the canvas stands for nothing.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

QList<EditorPagedTableCellArea> EditorPagedTableSurface::cellAreas() const
{
    QList<EditorPagedTableCellArea> areas;
    QSet<QString> keyed;
    const QList<EditorTablePageBandFragment> &bands = _allBands();
    // Walks all bands and skips the hidden ones, so the stored band number is an index into the
    // full list and not into the visible one.
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const EditorTablePageBandFragment &band = bands[b];
        if (!_bandVisible(band))
            continue;
        const QRectF box = band.rect.translated(_configuration.pageOriginX, 0);
        for (qsizetype c = 0; c < band.band.cells.size(); ++c) {
            const EditorTableCellLayout &cell = *band.band.cells[c].cell;
            const QString &id = cell.cell.id();
            QString key = u"creator-paged-table-cell-"_s + id;
            // The first visible area of a cell keeps the plain key and later ones add their page
            // and band, as in "-page-1-band-0". Keys stay distinct, but which area has the plain
            // one can change with scrolling.
            if (keyed.contains(id))
                key += u"-page-%1-band-%2"_s.arg(band.fragment.pageIndex).arg(band.band.band);
            keyed.insert(id);
            areas.append({key, id, QRectF(box.left() + cell.left, box.top(), cell.width, box.height()),
                          static_cast<int>(b), static_cast<int>(c)});
        }
    }
    return areas;
}

void EditorPagedTableSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QString &tableId = _configuration.canonicalTable().id();
    QHash<QString, QList<EditorContentMatch>> matchesByCell;
    for (const EditorContentMatch &match : _configuration.findMatches) {
        // Matches outside any cell, or in another table, are left out, so the band painter can
        // look them up by cell id alone.
        if (match.cellId && match.tableId == tableId)
            matchesByCell[*match.cellId].append(match);
    }
    // Shares ownership of the layouts, so each one stays alive for the whole paint pass.
    QHash<QString, std::shared_ptr<const EditorCellTextLayout>> layouts;
    for (auto it = _cellPainters.cbegin(); it != _cellPainters.cend(); ++it)
        layouts.insert(it.key(), it->layout);
    const EditorTableColors colors = _colors();
    const QRect exposed = event->rect();
    for (const EditorTablePageBandFragment &band : _visibleBands()) {
        // Tests against the bounding rectangle of the exposed region. A band between two exposed
        // spots may pass, and the clip set above keeps it from drawing outside them.
        if (!band.rect.translated(_configuration.pageOriginX, 0).intersects(exposed))
            continue;
        EditorPagedTableBandPainter{.band = band,
                                    .pageOriginX = _configuration.pageOriginX,
                                    .textScale = _configuration.textScale,
                                    .layouts = layouts,
                                    .activeCellId = _activeCellId,
                                    .editingValue = _editingValue,
                                    .focused = hasFocus(),
                                    .editRejected = _editRejected,
                                    .matchesByCell = matchesByCell,
                                    .currentMatch = _configuration.currentMatch,
                                    .colors = colors}
            .paint(painter);
    }
}

} // namespace orvel
