/*
 * Turns a stored document snapshot into read-only widgets. The constructor builds the title, the
 * counts and an empty body, and `_layoutBody` fills that body with one list for the whole document
 * or with one list per column. Each list works from a flat index of entries and builds a heading,
 * a block or the legacy panel only when asked for that index. A block's text, marker, metadata
 * line and table are put together in `blockPreview`. A resize runs the layout decision again, but
 * widgets are rebuilt only when the side-by-side choice changes.
 */
#include "features/shared/recovery/creator_document_snapshot_preview.h"

#include "features/shared/recovery/creator_snapshot_text.h"
#include "features/shared/widgets/lazy_widget_list.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kSideBySideWidth = 560;
constexpr int kIndentPerDepth = 12;
constexpr int kMaxIndentDepth = 12;
constexpr int kMarkerWidth = 25;
const QString kPreviewKey = u"creator-document-recovery-"_s;

QString number(qint64 value) { return QString::number(value); }

// Levels 1 to 3 have fonts of their own; any other value, including one out of range, falls back
// to the plain 14 pixel font.
QFont headingFont(const QFont &base, int level)
{
    QFont font = base;
    switch (level) {
    case 1: font.setPixelSize(22); font.setWeight(QFont::Normal); return font;
    case 2: return mediumTitleFont(base);
    case 3: return smallTitleFont(base);
    default: font.setPixelSize(14); font.setWeight(QFont::Normal); return font;
    }
}

// Plain text is the default so that characters such as "<" in a document show literally; only
// `formattedText` asks for rich text. The interaction flags leave out link access, so a link in
// rich text can be selected and copied but a click does not follow it.
QLabel *selectableText(const QString &key, const QString &text, Qt::TextFormat format = Qt::PlainText)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setOpenExternalLinks(false);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    return label;
}

// The text of a block or a cell as rich text in the alignment of its block style.
QLabel *formattedText(const QString &key, const QString &text, const DocumentTextFormat &format, const QFont &font,
                      bool bold = false)
{
    const DocumentBlockStyle &style = format.style().block();
    QString html = snapshotPiecesHtml(snapshotTextPieces(text, format), OrvelTheme::primary(), bold);
    // The stored line height is a factor and the markup wants a percentage: 1.5 becomes 150%. The
    // html is put in by the last `arg`, because a text that itself contains something like "%1"
    // would be altered by an `arg` that came after it.
    if (style.lineHeight())
        html = u"<div style=\"line-height:%1%\">%2</div>"_s.arg(qRound(*style.lineHeight() * 100)).arg(html);
    auto *label = selectableText(key, html, Qt::RichText);
    label->setFont(font);
    // Leading and trailing follow the layout direction, so `start` is the left edge in a
    // left-to-right layout and the right edge in a right-to-left one.
    switch (style.alignment()) {
    case DocumentAlignment::start: label->setAlignment(Qt::AlignLeading | Qt::AlignTop); break;
    case DocumentAlignment::center: label->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
    case DocumentAlignment::end: label->setAlignment(Qt::AlignTrailing | Qt::AlignTop); break;
    case DocumentAlignment::justify: label->setAlignment(Qt::AlignJustify | Qt::AlignTop); break;
    }
    return label;
}

// Builds the whole table at once inside a scroll area that moves only sideways. Its height is
// fixed to that of the grid, so vertical scrolling is left to the list around it.
QWidget *tablePreview(const DocumentTable &table, int column, int block, const OrvelTheme &theme)
{
    // Column, block and table id together keep the object names apart even if two blocks hold
    // tables with the same id: table "t" in block 3 of column 0 gives "0-3-t".
    const QString scope = number(column) + u'-' + number(block) + u'-' + table.id();
    const QString prefix = kPreviewKey + u"table-"_s;
    auto *frame = new QFrame;
    frame->setObjectName(prefix + scope);
    // The rule names this one frame. A bare `QFrame` rule would also draw the border around the
    // scroll area and every cell label inside, since they are frames too.
    frame->setStyleSheet(u"QFrame#%1 { border: 1px solid %2; border-radius: 4px; }"_s.arg(prefix + scope,
                                                                                          theme.colors().outline.name()));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(prefix + u"scroll-"_s + scope);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid keeps its natural width instead of being squeezed into the viewport, which is what
    // makes a wide table scroll sideways.
    scroll->setWidgetResizable(false);
    auto *grid = new QWidget;
    grid->setObjectName(prefix + u"grid-"_s + scope);
    // The grid lines are the outline colour showing through one pixel between the cells.
    grid->setAutoFillBackground(true);
    QPalette lines = grid->palette();
    lines.setColor(QPalette::Window, theme.colors().outline);
    grid->setPalette(lines);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(1, 1, 1, 1);
    cells->setSpacing(1);
    for (int r = 0; r < table.rows().size(); ++r) {
        const DocumentTableRow &row = table.rows()[r];
        // Only the first row can be a header, and only when the table says so. It gets both the
        // tinted background and bold text.
        const bool header = table.headerRow() && r == 0;
        for (int c = 0; c < row.cells().size(); ++c) {
            const DocumentTableCell &cell = row.cells()[c];
            auto *box = new QWidget;
            // The box in the first column is named after its row, the others after their cell. The
            // label inside carries the cell id in both cases, so look up a first cell by the name
            // of its text.
            box->setObjectName(c == 0 ? prefix + scope + u"-row-"_s + row.id() : prefix + scope + u"-cell-"_s + cell.id());
            box->setAutoFillBackground(true);
            QPalette fill = box->palette();
            fill.setColor(QPalette::Window, header ? mixColors(theme.colors().surface, theme.colors().text, 0.08) : theme.colors().surface);
            box->setPalette(fill);
            box->setMinimumHeight(48);
            box->setAccessibleName(u"Satır %1, sütun %2"_s.arg(r + 1).arg(c + 1));
            auto *content = new QVBoxLayout(box);
            content->setContentsMargins(10, 8, 10, 8);
            QLabel *text = formattedText(prefix + scope + u"-cell-text-"_s + cell.id(), cell.text(), cell.format(),
                                         headingFont(box->font(), cell.format().headingLevel()), header);
            // Undoes the wrapping set by `selectableText`: a cell is as wide as its longest line,
            // and the scroll area takes care of the overflow.
            text->setWordWrap(false);
            // Keeps the horizontal alignment chosen from the cell's style and replaces only the
            // vertical part, because a short text would otherwise stick to the top of the 48 pixel
            // box.
            text->setAlignment((text->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            content->addWidget(text);
            cells->addWidget(box, r, c);
        }
    }
    // Must run after all cells are added and before the grid goes into the scroll area, which does
    // not size the grid itself.
    grid->adjustSize();
    scroll->setWidget(grid);
    // Room for the horizontal scroll bar is reserved even when the bar is not needed. Without it,
    // a bar that appears would cover the bottom of the last row, and there is no vertical bar to
    // reach it.
    scroll->setFixedHeight(grid->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(scroll);
    return frame;
}

// Lays out one block from the leading edge: quote bar, then marker, then a column with the text,
// the metadata line and the table. `ordinal` is read only for a list style other than bullet.
QWidget *blockPreview(const DocumentRevisionBlock &block, int column, int index, std::optional<int> ordinal,
                      const OrvelTheme &theme)
{
    const QString place = number(column) + u'-' + number(index);
    const DocumentBlockStyle &style = block.format().style().block();
    auto *view = new QWidget;
    view->setObjectName(kPreviewKey + u"block-"_s + place);
    auto *row = new QHBoxLayout(view);
    // The depth is clamped so that nested blocks keep room for their text: depth 3 indents by 36
    // pixels, depth 20 by 144 like depth 12, and a negative depth by 0. The style's spacing loses
    // its fraction, and 8 more pixels below separate neighbouring blocks.
    row->setContentsMargins(kIndentPerDepth * std::clamp(block.depth(), 0, kMaxIndentDepth),
                            int(style.spaceBefore()), 4, int(style.spaceAfter()) + 8);
    row->setSpacing(0);
    if (style.quote()) {
        auto *border = new QFrame;
        border->setFixedWidth(3);
        border->setAutoFillBackground(true);
        QPalette fill = border->palette();
        fill.setColor(QPalette::Window, theme.colors().outline);
        border->setPalette(fill);
        row->addWidget(border);
        row->addSpacing(10);
    }
    const QFont font = headingFont(view->font(), block.format().headingLevel());
    const bool todo = block.type() == DocumentRevisionBlockType::todo;
    // A to-do block comes before its list style: it gets the check icon even if the style also
    // names a list, and no bullet or number is written.
    if (todo || style.list() != DocumentListStyle::none) {
        QLabel *marker = todo ? new OrvelIconLabel(block.completed() ? OrvelIcon::taskAlt : OrvelIcon::checkBox,
                                                   block.completed() ? ThemedColor(OrvelTheme::primary())
                                                                     : ThemedColor(ThemeInk::mutedText),
                                                   19)
                              : new QLabel;
        marker->setFixedWidth(kMarkerWidth);
        marker->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // The marker takes the block's font so that a bullet or number has the size of the heading
        // or text beside it.
        marker->setFont(font);
        if (!todo)
            marker->setText(style.list() == DocumentListStyle::bullet ? u"•"_s : number(ordinal.value_or(1)) + u'.');
        row->addWidget(marker, 0, Qt::AlignTop);
    }
    auto *content = new QVBoxLayout;
    content->setSpacing(2);
    content->addWidget(formattedText(kPreviewKey + u"block-text-"_s + place, block.text(), block.format(), font));
    if (const QString labels = snapshotBlockMetadata(block); !labels.isEmpty()) {
        QLabel *meta = selectableText(kPreviewKey + u"block-meta-"_s + place, labels);
        meta->setFont(smallLabelFont(meta->font()));
        meta->setForegroundRole(QPalette::PlaceholderText);
        content->addWidget(meta);
    }
    // The table stands below the block's own text and does not replace it.
    if (block.tableData())
        content->addWidget(tablePreview(*block.tableData(), column, index, theme));
    row->addLayout(content, 1);
    return view;
}

// Columns count from 0 in the snapshot and from 1 on screen: column 0 with five blocks reads
// "Sütun 1 · 5 blok".
QLabel *columnHeading(int column, const DocumentRevisionColumn &value)
{
    auto *heading = selectableText(kPreviewKey + u"column-heading-"_s + number(column),
                                   u"Sütun %1 · %2 blok"_s.arg(column + 1).arg(value.blocks().size()));
    heading->setFont(smallTitleFont(heading->font()));
    heading->setContentsMargins(0, 4, 0, 8);
    return heading;
}

// Shown whenever the snapshot carries a legacy body, even an empty one, because restoring it
// replaces the current text. The empty case is tested before the whitespace case, since an empty
// text also trims to nothing and would get the wrong note. The body is shown as plain text, with
// its Markdown signs visible.
QWidget *legacyPanel(const QString &body)
{
    auto *panel = new QWidget;
    panel->setObjectName(kPreviewKey + u"legacy-markdown-panel"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(6);
    QLabel *title = selectableText(kPreviewKey + u"legacy-markdown-title"_s, u"Ek belge metni"_s);
    title->setFont(smallTitleFont(title->font()));
    const QString note = body.isEmpty() ? u"Bu sürümde ek belge metni boş. Bu sürüme dönmek mevcut ek metni temizler."_s
                         : body.trimmed().isEmpty()
                             ? u"Bu sürümün ek metni yalnızca boşluk karakterleri içerir. Bu sürüme dönmek mevcut ek "
                               u"metni bunlarla değiştirir."_s
                             : u"Bu metin, editör bloklarından ayrı saklanmıştır."_s;
    QLabel *explanation = selectableText({}, note);
    explanation->setFont(smallBodyFont(explanation->font()));
    column->addWidget(title);
    column->addWidget(explanation);
    column->addWidget(selectableText(kPreviewKey + u"legacy-markdown-text"_s, body));
    column->addWidget(recoveryDialogDivider());
    return panel;
}

// One entry of a list: a column's heading (no block) or one of its blocks.
struct PreviewEntry {
    int column;
    std::optional<int> block;
};

// Flattens the given columns into one index. Columns with two blocks and one block give five
// entries: heading, block 0, block 1, heading, block 0. With the legacy panel in front, everything
// moves by one, so index 1 is the first heading.
LazyWidgetList *entryList(const DocumentRevisionSnapshot &snapshot, const QList<int> &columns, bool withLegacy,
                          const QString &key, const OrvelTheme &theme)
{
    auto entries = std::make_shared<QList<PreviewEntry>>();
    // List numbers are worked out for whole columns up front, because a block is built on its own
    // when it scrolls into view and cannot count the blocks before it.
    auto ordinals = std::make_shared<QHash<int, QHash<int, int>>>();
    for (int c : columns) {
        const DocumentRevisionColumn &column = snapshot.columns()[c];
        ordinals->insert(c, snapshotListOrdinals(column));
        entries->push_back({c, std::nullopt});
        for (int b = 0; b < column.blocks().size(); ++b)
            entries->push_back({c, b});
    }
    const int offset = withLegacy ? 1 : 0;
    // The builder captures the snapshot by value but the theme as a bare pointer, so the theme
    // must stay alive for as long as the list may build entries.
    const OrvelTheme *colors = &theme;
    auto *list = new LazyWidgetList(int(entries->size()) + offset, [snapshot, entries, ordinals, offset,
                                                                     colors](int index) -> QWidget * {
        const OrvelTheme &theme = *colors;
        if (index < offset)
            return legacyPanel(snapshot.legacyMarkdownBody().value_or(QString()));
        const PreviewEntry &entry = (*entries)[index - offset];
        const DocumentRevisionColumn &column = snapshot.columns()[entry.column];
        if (!entry.block)
            return columnHeading(entry.column, column);
        // `constFind` tells a block without a number from a numbered one. Reading with
        // `operator[]` would add a 0 for the missing block, and that 0 would then be shown.
        const auto ordinal = (*ordinals)[entry.column].constFind(*entry.block);
        return blockPreview(column.blocks()[*entry.block], entry.column, *entry.block,
                            ordinal == (*ordinals)[entry.column].cend() ? std::nullopt : std::optional<int>(*ordinal),
                            theme);
    });
    list->setObjectName(key);
    return list;
}

} // namespace

CreatorDocumentSnapshotPreview::CreatorDocumentSnapshotPreview(DocumentRevisionSnapshot snapshot, QWidget *parent)
    : QWidget(parent), _snapshot(std::move(snapshot)), _body(nullptr)
{
    const QString title = snapshotTitleText(_snapshot.title());
    auto *heading = selectableText(kPreviewKey + u"preview-title"_s, title);
    heading->setFont(mediumTitleFont(heading->font()));
    heading->setToolTip(title);
    // The height allows two lines and a small margin. A longer title is cut off, and the tooltip
    // still gives it in full.
    heading->setMaximumHeight(QFontMetrics(heading->font()).lineSpacing() * 2 + 2);
    auto *counts = selectableText(kPreviewKey + u"counts"_s, u"%1 sütun · %2 blok"_s.arg(_snapshot.columns().size())
                                                          .arg(_snapshot.blockCount()));
    counts->setFont(smallBodyFont(counts->font()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(heading);
    column->addWidget(counts);
    column->addWidget(recoveryDialogDivider());
    _body = new QWidget;
    new QVBoxLayout(_body);
    _body->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body, 1);
    // Fills the body with the width the widget has before any layout has placed it; `resizeEvent`
    // corrects the choice once the real width is known.
    _layoutBody(width());
}

void CreatorDocumentSnapshotPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutBody(width());
}

void CreatorDocumentSnapshotPreview::_layoutBody(int width)
{
    // A legacy text rules out columns side by side at any width, because the panel needs a list of
    // its own above the columns. Two columns at 560 stand side by side, at 559 they share one
    // list, and three columns always do.
    const bool sideBySide = !_snapshot.legacyMarkdownBody() && width >= kSideBySideWidth && _snapshot.columns().size() <= 2;
    // `_sideBySide` is empty before the first call and so differs from both results, which makes
    // the first call build. Later resizes that keep the choice return here, so the lists and their
    // scroll positions survive.
    if (_sideBySide == sideBySide)
        return;
    _sideBySide = sideBySide;
    QLayout *layout = _body->layout();
    // `takeAt` hands back only the layout item, so the widget has to be deleted separately or it
    // would stay visible as a child of `_body`.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const OrvelTheme &theme = OrvelTheme::of(palette());
    if (!sideBySide) {
        QList<int> all;
        for (int c = 0; c < _snapshot.columns().size(); ++c)
            all << c;
        layout->addWidget(entryList(_snapshot, all, _snapshot.legacyMarkdownBody().has_value(),
                                    kPreviewKey + u"preview-list"_s, theme));
        return;
    }
    auto *row = new QWidget;
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < _snapshot.columns().size(); ++c) {
        if (c > 0)
            columns->addWidget(recoveryDialogDivider(true));
        // Columns share the width in the ratio of their stretch factors, while the divider has
        // none and keeps its own width.
        columns->addWidget(entryList(_snapshot, {c}, false, kPreviewKey + u"column-"_s + number(c), theme),
                           snapshotColumnFlex(_snapshot.columns()[c].weight()));
    }
    layout->addWidget(row);
}

// `holder` must already have a layout. Whatever it showed is deleted at once, so keep no pointer
// to an earlier preview; the new one belongs to `holder`.
void showSnapshotPreviewIn(QWidget &holder, const DocumentRevisionSnapshot &snapshot)
{
    QLayout *layout = holder.layout();
    while (QLayoutItem *old = layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    layout->addWidget(new CreatorDocumentSnapshotPreview(snapshot));
}

} // namespace orvel
