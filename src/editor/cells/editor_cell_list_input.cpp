/*
 * Turns one typed change in a cell's plain text into a list edit when the caret's line holds a
 * list marker, and otherwise hands the new value back as it came. The entry function cuts out the
 * caret's line up to the caret, looks for a marker there, then compares the two texts to learn
 * which single key was typed. A matching rule starts again from the previous text, so its edits
 * already include the effect of the typed key.
 */
#include "editor/cells/editor_cell_list_input.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An item with this number is not continued, so a new item gets at most 1000000000, though a line
// below can still be shifted to 1000000001.
constexpr qint64 kNumberLimit = 1000000000;

const QRegularExpression &itemPattern()
{
    static const QRegularExpression pattern(u"^(•|-|[0-9]{1,10}\\.) (.*)$"_s);
    return pattern;
}

const QRegularExpression &numberedLinePattern()
{
    static const QRegularExpression pattern(u"^([0-9]{1,10})\\. "_s);
    return pattern;
}

// Rejects leading zeros: "007" parses to 7, which prints as "7", so renumbering would change how
// the number is written.
bool isCanonical(const QString &digits, qint64 number) { return QString::number(number) == digits; }

EditorCellListInputResult applyEdit(const QString &previous, const EditorCellListInputEdit &edit, int caret)
{
    QString text = previous;
    text.replace(edit.start, edit.end - edit.start, edit.text);
    return {{text, EditorTextSelection::collapsed(caret), EditorTextRange::empty()}, {edit}};
}

int lineEndFrom(const QString &text, int from)
{
    const qsizetype feed = text.indexOf(u'\n', from);
    return feed < 0 ? static_cast<int>(text.size()) : static_cast<int>(feed);
}

// The numbered lines from `from` on, each one up, last line first; nothing unless the line
// at `from` carries exactly `expected`.
QList<EditorCellListInputEdit> shiftContiguousNumberedLines(const QString &text, int from, qint64 expected)
{
    QList<EditorCellListInputEdit> edits;
    int lineStart = from;
    bool first = true;
    while (lineStart <= text.size()) {
        const int lineEnd = lineEndFrom(text, lineStart);
        const QRegularExpressionMatch match = numberedLinePattern().match(text.mid(lineStart, lineEnd - lineStart));
        if (!match.hasMatch())
            break;
        const QString digits = match.captured(1);
        bool parsed = false;
        const qint64 number = digits.toLongLong(&parsed);
        // Just the first line has to match `expected`; later ones are raised by one whatever they
        // hold, so 2, 5 becomes 3, 6. A line that fails ends the run but keeps the edits gathered
        // so far.
        if (!parsed || number > kNumberLimit || !isCanonical(digits, number) || (first && number != expected))
            break;
        edits.append({lineStart, lineStart + static_cast<int>(digits.size()), QString::number(number + 1)});
        first = false;
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd + 1;
    }
    std::reverse(edits.begin(), edits.end());
    return edits;
}

// The size test runs first, which keeps `next.at(at)` in range for an `at` within `previous`.
bool insertedAt(const QString &previous, const QString &next, int at, QChar unit)
{
    return next.size() == previous.size() + 1 && next.at(at) == unit && QStringView(next).left(at) == QStringView(previous).left(at) &&
           QStringView(next).mid(at + 1) == QStringView(previous).mid(at);
}

} // namespace

EditorCellListInputResult formatEditorCellListInputWithEdits(const EditorEditingValue &previous,
                                                             const EditorEditingValue &next,
                                                             bool continueListOnEnter)
{
    const EditorCellListInputResult unchanged{next, {}};
    if (!previous.selection.isValid() || !previous.selection.isCollapsed() || !next.selection.isValid() ||
        !next.selection.isCollapsed() || next.isComposing())
        return unchanged;
    const QString &before = previous.text;
    const int c = previous.selection.extentOffset;
    if (c > before.size())
        return unchanged;
    const int newCaret = next.selection.extentOffset;
    // A caret at 0 is handled apart because a search from -1 would start at the last character. In
    // "a\n- b" with the caret at 5 the feed is at 1, so s is 2 and p is "- b".
    const int s = c == 0 ? 0 : static_cast<int>(before.lastIndexOf(u'\n', c - 1) + 1);
    const QString p = before.mid(s, c - s);

    if (p == u"-"_s) {
        if (newCaret == c + 1 && insertedAt(before, next.text, c, u' '))
            return applyEdit(before, {s, c, u"• "_s}, s + 2);
        return unchanged;
    }
    const QRegularExpressionMatch item = itemPattern().match(p);
    if (!item.hasMatch())
        return unchanged;
    const QString marker = item.captured(1);
    const QString itemText = item.captured(2);

    if (newCaret == c + 1 && insertedAt(before, next.text, c, u'\n')) {
        if (!continueListOnEnter)
            return unchanged;
        const int e = lineEndFrom(before, c);
        const QString after = before.mid(c, e - c);
        // Text after the caret makes the item count as filled, and Enter then carries that text
        // into a new item.
        if (itemText.isEmpty() && after.isEmpty())
            return applyEdit(before, {s, c, QString()}, s);
        QString continuation = marker;
        QList<EditorCellListInputEdit> edits;
        if (marker != u"•"_s && marker != u"-"_s) {
            const QString digits = marker.chopped(1);
            bool parsed = false;
            const qint64 n = digits.toLongLong(&parsed);
            if (!parsed || n >= kNumberLimit || !isCanonical(digits, n))
                return unchanged;
            continuation = QString::number(n + 1) + u"."_s;
            const int nextLineStart = e < before.size() ? e + 1 : static_cast<int>(before.size());
            edits = shiftContiguousNumberedLines(before, nextLineStart, n + 1);
        }
        const QString insertion = u"\n"_s + continuation + u" "_s;
        // The insertion comes last because it lies before the shifted lines, whose offsets refer
        // to the previous text. For "1. a\n2. b" with the caret at 4, the "2" at 5 becomes "3",
        // then "\n2. " goes in at 4, giving "1. a\n2. \n3. b" with the caret at 8.
        edits.append({c, c, insertion});
        QString text = before;
        for (const EditorCellListInputEdit &edit : edits)
            text.replace(edit.start, edit.end - edit.start, edit.text);
        return {{text, EditorTextSelection::collapsed(c + static_cast<int>(insertion.size())), EditorTextRange::empty()},
                edits};
    }

    // Both sides of the removed character must be unchanged, which tells Backspace from other
    // edits that shorten the text by one.
    if (itemText.isEmpty() && c > 0 && newCaret == c - 1 && next.text.size() == before.size() - 1 &&
        QStringView(next.text).left(c - 1) == QStringView(before).left(c - 1) &&
        QStringView(next.text).mid(c - 1) == QStringView(before).mid(c))
        return applyEdit(before, {s, c, QString()}, s);
    return unchanged;
}

} // namespace orvel
