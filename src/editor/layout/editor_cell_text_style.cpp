/*
 * Turns a cell's document format into the style and span that the text layout takes. One function
 * derives the cell-wide style from heading level, header row and line height. The other cuts the
 * text at the borders of mark runs and style runs, then walks the pieces in order with a cursor
 * over each run list and gives each piece a child style on top of the cell-wide one.
 */
#include "editor/layout/editor_cell_text_style.h"

#include "domain/document/document_text_format.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr double kDefaultCellLineHeight = 1.45;

bool has(int marks, DocumentTextMark mark) { return (marks & static_cast<int>(mark)) != 0; }

// Walks runs sorted by start, answering the one in force at increasing offsets.
template <class Run> class RunCursor {
public:
    explicit RunCursor(const QList<Run> &runs) : _runs(runs) {}

    // The index only moves forward, so offsets must not decrease between calls. Ends are
    // exclusive: with runs 0..3 and 5..8, offset 3 gives null and offset 5 gives the second run.
    const Run *at(int offset)
    {
        while (_index < _runs.size() && _runs[_index].end <= offset)
            ++_index;
        return _index < _runs.size() && _runs[_index].start <= offset ? &_runs[_index] : nullptr;
    }

private:
    // Held by reference, so the list must outlive the cursor.
    const QList<Run> &_runs;
    qsizetype _index = 0;
};

} // namespace

EditorTextAlign editorTextAlignFor(DocumentAlignment alignment)
{
    switch (alignment) {
    case DocumentAlignment::start:
        return EditorTextAlign::left;
    case DocumentAlignment::center:
        return EditorTextAlign::center;
    case DocumentAlignment::end:
        return EditorTextAlign::right;
    case DocumentAlignment::justify:
        return EditorTextAlign::justify;
    }
    // Reached only by a value outside the enumerators.
    return EditorTextAlign::left;
}

EditorTextStyle editorCellTextStyle(const EditorTextStyle &base, const DocumentTextFormat &format, bool header)
{
    EditorTextStyle style = base;
    const int level = format.headingLevel();
    style.fontSize = level == 1 ? 22.0 : level == 2 ? 19.0 : level == 3 ? 16.0 : 14.0;
    // The header test comes first, so a level 3 heading in a header row gets 700, not 600. Plain
    // body text keeps the weight of the base.
    if (header || level == 1)
        style.fontWeight = 700;
    else if (level == 2 || level == 3)
        style.fontWeight = 600;
    style.height = format.style().block().lineHeight().value_or(kDefaultCellLineHeight);
    return style;
}

EditorTextSpan editorCellTextSpan(const QString &text, const DocumentTextFormat &format, const EditorTextStyle &style)
{
    if (text.isEmpty())
        return {.text = text, .style = style};
    const int length = static_cast<int>(text.size());
    // 0 and the length are cuts too, so text outside the runs also gets children. In a text of 10,
    // marks on 2..6 and a style on 4..8 give the cuts 0, 2, 4, 6, 8, 10 and so five children.
    QList<int> cuts{0, length};
    for (const DocumentTextRun &run : format.runs())
        cuts << run.start << run.end;
    for (const DocumentStyleRun &run : format.style().runs())
        cuts << run.start << run.end;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    EditorTextSpan span{.style = style};
    RunCursor<DocumentTextRun> marks(format.runs());
    RunCursor<DocumentStyleRun> inlineStyles(format.style().runs());
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        // Runs may reach past the text. With length 5 and a run 3..9, the pair 5, 9 clamps to 5, 5
        // and is skipped.
        const int a = std::clamp(cuts[i], 0, length);
        const int b = std::clamp(cuts[i + 1], 0, length);
        if (a >= b)
            continue;
        // Each run border is a cut, so the run in force at a holds up to b, and a rises from piece
        // to piece as the cursors require.
        const DocumentTextRun *markRun = marks.at(a);
        const DocumentStyleRun *styleRun = inlineStyles.at(a);
        const int bits = markRun ? markRun->marks : 0;
        const DocumentInlineStyle inlineStyle = styleRun ? styleRun->style : DocumentInlineStyle();

        EditorTextStyle child;
        child.fontWeight = has(bits, DocumentTextMark::bold) ? 700 : style.fontWeight;
        child.italic = has(bits, DocumentTextMark::italic) ? std::optional(true) : style.italic;
        if (inlineStyle.fontSize())
            child.fontSize = *inlineStyle.fontSize();
        if (inlineStyle.color())
            child.color = static_cast<QRgb>(*inlineStyle.color());
        if (inlineStyle.highlight())
            child.background = static_cast<QRgb>(*inlineStyle.highlight());
        // Starts from the cell's own decoration because the child's value is written whole;
        // without its bits a mark would replace them. A link is underlined even without an
        // underline mark.
        int decoration = style.decoration.value_or(0);
        if (has(bits, DocumentTextMark::underline) || inlineStyle.link())
            decoration |= static_cast<int>(EditorTextDecoration::underline);
        if (has(bits, DocumentTextMark::strikeThrough))
            decoration |= static_cast<int>(EditorTextDecoration::lineThrough);
        if (decoration != 0)
            child.decoration = decoration;
        span.children.append({.text = text.mid(a, b - a), .style = child});
    }
    return span;
}

} // namespace orvel
