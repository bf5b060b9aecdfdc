/*
 * Edits one table cell as plain text and paints its formatting over it through a syntax
 * highlighter, so the styles never enter the text. Changes of text, selection or composition end
 * in _changed(), which reports them through onValueChanged. New formats and looks come in through
 * setFormat() and setPresentation(); both finish in _redraw(), which drops the highlighter's
 * cached pieces and has drawnPieces() match the text with the format again. Block formatting and
 * redrawing run with _applying set, so that the signals they raise are not reported as edits.
 */
#include "features/shared/document/tables/table_cell_text_controller.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_cell_text_style.h"
#include "ui/theme/orvel_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace orvel {

// Lays the controller's pieces over the blocks (lines) of its document, so that the drawing
// never changes the text or the field's own editing.
class TableCellTextHighlighter : public QSyntaxHighlighter {
public:
    // The document is the highlighter's parent and owns it, which is why the controller keeps only
    // a plain pointer.
    explicit TableCellTextHighlighter(TableCellTextController &controller)
        : QSyntaxHighlighter(controller.document()), _controller(controller)
    {
    }

    // A new format, base style or composition state need not move the document's revision, so the
    // cache has to be dropped by hand before such a redraw.
    void forget() { _cachedFor.reset(); }

protected:
    // Cuts the pieces, which count from the start of the whole text, down to the current line. For
    // "ab\ncd" and a piece covering 1 to 4, the first line (0 to 2) gets setFormat(1, 1) and the
    // second (3 to 5) gets setFormat(0, 1).
    void highlightBlock(const QString &) override
    {
        // Asked once per line: the pieces are worked out once per revision of the text.
        const int revision = document()->revision();
        if (_cachedFor != revision) {
            _pieces = _controller.drawnPieces();
            _cachedFor = revision;
        }
        const int blockStart = currentBlock().position();
        // A block's length includes its closing separator, which takes no format.
        const int blockEnd = blockStart + currentBlock().length() - 1;
        for (const QTextLayout::FormatRange &piece : _pieces) {
            const int from = std::max(piece.start, blockStart);
            const int to = std::min(piece.start + piece.length, blockEnd);
            // Also skips the piece of length 0 that stands for an empty text.
            if (from < to)
                setFormat(from - blockStart, to - from, piece.format);
        }
    }

private:
    TableCellTextController &_controller;
    // The revision _pieces was worked out for; empty forces a new computation.
    std::optional<int> _cachedFor;
    QList<QTextLayout::FormatRange> _pieces;
};

namespace {

// Bounds of the field's height in lines of its font, used by sizeHint().
constexpr int kShownLinesMin = 2;
constexpr int kShownLinesMax = 4;

// Colours are set only when the style has them; otherwise the field's palette and transparent
// background show through.
QTextCharFormat pieceFormat(const EditorTextStyle &resolved, double textScale)
{
    QTextCharFormat format;
    format.setFont(editorFontFor(resolved, textScale));
    if (resolved.color)
        format.setForeground(QColor::fromRgba(*resolved.color));
    if (resolved.background)
        format.setBackground(QColor::fromRgba(*resolved.background));
    return format;
}

} // namespace

QList<QTextLayout::FormatRange> tableCellTextPieces(const QString &text, const DocumentTextFormat &format,
                                                    const EditorTextStyle &base, double textScale,
                                                    const QColor &linkColor)
{
    // An edit changes the text before a matching format arrives through setFormat(), so a mismatch
    // is an expected state and falls back to plain drawing. Only FormatError is caught.
    try {
        format.validateForText(text);
    } catch (const FormatError &) {
        return {};
    }
    if (text.isEmpty())
        return {{0, 0, pieceFormat(base, textScale)}};
    QList<QTextLayout::FormatRange> pieces;
    // Offsets are summed from the children's lengths, so the children must cover the text in order
    // without gaps. For "ab cd" with a link on "cd" the pieces are {0, 3} and {3, 2}.
    int offset = 0;
    for (const EditorTextSpan &child : editorCellTextSpan(text, format, base).children) {
        EditorTextStyle resolved = base.mergedWith(child.style);
        // Looking at the first code unit is enough, since the inline style is the same throughout
        // a piece.
        const DocumentInlineStyle inlineStyle = format.style().styleAt(offset);
        if (!inlineStyle.color() && inlineStyle.link())
            resolved.color = linkColor.rgba();
        const int length = static_cast<int>(child.text.size());
        pieces.append({offset, length, pieceFormat(resolved, textScale)});
        offset += length;
    }
    return pieces;
}

TableCellTextController::TableCellTextController(const QString &text, DocumentTextFormat format, QWidget *parent)
    : QTextEdit(parent), _format(std::move(format)), _highlighter(new TableCellTextHighlighter(*this))
{
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setPlaceholderText(u"Metin girin"_s);
    // The cell draws its own frame and highlight around the field.
    setStyleSheet(u"QTextEdit { border: none; background: transparent; padding: 0px; }"_s);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(4);
    // Set before the signals are connected, so the initial text is not reported as a change.
    setText(text);
    // One keystroke can raise several of these signals, so onValueChanged may run more than once
    // for a single edit.
    connect(this, &QTextEdit::textChanged, this, [this] { _changed(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { _changed(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { _changed(); });
    // sizeHint() follows the document's height, so the layout must ask again when lines wrap or
    // are added.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

TableCellTextController::~TableCellTextController() = default;

// Each separator is replaced by exactly one character, so offsets in this string equal cursor
// positions in the document. Raw text also keeps non-breaking spaces, which toPlainText() would
// turn into ordinary ones.
QString TableCellTextController::text() const
{
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    raw.replace(QChar::LineSeparator, u'\n');
    return raw;
}

void TableCellTextController::setText(const QString &text)
{
    // Cleared before the text goes in, because inserting it already sets off the highlighter,
    // which reads both.
    _composing = false;
    _highlighter->forget();
    setPlainText(text);
    QTextCursor caret(document());
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
    // Alignment and line height belong to the blocks, so they are applied again to those of the
    // new text.
    _applyBlockFormat();
}

// The direction is kept: dragging from 5 back to 2 gives base 5 and extent 2.
TableCellSelection TableCellTextController::selection() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.anchor(), cursor.position()};
}

void TableCellTextController::setSelection(TableCellSelection selection)
{
    QTextCursor cursor(document());
    // The first call moves both ends to base, the second only the position. Both values must lie
    // within the text, as QTextCursor refuses positions outside it.
    cursor.setPosition(selection.base);
    cursor.setPosition(selection.extent, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TableCellTextController::setFormat(const DocumentTextFormat &format)
{
    if (format == _format)
        return;
    _format = format;
    _redraw();
}

void TableCellTextController::setPresentation(const EditorTextStyle &base, double textScale,
                                              DocumentAlignment alignment, std::optional<double> lineHeight,
                                              double spaceBefore, double spaceAfter)
{
    if (base == _base && textScale == _textScale && alignment == _alignment && lineHeight == _lineHeight
        && spaceBefore == _spaceBefore && spaceAfter == _spaceAfter)
        return;
    _base = base;
    _textScale = textScale;
    _alignment = alignment;
    _lineHeight = lineHeight;
    _spaceBefore = spaceBefore;
    _spaceAfter = spaceAfter;
    // The hint of a header or heading cell is semibold; its text is drawn in the cell's weight.
    EditorTextStyle hint = base;
    // For example 700 becomes 600, while an unset weight counts as 400 and stays there.
    hint.fontWeight = std::min(base.fontWeight.value_or(400), 600);
    setFont(editorFontFor(hint, textScale));
    QPalette colours = palette();
    if (base.color)
        colours.setColor(QPalette::Text, QColor::fromRgba(*base.color));
    setPalette(colours);
    // The space above and below lies outside the document, so sizeHint() adds it separately.
    setViewportMargins(0, qRound(spaceBefore), 0, qRound(spaceAfter));
    _applyBlockFormat();
    _redraw();
    updateGeometry();
}

void TableCellTextController::_applyBlockFormat()
{
    // The earlier value is restored at the end rather than false, so a nested call cannot clear
    // the flag of an outer one.
    const bool wasApplying = std::exchange(_applying, true);
    QTextBlockFormat block;
    block.setAlignment(editorQtAlignment(editorTextAlignFor(_alignment)));
    // A factor of 1.5 becomes 150 percent. Merging keeps properties the new format does not name,
    // so a removed line height has to be written out as single height.
    if (_lineHeight)
        block.setLineHeight(*_lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    else
        block.setLineHeight(0, QTextBlockFormat::SingleHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(block);
    _applying = wasApplying;
}

QList<QTextLayout::FormatRange> TableCellTextController::drawnPieces() const
{
    if (_composing)
        return {};
    return tableCellTextPieces(text(), _format, _base, _textScale, OrvelTheme::primary());
}

QSize TableCellTextController::sizeHint() const
{
    const double line = QFontMetricsF(font()).lineSpacing();
    const double margins = 2 * document()->documentMargin();
    // With a line spacing of 20 and a document margin of 4 the content is held between 48 and 88
    // pixels; a single line of 28 is raised to 48, and longer text scrolls.
    const double content = std::clamp(document()->size().height(), kShownLinesMin * line + margins,
                                      kShownLinesMax * line + margins);
    return {QTextEdit::sizeHint().width(), qCeil(content + _spaceBefore + _spaceAfter)};
}

// The minimum height equals the hint, so a layout does not squeeze the field below its shown
// lines.
QSize TableCellTextController::minimumSizeHint() const { return {60, sizeHint().height()}; }

void TableCellTextController::inputMethodEvent(QInputMethodEvent *event)
{
    // The base class commits text first, so signals raised there still see the old _composing. The
    // _changed() at the end reports the settled state, also when only the composed text moved on.
    QTextEdit::inputMethodEvent(event);
    const bool composing = !event->preeditString().isEmpty();
    // Only starting or ending a composition switches between styled and plain drawing.
    if (composing != _composing) {
        _composing = composing;
        _redraw();
    }
    _changed();
}

void TableCellTextController::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would insert a line separator; a cell's lines are split by line feeds only.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ShiftModifier)) {
        // The line feed becomes a new block and replaces the selected text, if there is some.
        textCursor().insertText(u"\n"_s);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TableCellTextController::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (onFocused)
        onFocused();
}

void TableCellTextController::_changed()
{
    if (!_applying && onValueChanged)
        onValueChanged();
}

void TableCellTextController::_redraw()
{
    const bool wasApplying = std::exchange(_applying, true);
    // The cache goes first: with the revision unchanged, rehighlighting would otherwise reuse the
    // old pieces.
    _highlighter->forget();
    _highlighter->rehighlight();
    _applying = wasApplying;
}

} // namespace orvel
