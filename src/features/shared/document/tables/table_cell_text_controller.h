#pragma once

#include "domain/document/document_text_format.h"
#include "editor/layout/editor_text_style.h"
#include "features/shared/document/tables/table_cell_selection.h"

#include <QColor>
#include <QList>
#include <QTextEdit>
#include <QTextLayout>
#include <functional>

namespace orvel {

class TableCellTextHighlighter;

// The styled pieces a cell's text is drawn in, in text order, given the text, the format the
// draft holds for it and the cell's base style: one piece per stretch of equal marks and
// inline style, a link without a colour of its own in `linkColor`. None (the plain drawing of
// a text field) when `format` does not fit `text`; one piece in the base style for an empty text.
QList<QTextLayout::FormatRange> tableCellTextPieces(const QString &text, const DocumentTextFormat &format,
                                                    const EditorTextStyle &base, double textScale,
                                                    const QColor &linkColor);

// The text field of one cell of the table editor together with its editing value: the text,
// the selection, an input method's composition and `format`, the cell's format as the draft
// holds it. In Qt the value lives in the field, so the two are one object. The text is drawn
// with its marks and inline styles while the format fits it and nothing is being composed.
// It keeps no undo history of its own: the table editor's steps are the only ones.
class TableCellTextController : public QTextEdit {
    Q_OBJECT

public:
    TableCellTextController(const QString &text, DocumentTextFormat format, QWidget *parent = nullptr);
    ~TableCellTextController() override;

    // The text without what is still being composed, lines split by line feeds.
    QString text() const;
    // Replaces the text, the caret collapsed at its end and no composition left.
    void setText(const QString &text);
    TableCellSelection selection() const;
    void setSelection(TableCellSelection selection);
    // Whether an input method is composing text here.
    bool isComposing() const { return _composing; }

    const DocumentTextFormat &format() const { return _format; }
    void setFormat(const DocumentTextFormat &format);

    // The cell's look: its base text style at `textScale`, its block's alignment and line
    // height, and the space kept above and below the text.
    void setPresentation(const EditorTextStyle &base, double textScale, DocumentAlignment alignment,
                         std::optional<double> lineHeight, double spaceBefore, double spaceAfter);
    // The pieces the text is drawn in now: none while composing.
    QList<QTextLayout::FormatRange> drawnPieces() const;

    // Every change of the value: the text, the selection or the composition.
    std::function<void()> onValueChanged;
    // The field took the keyboard focus.
    std::function<void()> onFocused;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void _changed();
    void _redraw();
    void _applyBlockFormat();

    DocumentTextFormat _format;
    EditorTextStyle _base;
    double _textScale = 1.0;
    DocumentAlignment _alignment = DocumentAlignment::start;
    std::optional<double> _lineHeight;
    double _spaceBefore = 0;
    double _spaceAfter = 0;
    bool _composing = false;
    // Set while the field changes its own look, which is no change of its value.
    bool _applying = false;
    TableCellTextHighlighter *_highlighter;
};

} // namespace orvel
